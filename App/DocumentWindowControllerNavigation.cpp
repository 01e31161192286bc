// The document window's navigation history (Back and Forward), the view-state
// snapshots it shares with undo, and the tab-switching timer's command.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/SidebarViewController.h"

#include "App/DocumentWindowNavigationHistory.h"
#include "App/TimeTabSwitching.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Responder.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAMainMenu.h"
#include "TesselBase/TBConfigurationValue.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <exception>

namespace velloc {

namespace {

const QString GoBackAction = QStringLiteral("goBack:");
const QString GoForwardAction = QStringLiteral("goForward:");
const QString TimeTabSwitchingAction = QStringLiteral("debug_timeTabSwitching:");

// The navigation state's entries.
const QString SidebarStateKey = QStringLiteral("sidebar");
const QString ContentStateKey = QStringLiteral("content");
// Inside the sidebar's entry: the perspective shown.
const QString ActiveTabIdentifierKey = QStringLiteral("activeTabIdentifier");

// At 1 or more every recording and restoring is logged with its state; at 2
// or more every opening and closing of an undo group too.
TBConfigurationValue& undoStateRestorationDebug()
{
    static TBConfigurationValue value("UndoStateRestorationDebug", 0, 0, 10);
    return value;
}

bool undoStateLogging(int level) { return undoStateRestorationDebug().integerValue() >= level; }

void undoStateLog(int level, const QString& message)
{
    if (undoStateLogging(level))
        qInfo().noquote() << message;
}

QString describe(const QVariantMap& state)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(state)).toJson(QJsonDocument::Compact));
}

} // namespace

// The Back, Forward and timing commands, answered right after the window
// controller in the window's responder chain.
class NavigationResponder final : public platform::Responder {
public:
    explicit NavigationResponder(DocumentWindowController& controller)
        : controller_(controller)
    {
        addActionHandler(GoBackAction, [this](QObject*) { controller_.goBack(); });
        addActionHandler(GoForwardAction, [this](QObject*) { controller_.goForward(); });
        addActionHandler(TimeTabSwitchingAction, [this](QObject*) { startTimingTabSwitching(); });
    }

    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override
    {
        const QString action = item ? item->action() : QString();
        DocumentWindowNavigationHistory* history = controller_.navigationHistory();
        if (action == GoBackAction)
            return history && history->canGoBack();
        if (action == GoForwardAction)
            return history && history->canGoForward();
        return action == TimeTabSwitchingAction;
    }

    QString responderName() const override { return QStringLiteral("DocumentWindowNavigation"); }

private:
    void startTimingTabSwitching()
    {
        QPointer<DocumentWindowController> controller(&controller_);
        // The timing keeps itself alive until it is done or the window goes.
        TimeTabSwitching::make(&controller_, [controller](const QString& identifier) {
            if (controller)
                controller->switchToPerspectiveWithIdentifier(identifier, false);
        })->start();
    }

    DocumentWindowController& controller_;
};

struct DocumentWindowController::NavigationSupport final : DocumentWindowNavigationHost {
    explicit NavigationSupport(DocumentWindowController& owner)
        : controller(owner)
        , responder(owner)
    {
    }

    ~NavigationSupport() override
    {
        // Snapshots left in a document that outlives its window would restore nothing.
        if (platform::UndoManager* undo = undoManager())
            undo->removeAllActionsWithTarget(&controller);
    }

    QVariantMap navigationState() override { return controller.navigationState(); }
    void setNavigationState(const QVariantMap& state) override { controller.setNavigationState(state); }

    QString currentEventIdentity() const override
    {
        platform::Application* application = platform::Application::shared();
        if (!application)
            return {};
        // The application keeps its last event after it is handled: a
        // recording in a later turn of the event loop handles no event of
        // its own and must not replace that event's step.
        if (!turnEndQueued) {
            turnEndQueued = true;
            platform::RunLoop::performOnNextTurn([this] {
                ++turn;
                turnEndQueued = false;
            }, &controller);
        }
        // The event being handled, told apart from every other by what it
        // carries; its time stamp makes two presses of one key two events.
        const platform::Event event = application->currentEvent();
        const QPoint location = event.locationInWindow();
        return QStringLiteral("%10:%1/%2/%3/%4/%5/%6,%7/%8/%9")
            .arg(int(event.type()))
            .arg(event.timestamp(), 0, 'f', 3)
            .arg(event.keyCode())
            .arg(event.modifierFlags())
            .arg(event.characters())
            .arg(location.x())
            .arg(location.y())
            .arg(event.clickCount())
            .arg(quintptr(event.window()), 0, 16)
            .arg(turn);
    }

    // The undo manager observed, while its document still has it (a closing
    // document lets go of it before it lets go of its windows).
    platform::UndoManager* undoManager() const
    {
        platform::UndoManager* current = document ? document->undoManager() : nullptr;
        return current && current == observedUndoManager ? current : nullptr;
    }

