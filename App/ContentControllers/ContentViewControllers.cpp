/*
 * Supplies the content panes for the sidebar tabs and the factories that pick a pane for a
 * perspective. A pane builds its own tree controller, giving it an owner to call back, and binding
 * either ties that tree to the sidebar's tree or sets no association. For projects and tags, one
 * filter identifier is spread over two places, the sidebar's smart group and the content tree's
 * completion filter, so the setter writes both and the getter combines them again. Custom
 * perspective panes derive from the projects or tags pane and swap in a tree driven by the
 * perspective. Tabs without a working view get a message over an empty tree.
 */
#include "App/ContentControllers/ContentViewControllers.h"

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Tr.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMSmartGroup.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <type_traits>

namespace velloc {

namespace {

// Key names seen by observers. The setters announce changes under them, valueForKey() answers to
// them and the tree's binding point names the second one, so all of these have to use the same
// constant.
const QString CustomPerspectiveSettingsKey = QStringLiteral("customPerspectiveSettings");
const QString LivePerspectiveFetchKey = QStringLiteral("livePerspectiveFetch");

// Gives an empty string both when the tree is not a content tree and when it has no filter
// selected, so callers cannot tell these two cases apart.
QString completionFilterIdentifier(const VLMTreeController* tree)
{
    auto* content = dynamic_cast<const VLMContentTreeController*>(tree);
    const VLMTreeDescription* filter = content ? content->selectedActionCompletionFilterDescription() : nullptr;
    return filter ? filter->identifier() : QString();
}

// Selects the tree's completion filter of the identifier; none when it offers none such.
void selectCompletionFilter(VLMTreeController* tree, const QString& identifier)
{
    auto* content = dynamic_cast<VLMContentTreeController*>(tree);
    if (!content)
        return;
    // Stays null when nothing matches, and that null is passed on below: an unknown identifier
    // clears the current filter instead of leaving it in place.
    const VLMTreeDescription* chosen = nullptr;
    for (const VLMTreeDescription* description : content->availableActionCompletionFilterDescriptions()) {
        if (description->identifier() == identifier) {
            chosen = description;
            break;
        }
    }
    content->setSelectedActionCompletionFilterDescription(chosen);
}

// An empty result stands for no tab tree or no selected group. The filter getters test for it
// before looking at prefixes.
QString selectedSmartGroupIdentifier(VLMTabTreeController* tab)
{
    VLMSmartGroup* group = tab ? tab->selectedSmartGroup() : nullptr;
    return group ? group->identifier() : QString();
}

// The sidebar and content filters an identifier stands for.
struct FilterPair {
    // Goes to the sidebar tree's selectSmartGroupWithIdentifier().
    QString smartGroup;
    // Goes to selectCompletionFilter() for the content tree, so it has to be an identifier that
    // tree offers, or the filter ends up cleared.
    QString completion;
};

// Next and available share the active projects group and differ only in the completion filter,
// which is why ProjectsContentViewController::filterIdentifier() has to consult both. Keep the two
// functions in step: a pair changed here must still read back as the identifier it came from.
FilterPair projectsFilterFor(const QString& identifier)
{
    if (identifier == VLMActionFilterNext)
        return {ContentViewControllerActiveProjectsSmartGroup, VLMActionFilterNext};
    if (identifier == VLMActionFilterAvailable)
        return {ContentViewControllerActiveProjectsSmartGroup, VLMActionFilterAvailable};
    // A prefix match, so longer identifiers that begin with the "all" one land here too. The plain
    // VLMActionFilterAll is what gets selected in the tree, not the longer text.
    if (identifier.startsWith(VLMActionFilterAll))
        return {ContentViewControllerAllProjectsSmartGroup, VLMActionFilterAll};
    // Also the fallback: an identifier that matches none of the tests above is treated as
    // remaining.
    return {ContentViewControllerRemainingProjectsSmartGroup, VLMActionFilterRemaining};
}

// The sharing differs from projects: here available and remaining both use the available tags
// group, and the completion filter tells them apart, while next has the active tags group to
// itself. TagsContentViewController::filterIdentifier() relies on exactly this split.
FilterPair tagsFilterFor(const QString& identifier)
{
    if (identifier == VLMActionFilterNext)
        return {ContentViewControllerActiveTagsSmartGroup, VLMActionFilterNext};
    if (identifier == VLMActionFilterAvailable)
        return {ContentViewControllerAvailableTagsSmartGroup, VLMActionFilterAvailable};
    if (identifier.startsWith(VLMActionFilterAll))
        return {ContentViewControllerAllTagsSmartGroup, VLMActionFilterAll};
    return {ContentViewControllerAvailableTagsSmartGroup, VLMActionFilterRemaining};
}

} // namespace

// ---- Inbox ----

InboxContentViewController::~InboxContentViewController() { invalidate(); }

std::unique_ptr<VLMTreeController> InboxContentViewController::newTreeController()
{
    return std::make_unique<VLMInboxContentTreeController>(editingContext(), localDataStore(),
                                                           static_cast<BKTreeOwner*>(this), treeSettings());
}

void InboxContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController*)
{
    // The inbox's rows come from the inbox itself: there is no sidebar tree to follow.
    setContentAssociation(nullptr);
}

