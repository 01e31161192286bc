/*
 * Runs the load sequence of a database window: makeWindow gives an empty DocumentWindow,
 * windowDidLoad fills it with the panes, and performPostLoadActions applies the theme and the
 * default state once. The database may be set before or after the load: setDatabase stores it and
 * refreshes the panes only in a loaded window, and windowDidLoad uses what was stored. The
 * controller also answers key-value reads of the focus, the document type and the active
 * perspective.
 */
#include "App/DocumentWindowController.h"

#include "PlatformUI/Popover.h" // before DocumentWindow.h, which keeps a QPointer to one
#include "App/DocumentWindow.h"
#include "App/DocumentSplitViewController.h"
#include "App/PerspectiveBarViewController.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/Trees/VLMSmartGroup.h"

#include <QVBoxLayout>

namespace velloc {

DocumentWindowController::DocumentWindowController(QObject* parent)
    : DocumentWindowControllerBase(nullptr, parent)
    , activePerspectiveIdentifier_(VLMSidebarTabIdentifierInbox)
{
    registerPerspectiveClasses();
    auto& center = platform::NotificationCenter::defaultCenter();
    terminateObservation_ = center.addObserver(platform::ApplicationWillTerminateNotification, nullptr,
                                               [this](const platform::Notification&) { appIsTerminating_ = true; });
    // A field being edited is committed before an action is completed or dropped.
    taskWillResolveObservation_ = center.addObserver(VLMTaskWillResolveTaskNotification, nullptr,
                                                     [this](const platform::Notification&) { pushPartialEditsForSaving(); });
    registerPerspectiveActions();
    registerWindowCommands();
    observeDefaultDocumentChanges();
    installNavigationHistory();
}

DocumentWindowController::~DocumentWindowController()
{
    stopObservingKeyPathsAffectingRestorableState();
    dropFocusBindings();
    // The panes and their trees go before the database can.
    tearDownSidebar();
    // Left to the members' own destruction, the smart group, declared later, would go before the
    // panes whose trees ask this controller for it; the explicit resets turn that order round.
    contentWrapper_.reset();
    activeProjectsAndFoldersSmartGroup_.reset();
}

void DocumentWindowController::setDatabase(VLMEditingContext* editingContext, VLMXMLDataStore* store)
{
    if (editingContext == editingContext_ && store == store_)
        return;
    // Whatever hangs on the old database goes with it.
    dropFocusBindings();
    // The focus holds bare pointers to objects of the old database, so it is emptied, and the
    // change announced, before the new one is stored.
    storeFocusedObjects({}, true);
    setFocusedObjectsDisplayNames({});
    activeProjectsAndFoldersSmartGroup_.reset();
    editingContext_ = editingContext;
    store_ = store;
    if (isWindowLoaded()) {
        updateContent();
        showPerspectivesOfDatabaseInPanes(editingContext_, store_);
    }
}

platform::Window* DocumentWindowController::makeWindow()
{
    auto* window = new DocumentWindow;
    window->resize(DefaultWindowWidth, DefaultWindowHeight);
    return window;
}

void DocumentWindowController::windowDidLoad()
{
    DocumentWindowControllerBase::windowDidLoad();
    // The split view controller exists only after this call, so the wiring below has to follow it.
    installDocumentContent();
    if (DocumentSplitViewController* split = splitViewController()) {
        split->setViewStateDidChangeHandler([this] { viewStateDidChange(); });
        // The content pane shows the active perspective's view.
        installSidebarAndContentPanes();
        split->sidebarTabDidBecomeActive(activePerspectiveIdentifier_);
        if (PerspectiveBarViewController* bar = split->perspectiveBarViewController())
            bar->setActivePerspectiveIdentifier(activePerspectiveIdentifier_);
    }
    // Also runs without a database, which gives an empty perspective bar.
    showPerspectivesOfDatabaseInPanes(editingContext_, store_);
    performPostLoadActions();
}

void DocumentWindowController::applyThemeColors()
{
    if (contentContainer_)
        contentContainer_->update();
}

void DocumentWindowController::performPostLoadActions()
{
    if (postLoadActionsPerformed_)
        return;
    // Set before window(): if that call loads the window, windowDidLoad comes back into this
    // method, and the inner call must return at once and leave the rest to the outer one.
    postLoadActionsPerformed_ = true;
    window();
    applyThemeColors();
    // Fonts and theme changes end editing first, so no editor keeps old metrics.
    fontObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLIFontRegistryConfigurationDidChangeNotification, nullptr, [this](const platform::Notification&) {
            endEditing();
            applyThemeColors();
        });
    // While an encoded state is expected the argument is false and the default state is left out,
    // so the expectation has to be set before this point.
    loadWindowWithUserDefaultState(!expectingEncodedRestorableState_);
}

void DocumentWindowController::showWindow(QObject* sender)
{
    // Comes before the base shows the window, so a default state is applied before it is on
    // screen.
    if (!postLoadActionsPerformed_)
        performPostLoadActions();
    DocumentWindowControllerBase::showWindow(sender);
    hasShownWindow_ = true;
}

QVariant DocumentWindowController::valueForKey(const QString& key) const
{
    // A vector of TDOObject pointers does not convert to a vector of base pointers, so each
    // pointer is converted in turn, in the same order.
    auto objects = [](const std::vector<TDOObject*>& list) {
        std::vector<platform::KeyValueObservable*> observables;
        observables.reserve(list.size());
        for (TDOObject* object : list)
            observables.push_back(object);
        return observables;
    };
    if (key == DocumentWindowControllerFocusedObjectsKey)
        return VLMVariantFromObjects(objects(focusedObjects_));
    if (key == DocumentWindowControllerEffectiveFocusedObjectsKey)
        return VLMVariantFromObjects(objects(effectiveFocusedObjects_));
    if (key == DocumentWindowControllerFocusedObjectsDisplayNamesKey)
        return focusedObjectsDisplayNames_;
    // Readers get the plain number: an Archive window reads as 2.
    if (key == DocumentWindowControllerDocumentTypeBinding)
        return int(documentType_);
    if (key == DocumentWindowControllerActivePerspectiveIdentifierKey)
        return activePerspectiveIdentifier_;
    return platform::KeyValueObservable::valueForKey(key);
}

QStringList DocumentWindowController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // Ties the two keys together, so a change of the focused objects also counts as a change of
    // the effective ones.
    if (key == DocumentWindowControllerEffectiveFocusedObjectsKey)
        return {DocumentWindowControllerFocusedObjectsKey};
    return platform::KeyValueObservable::keyPathsForValuesAffectingValueForKey(key);
}

} // namespace velloc