    // Applies a state to the window with undo registration suspended; the
    // flags are reset whatever happens.
    void apply(const QVariantMap& state)
    {
        // The trees hear the model's changes first (an undo has just put the
        // edited objects back), so the state finds the objects it names.
        // Registration is still on: what the model does now is its own.
        if (VLMEditingContext* context = controller.editingContext())
            context->processPendingChanges();
        restoringState = true;
        stateBeingRestored = state;
        platform::UndoManager* suspended = undoManager();
        if (suspended)
            suspended->disableUndoRegistration();
        struct Reset {
            NavigationSupport& support;
            bool suspended;
            ~Reset()
            {
                if (platform::UndoManager* undo = suspended ? support.undoManager() : nullptr)
                    undo->enableUndoRegistration();
                support.restoringState = false;
                support.stateBeingRestored.clear();
            }
        } reset{*this, suspended != nullptr};
        controller.applyNavigationState(state);
    }

    // Undo and redo bring the window back to the state around the edit, and
    // register the state it leaves, so the opposite step does the same.
    void restoreFromUndo(const QVariantMap& state)
    {
        if (undoStateLogging(1))
            undoStateLog(1, QStringLiteral("UNDO STATE: Restoring state %1").arg(describe(state)));
        try {
            apply(state);
        } catch (...) {
            recordUndoForSelectionRestoration();
            throw;
        }
        recordUndoForSelectionRestoration();
    }

    void recordUndoForSelectionRestoration()
    {
        platform::UndoManager* undo = undoManager();
        if (!undo)
            return;
        const QVariantMap state = controller.navigationState();
        if (undoStateLogging(1))
            undoStateLog(1, QStringLiteral("UNDO STATE: Recording state %1").arg(describe(state)));
        QPointer<DocumentWindowController> window(&controller);
        undo->registerUndo(&controller, [window, state] {
            if (window && window->navigation_)
                window->navigation_->restoreFromUndo(state);
        });
    }

    void undoGroupDidOpenOrWillClose(bool opened)
    {
        undoStateLog(2, opened ? QStringLiteral("UNDO STATE: Did open undo group") : QStringLiteral("UNDO STATE: Will close undo group"));
        // Only the outermost group of an edit. An undo or redo records through
        // the restorations it runs.
        platform::UndoManager* undo = undoManager();
        if (!undo || undo->groupingLevel() != 1 || undo->isUndoingOrRedoing())
            return;
        recordUndoForSelectionRestoration();
    }

    DocumentWindowController& controller;
    NavigationResponder responder;
    std::unique_ptr<DocumentWindowNavigationHistory> history;
    QPointer<platform::Document> document;
    // Only an identity: it may be gone (see undoManager()).
    const platform::UndoManager* observedUndoManager = nullptr;
    platform::ObservationToken undoGroupOpened;
    platform::ObservationToken undoGroupClosing;
    bool restoringState = false;
    QVariantMap stateBeingRestored;
    // Turns of the event loop in which the history recorded.
    mutable quint64 turn = 0;
    mutable bool turnEndQueued = false;
};

void DocumentWindowController::NavigationSupportDeleter::operator()(NavigationSupport* support) const { delete support; }

void DocumentWindowController::installNavigationHistory()
{
    if (navigation_)
        return;
    navigation_.reset(new NavigationSupport(*this));
    // Right after this controller, before whatever followed it.
    navigation_->responder.setNextResponder(nextResponder());
    setNextResponder(&navigation_->responder);
    // The first state is the window's once the event that made it is handled.
    platform::RunLoop::performOnNextTurn([this] {
        if (!navigation_ || navigation_->history)
            return;
        navigation_->history = std::make_unique<DocumentWindowNavigationHistory>();
        updateNavigationHistory();
    }, this);
}

DocumentWindowNavigationHistory* DocumentWindowController::navigationHistory() const
{
    return navigation_ ? navigation_->history.get() : nullptr;
}

void DocumentWindowController::updateNavigationHistory()
{
    if (!navigation_ || !navigation_->history || navigation_->restoringState)
        return;
    navigation_->history->updateHistory(*navigation_);
}

void DocumentWindowController::recordNavigationHistoryIfChanged()
{
    if (!navigation_ || !navigation_->history || navigation_->restoringState)
        return;
    navigation_->history->recordNavigationHistoryIfChanged(*navigation_);
}

void DocumentWindowController::goBack()
{
    if (navigation_ && navigation_->history)
        navigation_->history->goBack(*navigation_);
}

void DocumentWindowController::goForward()
{
    if (navigation_ && navigation_->history)
        navigation_->history->goForward(*navigation_);
}

bool DocumentWindowController::isRestoringState() const { return navigation_ && navigation_->restoringState; }

QVariantMap DocumentWindowController::stateBeingRestoredFromUndoDescription() const
{
    return navigation_ ? navigation_->stateBeingRestored : QVariantMap();
}