QString InboxContentViewController::filterIdentifier() const { return completionFilterIdentifier(treeController()); }

// Reading the filter back need not give what was set: after setting VLMActionFilterNext,
// filterIdentifier() reports VLMActionFilterAvailable, provided the tree offers that filter.
void InboxContentViewController::setFilterIdentifier(const QString& identifier)
{
    // Every available inbox item is a next action, so the inbox offers no
    // "next" of its own: it means the available ones, never every action.
    const QString chosen = identifier == VLMActionFilterNext ? VLMActionFilterAvailable : identifier;
    // The will and did calls must enclose the actual change, so that observers of the binding can
    // read the old value before it and the new one after it.
    willChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    selectCompletionFilter(treeController(), chosen);
    didChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
}

// ---- Projects ----

ProjectsContentViewController::~ProjectsContentViewController() { invalidate(); }

std::unique_ptr<VLMTreeController> ProjectsContentViewController::newTreeController()
{
    return std::make_unique<VLMProjectsContentTreeController>(editingContext(), localDataStore(),
                                                              static_cast<BKTreeOwner*>(this), treeSettings());
}

void ProjectsContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController* sidebar)
{
    // Both ends must be of the projects kind. If either is missing or of another kind, the method
    // returns without touching the association set earlier.
    auto* content = dynamic_cast<VLMProjectsContentTreeController*>(treeController());
    auto* tab = dynamic_cast<VLMProjectsTabTreeController*>(tabTreeControllerOf(sidebar));
    if (!content || !tab)
        return;
    setContentAssociation(content->makeContentAssociationWithSidebarTreeController(tab));
}

// Inverse of projectsFilterFor(). The smart group decides first, and the completion filter matters
// only within an active group. For example, an active group with the next filter reads as next,
// while the same group with any other completion filter reads as available.
QString ProjectsContentViewController::filterIdentifier() const
{
    if (!associatedSidebarTabViewController())
        return {};
    const QString group = selectedSmartGroupIdentifier(tabTreeControllerOf(associatedSidebarTabViewController()));
    // Without this test a sidebar with no selection would fall through to the last line and be
    // reported as remaining.
    if (group.isEmpty())
        return {};
    if (group.startsWith(QLatin1String("active")))
        return completionFilterIdentifier(treeController()) == VLMActionFilterNext ? VLMActionFilterNext
                                                                                   : VLMActionFilterAvailable;
    if (group.startsWith(QLatin1String("all")))
        return VLMActionFilterAll;
    return VLMActionFilterRemaining;
}

// Without a tab tree only the completion filter is changed, and filterIdentifier() may then not
// return the identifier given here, since it starts from the sidebar's group.
void ProjectsContentViewController::setFilterIdentifier(const QString& identifier)
{
    const FilterPair filter = projectsFilterFor(identifier);
    // One pair of notifications encloses both writes, because the identifier is only consistent
    // once group and completion filter have both been set. An observer reading between them could
    // see a mixture of the old and new filter.
    willChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    if (VLMTabTreeController* tab = tabTreeControllerOf(associatedSidebarTabViewController()))
        tab->selectSmartGroupWithIdentifier(filter.smartGroup);
    selectCompletionFilter(treeController(), filter.completion);
    didChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    // Comes last, so that anything it reads back from this pane already reflects the new filter.
    if (noContentInfo())
        noContentInfo()->updateFromDelegateData();
}

