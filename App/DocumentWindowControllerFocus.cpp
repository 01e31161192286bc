// The document window controller's focus: the projects and folders the
// window is focused on, kept current by the model's focus binding, named in
// the window title, applied by the tab trees (they bind to
// "effectiveFocusedObjects"), saved with the window's state and recorded as
// navigation steps. There is no system-wide focus filter on this desktop:
// the effective focus is always the window's own.

#include "App/DocumentWindowController.h"

#include "App/Tr.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/Trees/VLMSmartGroup.h"

namespace velloc {

namespace {

// Keeps the window's focus as a list of model objects fed by a binding. applyFocus replaces the
// binding and lets its value flow into setFocusedObjects, while an observed names source turns the
// same objects into the names in the title. storeFocusedObjects writes the focus and its effective
// copy together, so the two do not drift apart. Saved state holds identifiers; restoring looks the
// objects up and ends in applyFocus, whereas focusOnProjectsAndFolders also records a navigation
// step.
std::vector<TDOObject*> objectsFromVariant(const QVariant& value)
{
    std::vector<TDOObject*> objects;
    for (platform::KeyValueObservable* observable : VLMObjectsFromVariant(value))
        if (auto* object = dynamic_cast<TDOObject*>(observable))
            objects.push_back(object);
    return objects;
}

} // namespace

void DocumentWindowController::dropFocusBindings()
{
    // Undone in reverse order of making: the observer holds a plain pointer to the names source,
    // so it must go before the source does, and the source reads the focus the binding feeds. The
    // null checks make a second call harmless.
    focusedObjectsDisplayNamesObservation_ = {};
    if (focusedObjectsDisplayNamesSource_)
        focusedObjectsDisplayNamesSource_->invalidate();
    focusedObjectsDisplayNamesSource_.reset();
    if (focusedObjectsBinding_)
        focusedObjectsBinding_->invalidate();
    focusedObjectsBinding_.reset();
}

void DocumentWindowController::applyFocus(const std::vector<TDOObject*>& projectsAndFolders)
{
    // Pushed while the old focus still stands, because the new one may take the edited row out of
    // the trees.
    pushPartialEditsForSaving();
    dropFocusBindings();
    if (editingContext_)
        focusedObjectsBinding_ = VLMMakeFocusBindingWithProjectsAndFolders(
            editingContext_, projectsAndFolders,
            VLMBindingPoint::destination(this, DocumentWindowControllerFocusedObjectsKey,
                                         [this](const QVariant& value) { setFocusedObjects(objectsFromVariant(value)); }));
    if (focusedObjectsBinding_) {
        // Fills focusedObjects_ through the destination closure before the names source below
        // starts reading it.
        focusedObjectsBinding_->propagateCurrentValue();
        // The names follow the focused objects and their renames.
        focusedObjectsDisplayNamesSource_ =
            std::make_unique<VLMFocusDisplayNames>(VLMBindingPoint::source(this, DocumentWindowControllerFocusedObjectsKey));
        VLMFocusDisplayNames* names = focusedObjectsDisplayNamesSource_.get();
        // The initial option delivers the current names at once, so the title does not wait for a
        // first change. The captured pointer stays valid because dropFocusBindings ends this
        // observation before it frees the source.
        focusedObjectsDisplayNamesObservation_ = names->addObserver(VLMFocusDisplayNamesKey, platform::KeyValueObservingOptionInitial,
                                                                    [this, names](const platform::KeyValueChange&) {
                                                                        setFocusedObjectsDisplayNames(names->displayNames());
                                                                    });
    } else {
        // Without an editing context, or when no binding was made, nothing will deliver a value,
        // so the old focus and names are emptied by hand.
        setFocusedObjects({});
        setFocusedObjectsDisplayNames({});
    }
    viewStateDidChange();
}

void DocumentWindowController::focusOnProjectsAndFolders(const std::vector<TDOObject*>& projectsAndFolders)
{
    applyFocus(projectsAndFolders);
    // Back and Forward cover the focus changes a person makes.
    recordNavigation();
}

void DocumentWindowController::setFocusedObjects(std::vector<TDOObject*> objects)
{
    // Reduced before the comparison, because focusedObjects_ holds a reduced list too; comparing
    // the raw list could announce a change where there is none.
    objects = VLMFolder::topSectionsForSections(objects);
    if (objects == focusedObjects_)
        return;
    storeFocusedObjects(std::move(objects), true);
}

void DocumentWindowController::storeFocusedObjects(std::vector<TDOObject*> objects, bool announce)
{
    if (announce)
        willChangeValueForKey(DocumentWindowControllerFocusedObjectsKey);
    // Copied first and moved second; in the opposite order this field would be filled from an
    // emptied list. Both are written between the two announcements, so observers find them in
    // step.
    focusedObjects_ = objects;
    effectiveFocusedObjects_ = std::move(objects);
    if (announce)
        didChangeValueForKey(DocumentWindowControllerFocusedObjectsKey);
}

void DocumentWindowController::setFocusedObjectsDisplayNames(const QStringList& names)
{
    if (names == focusedObjectsDisplayNames_)
        return;
    willChangeValueForKey(DocumentWindowControllerFocusedObjectsDisplayNamesKey);
    focusedObjectsDisplayNames_ = names;
    didChangeValueForKey(DocumentWindowControllerFocusedObjectsDisplayNamesKey);
    // Only queued, so a change of focus and the renames that come with it in one turn cost one
    // title update.
    needsWindowTitleUpdate();
}

QVariantMap DocumentWindowController::focusRestorableState() const
{
    QVariantMap state;
    std::vector<platform::KeyValueObservable*> objects(focusedObjects_.begin(), focusedObjects_.end());
    const QStringList identifiers = VLMSmartGroup::persistentIdentifiersForNodes(objects);
    // No focus leaves the key out altogether, and restoring a state without the key clears the
    // focus.
    if (!identifiers.isEmpty())
        state.insert(DocumentWindowRestorableStateFocusedObjectsKey, identifiers);
    return state;
}

void DocumentWindowController::internalRestoreFocusFromState(const QVariantMap& state)
{
    // A list of strings, or nothing; anything else is not a focus.
    const std::optional<QStringList> identifiers = VLMRestorableStateStringList(state, DocumentWindowRestorableStateFocusedObjectsKey);
    restoreFocusWithStateFocusedObjectIdentifiers(identifiers.value_or(QStringList()));
}

void DocumentWindowController::restoreFocusWithStateFocusedObjectIdentifiers(const QStringList& identifiers)
{
    std::vector<TDOObject*> objects;
    // Without a context or identifiers the list stays empty, which here means no focus and not an
    // error.
    if (editingContext_ && !identifiers.isEmpty())
        objects = VLMSmartGroup::projectsAndFoldersWithPersistentIdentifiers(identifiers, editingContext_);
    // The focus the window already has is left as it is.
    if (VLMFolder::topSectionsForSections(objects) == focusedObjects_ && (objects.empty() == !focusedObjectsBinding_))
        return;
    // Also reached when the lists agree but the binding does not fit them: an empty focus whose
    // binding is still alive, or focused objects without one. Applying again brings the two into
    // line.
    applyFocus(objects);
}

VLMSmartGroup* DocumentWindowController::tabTreeControllerActiveProjectsAndFoldersSmartGroup(VLMTabTreeController*)
{
    // Made on the first request and kept until clearDocumentState. The controller owns it and
    // callers get a plain pointer, which is null while there is no editing context.
    if (!activeProjectsAndFoldersSmartGroup_ && editingContext_)
        activeProjectsAndFoldersSmartGroup_ = VLMMakeActiveProjectsAndFoldersSmartGroup(editingContext_);
    return activeProjectsAndFoldersSmartGroup_.get();
}

void DocumentWindowController::projectsTabTreeControllerConfigureInboxLiveFetch(VLMProjectsTabTreeController*, VLMLiveFetch* fetch)
{
    if (fetch)
        fetch->setLocalizedName(Tr::tr("Inbox"));
}

void DocumentWindowController::tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(VLMTagsTabTreeController*, VLMLiveFetch* fetch)
{
    if (fetch)
        fetch->setLocalizedName(Tr::tr("Untagged"));
}

} // namespace velloc