QVariantMap DocumentWindowController::navigationState()
{
    QVariantMap state = focusRestorableState();
    const QString perspective = activePerspectiveIdentifier();
    QVariantMap sidebarState;
    if (sidebar_) {
        if (VLIOutlineViewController* outline = sidebarActiveTabOutlineViewController())
            outline->updateSelectionStateAndNotify(false);
        sidebarState = sidebar_->restorableWindowState(VLMRestorableStateRequestReasonUndoRedo);
    }
    if (!perspective.isEmpty())
        sidebarState.insert(ActiveTabIdentifierKey, perspective);
    if (!sidebarState.isEmpty())
        state.insert(SidebarStateKey, sidebarState);
    if (ContentViewController* content = centerContentViewController()) {
        // The selection as the tree has it now: at the close of an edit's
        // group the outline has not caught up with the edit yet.
        if (VLIOutlineViewController* outline = content->outlineViewController())
            outline->updateSelectionStateAndNotify(false);
        const QVariantMap contentState = content->restorableWindowState(VLMRestorableStateRequestReasonUndoRedo);
        if (!contentState.isEmpty())
            state.insert(ContentStateKey, contentState);
    }
    return state;
}

void DocumentWindowController::setNavigationState(const QVariantMap& state)
{
    if (!navigation_) {
        applyNavigationState(state);
        return;
    }
    navigation_->apply(state);
}

void DocumentWindowController::applyNavigationState(const QVariantMap& state)
{
    // A state may come from a window that showed other objects, or objects
    // since deleted: each part is taken only when it is what it should be.
    internalRestoreFocusFromState(state);
    const QVariant sidebar = state.value(SidebarStateKey);
    if (sidebar.typeId() == QMetaType::QVariantMap) {
        const QVariantMap sidebarState = sidebar.toMap();
        const QVariant perspective = sidebarState.value(ActiveTabIdentifierKey);
        if (perspective.typeId() == QMetaType::QString && perspective.toString() != activePerspectiveIdentifier())
            switchToPerspectiveWithIdentifier(perspective.toString(), false);
        // The sidebar's own selection and expansion, for the tab now showing.
        if (sidebar_) {
            QVariantMap own = sidebarState;
            own.remove(ActiveTabIdentifierKey);
            if (!own.isEmpty()) {
                own.insert(DocumentWindowRestorableStateActiveTabKey, activePerspectiveIdentifier());
                sidebar_->setRestoringStateDuringUndoOrRedoOperation(true);
                sidebar_->restoreWindowState(own, VLMRestorableStateRequestReasonUndoRedo);
                sidebar_->setRestoringStateDuringUndoOrRedoOperation(false);
            }
        }
    }
    if (ContentViewController* content = centerContentViewController()) {
        if (VLIOutlineViewController* outline = content->outlineViewController())
            outline->reloadDataIfNeeded();
        const QVariant contentState = state.value(ContentStateKey);
        if (contentState.typeId() == QMetaType::QVariantMap)
            content->restoreWindowState(contentState.toMap(), VLMRestorableStateRequestReasonUndoRedo);
    }
    // The window shows the state at once, laid out, before anything else runs.
    platform::RunLoop::performDisplayIfNeededBlocks();
    if (isWindowLoaded())
        if (QLayout* layout = window()->layout())
            layout->activate();
}

void DocumentWindowController::startObservingUndoManager(platform::Document* document)
{
    if (!navigation_)
        installNavigationHistory();
    platform::UndoManager* manager = document ? document->undoManager() : nullptr;
    if (navigation_->document == document && navigation_->observedUndoManager == manager)
        return;
    stopObservingUndoManager();
    if (!manager)
        return;
    navigation_->document = document;
    navigation_->observedUndoManager = manager;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    NavigationSupport* support = navigation_.get();
    navigation_->undoGroupOpened = center.addObserver(platform::UndoManagerDidOpenUndoGroupNotification, manager,
                                                      [support](const platform::Notification&) { support->undoGroupDidOpenOrWillClose(true); });
    navigation_->undoGroupClosing = center.addObserver(platform::UndoManagerWillCloseUndoGroupNotification, manager,
                                                       [support](const platform::Notification&) { support->undoGroupDidOpenOrWillClose(false); });
}

void DocumentWindowController::stopObservingUndoManager()
{
    if (!navigation_)
        return;
    navigation_->undoGroupOpened = {};
    navigation_->undoGroupClosing = {};
    if (platform::UndoManager* undo = navigation_->undoManager())
        undo->removeAllActionsWithTarget(this);
    navigation_->document = nullptr;
    navigation_->observedUndoManager = nullptr;
}

void addNavigationMenuItems(QList<platform::MenuItemDescription>& menus)
{
    TAAddToMenuDescription(menus, TAViewMenuIdentifier,
                           {platform::MenuItemDescription::separatorItem(),
                            platform::MenuItemDescription::item(Tr::tr("Back"), GoBackAction, QStringLiteral("[")),
                            platform::MenuItemDescription::item(Tr::tr("Forward"), GoForwardAction, QStringLiteral("]"))});
}

} // namespace velloc