QString ProjectsContentViewController::collationIdentifier() const
{
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController());
    const VLMTreeDescription* collation = content ? content->selectedCollationDescription() : nullptr;
    return collation ? collation->identifier() : QString();
}

// Unlike selectCompletionFilter(), an identifier the tree does not offer leaves the current
// collation selected. The refresh of the empty-pane view below runs in either case.
void ProjectsContentViewController::setCollationIdentifier(const QString& identifier)
{
    if (auto* content = dynamic_cast<VLMContentTreeController*>(treeController())) {
        for (const VLMTreeDescription* description : content->availableCollationDescriptions()) {
            if (description->identifier() == identifier) {
                content->setSelectedCollationDescription(description);
                break;
            }
        }
    }
    reloadNoContentViewIfNecessary();
    if (noContentInfo())
        noContentInfo()->updateFromDelegateData();
}

// The order of the tests matters: while the tree is grouped by folder, a collation marker gets the
// folder cell before the inbox test is reached. Objects that match neither test are left to the
// base class.
QString ProjectsContentViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController());
    if (dynamic_cast<VLMCollationMarker*>(object) && content && content->isCollatedByFolder())
        return VLMCollationMarker::FolderCellIdentifier;
    // The marker is looked up against the local data store and the editing context in turn, and a
    // match in either one is enough.
    if (VLMInboxMarker::isInboxMarker(object, localDataStore()) || VLMInboxMarker::isInboxMarker(object, editingContext()))
        return VLMCollationMarker::CellIdentifier;
    return ContentViewController::cellIdentifierForRepresentedObject(object);
}

// ---- Tags ----

TagsContentViewController::~TagsContentViewController() { invalidate(); }

std::unique_ptr<VLMTreeController> TagsContentViewController::newTreeController()
{
    // Passed as VLMTagsContentTreeOwner, where the other panes pass a BKTreeOwner, so that the
    // tags tree can ask this pane for the sidebar's tags tree through
    // tagsContentTreeControllerTagsTabTreeController().
    return std::make_unique<VLMTagsContentTreeController>(editingContext(), localDataStore(),
                                                          static_cast<VLMTagsContentTreeOwner*>(this), treeSettings());
}

// Filters what the base class returns: a collation of "tag" becomes an invalid QVariant, while
// other collations and other keys pass through unchanged.
QVariant TagsContentViewController::perspectiveTreeSetting(const QString& key) const
{
    const QVariant value = ContentViewController::perspectiveTreeSetting(key);
    // Grouping the tag rows under their tags would leave no row at all.
    if (key == VLMTreeSettingCollationKey && value.toString() == QLatin1String("tag"))
        return {};
    return value;
}

void TagsContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController* sidebar)
{
    // As in the projects pane, a missing or mismatched tree on either side leaves the existing
    // association as it was.
    auto* content = dynamic_cast<VLMTagsContentTreeController*>(treeController());
    auto* tab = dynamic_cast<VLMTagsTabTreeController*>(tabTreeControllerOf(sidebar));
    if (!content || !tab)
        return;
    setContentAssociation(content->makeContentAssociationWithSidebarTreeController(tab));
}

// Inverse of tagsFilterFor(). An active group means next whatever the completion filter is. A
// group that is neither active nor all is split by the completion filter: remaining reads as
// remaining, and anything else, including no filter, reads as available.
QString TagsContentViewController::filterIdentifier() const
{
    const QString group = selectedSmartGroupIdentifier(tabTreeControllerOf(associatedSidebarTabViewController()));
    if (group.isEmpty())
        return {};
    if (group.startsWith(QLatin1String("active")))
        return VLMActionFilterNext;
    if (group.startsWith(QLatin1String("all")))
        return VLMActionFilterAll;
    return completionFilterIdentifier(treeController()) == VLMActionFilterRemaining ? VLMActionFilterRemaining
                                                                                    : VLMActionFilterAvailable;
}

void TagsContentViewController::setFilterIdentifier(const QString& identifier)
{
    const FilterPair filter = tagsFilterFor(identifier);
    // As for projects, the group and the completion filter change inside a single notification
    // pair, so the binding is announced as one change.
    willChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    if (VLMTabTreeController* tab = tabTreeControllerOf(associatedSidebarTabViewController()))
        tab->selectSmartGroupWithIdentifier(filter.smartGroup);
    selectCompletionFilter(treeController(), filter.completion);
    didChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    if (noContentInfo())
        noContentInfo()->updateFromDelegateData();
}

QString TagsContentViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    // The row for items without tags is a marker, so it is given a cell identifier here before the
    // base class is asked.
    if (VLMNoTagsMarker::isNoTagsMarker(object))
        return QStringLiteral("VLMContext");
    if (VLMInboxMarker::isInboxMarker(object, localDataStore()) || VLMInboxMarker::isInboxMarker(object, editingContext()))
        return VLMInboxMarkerExtensionKey;
    return ContentViewController::cellIdentifierForRepresentedObject(object);
}

// Answers the tree's question about which tags tree stands beside it. The result is null when the
// sidebar's current tree is of another kind. It looks at sidebarViewController(), whereas the
// filter methods use the associated sidebar.
VLMTagsTabTreeController* TagsContentViewController::tagsContentTreeControllerTagsTabTreeController(
    VLMTagsContentTreeController*)
{
    return dynamic_cast<VLMTagsTabTreeController*>(tabTreeControllerOf(sidebarViewController()));
}

// ---- Flagged ----

FlaggedItemsContentViewController::~FlaggedItemsContentViewController() { invalidate(); }

std::unique_ptr<VLMTreeController> FlaggedItemsContentViewController::newTreeController()
{
    return std::make_unique<VLMFlaggedItemsContentTreeController>(editingContext(), localDataStore(),
                                                                  static_cast<BKTreeOwner*>(this), treeSettings());
}

void FlaggedItemsContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController*)
{
    // No sidebar tree drives the flagged rows, so the association is set to none, as for the
    // inbox.
    setContentAssociation(nullptr);
}

QString FlaggedItemsContentViewController::filterIdentifier() const
{
    // The Flagged sidebar offers no smart groups: the completion filter alone is the filter.
    return completionFilterIdentifier(treeController());
}

// ---- custom perspectives ----

namespace {

// The model's owner interface of each pane's tree.
template <class Pane>
using CustomTreeOwner = std::conditional_t<std::is_same_v<Pane, TagsContentViewController>,
                                           VLMCustomActionsPerspectiveContentTreeOwner,
                                           VLMCustomProjectsPerspectiveContentTreeOwner>;

} // namespace

// Adapter between a custom perspective tree and its pane. The base class follows from Pane, so one
// definition serves both kinds of tree. It keeps no copy of the settings or the fetch but asks the
// pane on each call, which means the tree gets the current values after a setter has run.
template <class Pane>
class CustomPerspectivePane<Pane>::Owner final : public CustomTreeOwner<Pane> {
public:
    explicit Owner(CustomPerspectivePane* controller) : controller_(controller) {}
    VLMPerspectiveProtocol* customPerspectiveContentTreeControllerPerspectiveSettings(
        VLMCustomPerspectiveContentTreeController*) override
    {
        return controller_->customPerspectiveSettings();
    }
    VLMLivePerspectiveFetch* customPerspectiveContentTreeControllerLivePerspectiveFetch(
        VLMCustomPerspectiveContentTreeController*) override
    {
        return controller_->livePerspectiveFetch();
    }
    // Lets the tree observe the pane's fetch instead of polling it. This works because
    // setLivePerspectiveFetch() announces the same key and valueForKey() returns the object for
    // it. Despite "Projects" in the name, the override is compiled for the tags-based pane as
    // well.
    VLMBindingPoint customProjectsPerspectiveContentTreeControllerLivePerspectiveFetchBindingSourcePoint(
        VLMCustomPerspectiveContentTreeController*) override
    {
        return VLMBindingPoint::source(controller_, LivePerspectiveFetchKey);
    }

private:
    // Not owned. The pane holds this object through owner_, so the pointer stays valid for as long
    // as the Owner exists.
    CustomPerspectivePane* controller_;
};

template <class Pane>
std::unique_ptr<VLMTreeController> CustomPerspectivePane<Pane>::newTreeController()
{
    // The branch has to be decided at compile time: the discarded one is not instantiated, so
    // owner_ only needs to fit the constructor of the tree that belongs to this Pane.
    if constexpr (std::is_same_v<Pane, TagsContentViewController>)
        return std::make_unique<VLMCustomActionsPerspectiveContentTreeController>(this->editingContext(),
                                                                                  this->localDataStore(), owner_.get());
    else
        return std::make_unique<VLMCustomProjectsPerspectiveContentTreeController>(this->editingContext(),
                                                                                   this->localDataStore(), owner_.get());
}

// Pane is constructed before owner_, and a virtual call made from its constructor would not reach
// this class's overrides. The tree must therefore be created after construction, when
// newTreeController() can hand over a finished Owner.
template <class Pane>
CustomPerspectivePane<Pane>::CustomPerspectivePane(const QString& identifier, DocumentWindowController* windowController,
                                                   SidebarTabViewController* sidebar, VLMPerspectiveProtocol* perspective)
    : Pane(identifier, windowController, sidebar, perspective), custom_(perspective), owner_(std::make_unique<Owner>(this))
{
}

template <class Pane>
CustomPerspectivePane<Pane>::~CustomPerspectivePane()
{
    // Runs before owner_ is destroyed, since members go only after the destructor body, so
    // callbacks during invalidation still find the Owner. The Pane destructor then calls
    // invalidate() again, which means it has to tolerate repeated calls. The explicit this-> is
    // required because the base class depends on the template parameter.
    this->invalidate();
}

template <class Pane>
void CustomPerspectivePane<Pane>::bindContentToSidebarTabViewController(SidebarTabViewController*)
{
    // The rows come from the perspective's own settings, so the sidebar link that the Pane base
    // class would make is replaced by none.
    this->setContentAssociation(nullptr);
}

// There is no early return for an unchanged pointer, unlike in setLivePerspectiveFetch(). Passing
// the same perspective again still rebuilds the predicates, which is how edits made inside that
// object can reach the tree.
template <class Pane>
void CustomPerspectivePane<Pane>::setCustomPerspectiveSettings(VLMPerspectiveProtocol* perspective)
{
    this->willChangeValueForKey(CustomPerspectiveSettingsKey);
    custom_ = perspective;
    this->setPerspective(perspective);
    this->didChangeValueForKey(CustomPerspectiveSettingsKey);
    // Done only after the new settings are stored, because the tree fetches them through Owner.
    // The predicates are updated before arranging, so that the arrangement works on the new
    // result. When there is no custom perspective tree, the settings are merely stored.
    if (auto* tree = dynamic_cast<VLMCustomPerspectiveContentTreeController*>(this->treeController())) {
        tree->updateTaskPredicatesWithRefetch(true);
        tree->arrangeTree();
    }
}

template <class Pane>
void CustomPerspectivePane<Pane>::setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch)
{
    // Setting the same fetch again must not announce a change, or the tree bound to this key would
    // react for nothing.
    if (fetch == fetch_)
        return;
    this->willChangeValueForKey(LivePerspectiveFetchKey);
    fetch_ = fetch;
    this->didChangeValueForKey(LivePerspectiveFetchKey);
}

// Makes the two object-valued properties reachable by key, which bindings need. Keys not handled
// here go on to the Pane base class.
template <class Pane>
QVariant CustomPerspectivePane<Pane>::valueForKey(const QString& key) const
{
    if (key == LivePerspectiveFetchKey)
        return platform::keyValueObjectVariant(fetch_);
    if (key == CustomPerspectiveSettingsKey)
        return platform::keyValueObjectVariant(custom_);
    return Pane::valueForKey(key);
}

// The member bodies are defined in this source file, so other files can link only against the
// instantiations named here. A further Pane type would need its own line, and also a look at
// newTreeController(), whose else branch gives every pane other than the tags one a projects tree.
template class CustomPerspectivePane<TagsContentViewController>;
template class CustomPerspectivePane<ProjectsContentViewController>;

// ---- panes not available yet ----

UnavailableContentViewController::~UnavailableContentViewController() { invalidate(); }

std::unique_ptr<VLMTreeController> UnavailableContentViewController::newTreeController()
{
    // A tree without rows: the outline stays empty under the message.
    return std::make_unique<VLMTreeController>(editingContext(), localDataStore(), static_cast<BKTreeOwner*>(this));
}

QString UnavailableContentViewController::noContentTitle() const
{
    // The perspective's identifier takes precedence, and the pane's own is used only when no
    // perspective is set.
    return unavailableMessageForIdentifier(perspective() ? perspective()->identifier() : identifier());
}

// Unrecognised identifiers get the general message, so the empty pane has a title for any input.
QString UnavailableContentViewController::unavailableMessageForIdentifier(const QString& perspectiveIdentifier)
{
    if (perspectiveIdentifier == VLMSidebarTabIdentifierForecast)
        return Tr::tr("The Forecast view is not available yet.");
    if (perspectiveIdentifier == VLMSidebarTabIdentifierNearbyItems)
        return Tr::tr("The Nearby view is not available yet.");
    if (perspectiveIdentifier == VLMSidebarTabIdentifierSearch)
        return Tr::tr("The Search view is not available yet.");
    return Tr::tr("This view is not available yet.");
}

// ---- factories ----

std::unique_ptr<ContentViewController> makeBuiltinContentViewController(const QString& perspectiveIdentifier,
                                                                        DocumentWindowController* windowController,
                                                                        SidebarTabViewController* sidebar,
                                                                        VLMPerspectiveProtocol* perspective)
{
    const QString& id = perspectiveIdentifier;
    if (id == VLMSidebarTabIdentifierInbox)
        return std::make_unique<InboxContentViewController>(id, windowController, sidebar, perspective);
    if (id == VLMSidebarTabIdentifierProjects)
        return std::make_unique<ProjectsContentViewController>(id, windowController, sidebar, perspective);
    if (id == VLMSidebarTabIdentifierTags)
        return std::make_unique<TagsContentViewController>(id, windowController, sidebar, perspective);
    if (id == VLMSidebarTabIdentifierFlaggedItems)
        return std::make_unique<FlaggedItemsContentViewController>(id, windowController, sidebar, perspective);
    if (id == VLMSidebarTabIdentifierForecast || id == VLMSidebarTabIdentifierNearbyItems
        || id == VLMSidebarTabIdentifierSearch)
        return std::make_unique<UnavailableContentViewController>(id, windowController, sidebar, perspective);
    // Null means that the identifier is not one of the built-in tabs. Callers must check for it
    // before using the pane.
    return nullptr;
}

std::unique_ptr<ContentViewController> makeCustomPerspectiveContentViewController(const QString& identifier,
                                                                                  DocumentWindowController* windowController,
                                                                                  SidebarTabViewController* sidebar,
                                                                                  VLMPerspectiveProtocol* perspective)
{
    // The local variable keeps the settings object alive while custom points into it. A null
    // perspective, or settings of another type, leaves custom null and so leads to the actions
    // pane.
    const auto settings = perspective ? perspective->perspectiveSettings() : nullptr;
    auto* custom = dynamic_cast<const VLMCustomPerspectiveSettings*>(settings.get());
    // Project mode is perspectiveMode 0; every other mode shows actions.
    if (custom && custom->perspectiveMode() == 0)
        return std::make_unique<CustomProjectsPerspectiveContentViewController>(identifier, windowController, sidebar,
                                                                                perspective);
    // Reached for mode 1 or any other nonzero mode, and also when no custom settings were found,
    // so this factory returns a pane in every case, unlike the built-in one.
    return std::make_unique<CustomActionsPerspectiveContentViewController>(identifier, windowController, sidebar,
                                                                           perspective);
}

} // namespace velloc
