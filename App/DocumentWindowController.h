#pragma once
// The controller of one database window: its delegate, the last responder of
// the window's chain before the document, the owner of its title, and the one
// object through which everything else reaches the window's panes. It follows
// the document as it is set and cleared, switches the perspective the window
// shows, keeps the window's focus on projects and folders (the tab trees bind
// to it), and keeps the window's restorable state: one property-list
// dictionary of plain values, validated field by field whenever it is read.
//
// Its sources: this file's .cpp (construction, panes, load sequence),
// …Document.cpp (the document, title, lookup of open windows, window
// delegate, editing), …Perspectives.cpp, …Focus.cpp, …RestorableState.cpp,
// and the panes', the toolbar's and the navigation history's own files
// (their sections at the end of the class).

#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "App/SidebarViewControllerDelegate.h"
#include "TesselAppKit/TAToolbarWindowController.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QPageLayout>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QStackedWidget;
class QWidget;
class BKTreeNode;
class TDOObject;
class VLMEditingContext;
class VLMFocusBinding;
class VLMFocusDisplayNames;
class VLMProjectInfo;
class VLPreference;
class VLMSmartGroup;
class VLMTask;
class VLMXMLDataStore;

namespace platform {
struct MenuItemDescription;
}

namespace velloc {

class VLIOutlineViewController;

// What a database document tells its windows about the database they show.
class DocumentWindowDatabase {
public:
    virtual ~DocumentWindowDatabase() = default;
    virtual VLMEditingContext* editingContext() const = 0;
    virtual VLMXMLDataStore* dataStore() const = 0;
};

// What kind of database the window shows (set from the document's file type).
enum class DocumentWindowDocumentType : int {
    None = 0,
    Default = 1, // the default database (and any type not named below)
    Archive = 2,
    Backup = 3,
    Foreign = 4, // a database file that is not the default database
};

inline const QString DocumentWindowControllerDocumentTypeBinding = QStringLiteral("documentType");
// Observable keys of the controller.
inline const QString DocumentWindowControllerFocusedObjectsKey = QStringLiteral("focusedObjects");
inline const QString DocumentWindowControllerEffectiveFocusedObjectsKey = QStringLiteral("effectiveFocusedObjects");
inline const QString DocumentWindowControllerFocusedObjectsDisplayNamesKey = QStringLiteral("focusedObjectsDisplayNames");
inline const QString DocumentWindowControllerActivePerspectiveIdentifierKey = QStringLiteral("activePerspectiveIdentifier");

// The keys of the restorable state (see restorableState()).
inline const QString DocumentWindowRestorableStateFocusedObjectsKey = QStringLiteral("focusedObjects");
inline const QString DocumentWindowRestorableStateSelectedToolbarItemKey = QStringLiteral("selected-toolbar-item");
inline const QString DocumentWindowRestorableStateToolbarVisibleKey = QStringLiteral("toolbarVisible");
inline const QString DocumentWindowRestorableStateFrameKey = QStringLiteral("frame");
inline const QString DocumentWindowRestorableStatePerspectiveBarVisibleKey = QStringLiteral("perspectiveBarVisible");
inline const QString DocumentWindowRestorableStateSidebarWidthKey = QStringLiteral("sidebarWidth");
inline const QString DocumentWindowRestorableStateInspectorVisibleKey = QStringLiteral("inspectorVisible");
inline const QString DocumentWindowRestorableStateSearchScopeKey = QStringLiteral("search-scope");
// Inside the sidebar state: the perspective the window shows.
inline const QString DocumentWindowRestorableStateActiveTabKey = QStringLiteral("activeTab");
// The coder key of the state in the platform's window restoration.
inline const QString DocumentWindowControllerRestorableViewStateKey = QStringLiteral("org.velloc.Velloc.DocumentWindowController.viewState");
// The user default holding the default database window's last state.
inline const QString DocumentWindowRestorableStateUserDefaultKey = QStringLiteral("RestorableState");
// When the move to the archive was last offered: an ISO 8601 date (older
// versions stored seconds since 2001 as a number, still read).
inline const QString LastArchiveRequestTimeIntervalPreferenceKey = QStringLiteral("LastArchiveRequestTimeInterval");
// The page layout printing uses, as plain values (DocumentWindowController::printInfo).
inline const QString DefaultPrintInfoPreferenceKey = QStringLiteral("DefaultPrintInfo");

// The toolbar's base: TesselAppKit's toolbar window controller builds the
// toolbar from the configuration the toolbar section names.
using DocumentWindowControllerBase = TAToolbarWindowController;

class DocumentWindowController : public DocumentWindowControllerBase,
                                 public platform::KeyValueObservable,
                                 public VLMProjectsTabTreeOwner,
                                 public VLMTagsTabTreeOwner,
                                 public VLMReviewTabTreeOwner,
                                 public SidebarViewControllerDelegate {
    Q_OBJECT
public:
    explicit DocumentWindowController(QObject* parent = nullptr);
    ~DocumentWindowController() override;

    // ---- open windows ----
    // The controller of the frontmost database window; none when there is none.
    static DocumentWindowController* frontWindowController();
    // The same among the default database's windows.
    static DocumentWindowController* frontWindowControllerForDefaultDocument();
    // Every loaded window's controller of every open database document, in the documents' order.
    static QList<DocumentWindowController*> openWindowControllers();

    // ---- the document ----
    // A document that is a DocumentWindowDatabase gives the window its database.
    void setDocument(platform::Document* document) override;
    // The database the window shows (none: the document's name only).
    void setDatabase(VLMEditingContext* editingContext, VLMXMLDataStore* store);
    VLMEditingContext* editingContext() const { return editingContext_; }
    VLMXMLDataStore* dataStore() const { return store_; }
    DocumentWindowDocumentType documentType() const { return documentType_; }
    bool isDefaultDocumentWindow() const { return documentType_ == DocumentWindowDocumentType::Default; }
    bool isClearingDocument() const { return clearingDocument_; }
    bool windowIsClosing() const { return windowIsClosing_; }
    bool appIsTerminating() const { return appIsTerminating_; }

    // ---- the load and open sequence ----
    // Whether the window's state comes from the platform's restoration (the
    // document says so before the post-load actions); chooses whether the
    // default state is loaded.
    bool isExpectingEncodedRestorableState() const { return expectingEncodedRestorableState_; }
    void setExpectingEncodedRestorableState(bool expecting) { expectingEncodedRestorableState_ = expecting; }
    // Once the window is made: theme, panes, the default state unless an encoded one comes.
    void performPostLoadActions();
    // Once per launch, on the default database's front window after restoration.
    void performPostOpenActions();
    void showWindow(QObject* sender) override;
    // Whether the window was ever on screen (a new one is placed before it first shows).
    bool hasShownWindow() const { return hasShownWindow_; }

    // The archive prompt: offered after 60 days, when the database holds more
    // than 1000 completed actions. The sheet that moves them is installed by
    // the archive's own code; without one nothing is offered.
    static constexpr qint64 ArchivePromptInterval = 60 * 24 * 3600;
    static constexpr qint64 ArchivePromptMinimumCompletedActions = 1001;
    using ArchiveSheetRunner = std::function<void(DocumentWindowController*)>;
    static void setArchiveSheetRunner(ArchiveSheetRunner runner);
    // When the offer was last made (none: never); a stored value of another type counts as never.
    static std::optional<QDateTime> lastArchiveRequestDate();
    static void setLastArchiveRequestDate(const QDateTime& date);
    // Whether the offer is due now for a database with that many completed actions.
    static bool shouldOfferArchive(const QDateTime& now, qint64 completedActions);

    // ---- the title ----
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
    // Several requests in one turn of the run loop give one update.
    void needsWindowTitleUpdate();
    void synchronizeWindowTitleWithDocumentName() override;

    // ---- editing ----
    // A field being edited hands its text to the model without ending the edit.
    void pushPartialEditsForSaving();
    void pushPartialEdits() { pushPartialEditsForSaving(); }
    // Ends field editing in this window (an outline's cell editor gives up the keyboard to its outline).
    void endEditing();
    // Asks every pane to commit; true only when all did.
    bool commitEditing();
    void performCleanup();

    // ---- printing (the print output comes later) ----
    // The page layout last used, from plain stored values; the default (A4 or
    // Letter by locale, portrait) when none is stored or it does not read back.
    static QPageLayout printInfo();
    static void setPrintInfo(const QPageLayout& layout);
    bool preparePageLayout(const QPageLayout&) { return true; }
    void finishedPrinting() {}

    // ---- panes ----
    // The content outline of the active perspective; none when it shows the
    // message that its view is not available yet.
    VLIOutlineViewController* centerOutlineViewController() const;
    // The outline the person works in: the sidebar's when the focus is in
    // it, otherwise the content's.
    VLIOutlineViewController* activeOutlineViewController() const;
    // The content pane's view (what the content wrapper shows).
    QWidget* centerContentView() const;

    // ---- the sidebar and the content pane ----
    // The window's sidebar (made with the window; none before it loads).
    class SidebarViewController* sidebarViewController() const;
    // The active perspective's content pane controller; none while a switch
    // runs or when the perspective has none.
    class ContentViewController* centerContentViewController() const;
    // The sidebar's delegate: called with none and then with the new tab on
    // every switch; removes the old content pane and installs the new one.
    void sidebarTabDidBecomeActive(SidebarTab* tab) override;
    // After a switch: sidebar visibility, focus, navigation.
    void sidebarTabDidChange() override;
    // The active tab's sidebar controller's tree (none: the tab has no tree).
    class VLMTabTreeController* sidebarActiveTabTreeController() const;
    // The outline of the active tab's sidebar (none: the tab shows no outline).
    class VLIOutlineViewController* sidebarActiveTabOutlineViewController() const;
    // A hook for perspectives whose state is not in the sidebar's; nothing yet.
    void updateTransientStateOfPerspectiveForTab(class SidebarTab*, const QVariantMap&) {}
    // The perspective that was active before a search took the content; empty
    // while no search runs.
    QString preSearchActiveTabIdentifier() const { return preSearchActiveTabIdentifier_; }

    // ---- perspectives ----
    // The perspective the window shows ("Projects" until another is chosen).
    QString activePerspectiveIdentifier() const { return activePerspectiveIdentifier_; }
    // The perspectives the window can show: the database's tabs and custom
    // perspectives (the tabs only without a database).
    QStringList availablePerspectiveIdentifiers() const;
    bool hasPerspectiveWithIdentifier(const QString& identifier) const;
    // Shows the perspective (false, changing nothing, for one the window
    // cannot show). The frame flag is accepted and not used.
    bool switchToPerspectiveWithIdentifier(const QString& identifier, bool updateWindowFrame = false);
    // Records the window's current place in the back/forward history.
    void recordNavigation();
    // Shows the Tags perspective with the tag chosen in its sidebar (a tag
    // chip's "Show in Tags").
    void revealTagInTags(class VLMContext* tag);
    // The perspective's name as the window shows it.
    QString perspectiveNameForIdentifier(const QString& identifier) const;
    // Actions: "showPerspective:" (a menu item whose represented object is
    // the perspective's identifier) and its validation (checked when shown).
    static QString showPerspectiveAction() { return QStringLiteral("showPerspective:"); }
    // The main menu's perspective items: the tabs in tab order on Ctrl+1 to Ctrl+7.
    static QList<platform::MenuItemDescription> perspectiveMenuItemDescriptions();

    // ---- focus ----
    // What the window is focused on: projects (as VLMProjectInfo) and
    // folders, the top ones only; empty: no focus.
    const std::vector<TDOObject*>& focusedObjects() const { return focusedObjects_; }
    // The focus the tab trees apply (the same: there is no outside focus filter).
    const std::vector<TDOObject*>& effectiveFocusedObjects() const { return effectiveFocusedObjects_; }
    // Focuses on the projects and folders among `projectsAndFolders` (the
    // others are ignored; none: the focus is cleared). A navigation step.
    void focusOnProjectsAndFolders(const std::vector<TDOObject*>& projectsAndFolders);
    void clearFocus() { focusOnProjectsAndFolders({}); }
    bool hasFocus() const { return !focusedObjects_.empty(); }
    // Set by the focus binding as the database changes.
    void setFocusedObjects(std::vector<TDOObject*> objects);
    const QStringList& focusedObjectsDisplayNames() const { return focusedObjectsDisplayNames_; }
    void setFocusedObjectsDisplayNames(const QStringList& names);
    // The focus entries of the restorable state, and applying them.
    QVariantMap focusRestorableState() const;
    void internalRestoreFocusFromState(const QVariantMap& state);
    // Focuses on the projects and folders with those persistent identifiers
    // (unknown ones skipped; none or empty: no focus). Not a navigation step.
    void restoreFocusWithStateFocusedObjectIdentifiers(const QStringList& identifiers);

    // ---- restorable state ----
    // The state rebuilt from the window now.
    QVariantMap restorableState();
    // The state last built or restored (empty before either).
    const QVariantMap& currentRestorableState() const { return restorableState_; }
    // Applies a saved state: every field is checked, and one of the wrong
    // type or naming what no longer exists is ignored on its own.
    void restoreState(const QVariantMap& state);
    // While a saved state is being applied.
    bool isRestoringWindowState() const { return restoringState_ > 0; }
    // Something restorable changed: the default database's saved state is
    // rewritten once per burst, and the platform's copy is marked stale.
    void viewStateDidChange();
    // Writes the default database window's state to the "RestorableState"
    // user default; false for other windows.
    bool archiveDefaultState();
    // Sets up a newly loaded window, applying the default state when asked.
    void loadWindowWithUserDefaultState(bool applyDefaultState);
    // The saved content state of one perspective (empty when none).
    QVariantMap contentStateForTabIdentifier(const QString& identifier) const;
    void setContentStateForIdentifier(const QVariantMap& state, const QString& identifier);
    // Drops the saved content states of perspectives that no longer exist.
    void cleanUpInactivePerspectivePersistedStateOverrides();
    // The frame a state gives a window: its saved frame when positive, else
    // 944 by 708 at the window's origin.
    static QRect windowFrameFromStateDictionary(const QVariantMap& state, platform::Window* window);
    static constexpr int DefaultWindowWidth = 944;
    static constexpr int DefaultWindowHeight = 708;
    static constexpr double DefaultSidebarWidth = 330;
    // The platform's window restoration.
    void encodeRestorableState(platform::RestorationCoder& coder) const override;
    void restoreState(const platform::RestorationCoder& coder) override;

    // ---- window delegate ----
    void windowWillClose(platform::Window* window) override;
    void windowDidResize(platform::Window* window) override;
    void windowDidMove(platform::Window* window) override;
    void windowWillEnterFullScreen(platform::Window* window) override;
    void windowDidExitFullScreen(platform::Window* window) override;
    void windowDidBecomeKey(platform::Window* window) override;
    void windowDidBecomeMain(platform::Window* window) override;
    void windowDidResignKey(platform::Window* window) override;
    // The frame before the window went full screen (its frame while none is remembered).
    QRect frameForNonFullScreenMode() const;
    void setFrameForNonFullScreenMode(const QRect& frame);

    // ---- the tab trees' owner ----
    VLMBindingPoint tabTreeControllerFocusedObjectsBindingPoint(VLMTabTreeController* tree) override;
    bool tabTreeControllerShouldSkipRebuildingTree(VLMTabTreeController* tree) override;
    VLMSmartGroup* tabTreeControllerActiveProjectsAndFoldersSmartGroup(VLMTabTreeController* tree) override;
    VLMXMLDataStore* treeControllerDataStore(VLMTreeController* tree) override;
    void projectsTabTreeControllerPerformWithoutAnimation(VLMProjectsTabTreeController* tree, std::function<void()> block) override;
    void projectsTabTreeControllerConfigureInboxLiveFetch(VLMProjectsTabTreeController* tree, VLMLiveFetch* fetch) override;
    void tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(VLMTagsTabTreeController* tree, VLMLiveFetch* fetch) override;
    // The sidebar's Review tab keeps the chosen project in view; until the
    // sidebar has tabs there is nothing to scroll.
    // The project chosen for review is scrolled into the Review sidebar's view.
    void reviewTabTreeControllerDidSelectProjectForReview(VLMReviewTabTreeController* tree) override;
    // The rows count what is due soon and overdue while "EnableSidebarCounters" is on.
    bool tagsTabTreeControllerShouldUpdateCounters(VLMTagsTabTreeController* tree) override;

    // ---- key-value observation ----
    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

    // ---- responder ----
    bool validateMenuItem(platform::MenuItem* item) override;
    QString responderName() const override { return QStringLiteral("DocumentWindowController"); }

protected:
    platform::Window* makeWindow() override;
    void windowDidLoad() override;

private:
    // Panes and content.
    // The sidebar and the content wrapper in their panes; the sidebar made
    // anew for the database the window shows (none without one).
    void installSidebarAndContentPanes();
    void updateContent();
    void tearDownSidebar();
    void registerPerspectiveClasses();
    void applyThemeColors();
    // Document.
    void documentDidChange(platform::Document* previous);
    void observeDefaultDocumentChanges();
    void updateDocumentType();
    void clearDocumentState();
    void performDelayedWindowTitleUpdate();
    void performPostOpenArchivePromptIfNeeded();
    // Perspectives.
    void activatePerspective(const QString& identifier);
    void registerPerspectiveActions();
    // Focus.
    void applyFocus(const std::vector<TDOObject*>& projectsAndFolders);
    void dropFocusBindings();
    void storeFocusedObjects(std::vector<TDOObject*> objects, bool announce);
    // Restorable state.
    void updateRestorableState();
    void internalRestoreState(const QVariantMap& state);
    QVariantMap defaultState() const;
    void startObservingKeyPathsAffectingRestorableState();
    void stopObservingKeyPathsAffectingRestorableState();

    // The window's life.
    bool windowIsClosing_ = false;
    bool appIsTerminating_ = false;
    bool clearingDocument_ = false;
    bool expectingEncodedRestorableState_ = false;
    bool hasShownWindow_ = false;
    bool windowTitleUpdateQueued_ = false;
    bool postLoadActionsPerformed_ = false;
    DocumentWindowDocumentType documentType_ = DocumentWindowDocumentType::None;
    QRect frameForNonFullScreenMode_;
    platform::ObservationToken terminateObservation_;
    platform::ObservationToken taskWillResolveObservation_;
    platform::ObservationToken defaultDocumentObservation_;
    platform::ObservationToken fontObservation_;
    platform::ObservationToken themeObservation_;
    std::shared_ptr<bool> titleUpdateGeneration_;

    // The database and the content.
    VLMEditingContext* editingContext_ = nullptr;
    VLMXMLDataStore* store_ = nullptr;
    // Made with the window for the database it shows; gone with the database.
    // (Deleted where their classes are known, so this header needs neither.)
    struct PaneDeleter {
        void operator()(class SidebarViewController* sidebar) const;
        void operator()(class ContentWrapperViewController* wrapper) const;
    };
    std::unique_ptr<SidebarViewController, PaneDeleter> sidebar_;
    std::unique_ptr<ContentWrapperViewController, PaneDeleter> contentWrapper_;
    QString preSearchActiveTabIdentifier_;
    QPointer<QWidget> contentContainer_;
    QString activePerspectiveIdentifier_;

    // Focus.
    std::vector<TDOObject*> focusedObjects_;
    std::vector<TDOObject*> effectiveFocusedObjects_;
    QStringList focusedObjectsDisplayNames_;
    std::unique_ptr<VLMFocusBinding> focusedObjectsBinding_;
    std::unique_ptr<VLMFocusDisplayNames> focusedObjectsDisplayNamesSource_;
    platform::ObservationToken focusedObjectsDisplayNamesObservation_;
    std::unique_ptr<VLMSmartGroup> activeProjectsAndFoldersSmartGroup_;

    // Restorable state.
    QVariantMap restorableState_;
    int restoringState_ = 0;
    // Stores a content state without handing it to the pane (the pane is the one that gave it).
    bool suppressContentStateRestore_ = false;
    bool archiveQueued_ = false;
    std::vector<platform::ObservationToken> restorableStateObservations_;

    // The sections below belong to the panes, the toolbar and the navigation
    // history; each starts public, so what one declares private stays its own.
public:
    // Commands
    //
    // The window's own commands, sent up the chain from the menu, the toolbar
    // and their keys (…Commands.cpp), the commands that add items
    // (…Adding.cpp) and their validation (…Validation.cpp). The pane
    // commands are the split view controller's. Commands whose views come
    // later (search, inspector, view options, reviews, conversions, sharing
    // pickers, the anonymizer) are not answered here, so their items are
    // disabled.

    // Project types given by the typed "New Project" commands (none: the model's default).
    static constexpr int ProjectTypeDefault = -1;
    // The can-add rules, shared by the commands and their validation. Until
    // the sidebar has tabs, the perspective shown stands for the active tab
    // and the content outline for its tree.
    bool canAddTask() const;
    bool canAddProjectOrFolder() const;
    // A new folder needs an outline with folder rows to name it in: the
    // Projects sidebar's. The Projects content lists the projects of every
    // folder without the folders' own rows, so there it is refused.
    bool canAddFolder() const;
    bool canAddContext() const;
    // Adds a row and starts editing its title; one undo step. Refused ones beep.
    void addTask();
    void addProjectOfType(int projectType);
    void addFolder();
    void addTag();
    VLIOutlineViewController* addingOutlineViewController() const;
    VLIOutlineViewController* beginAddingSection(const char* command, bool allowed);
    void finishAddingSection(VLIOutlineViewController* outline, const QString& actionName,
                             const std::function<std::pair<TDOObject*, TDOObject*>()>& make);
    BKTreeNode* sidebarLastSelectedNode() const;

    // What "Focus" would focus on: for each selected top row of the content
    // outline, the folder or project it is, or the project an action is in
    // (repeats kept: one entry per row).
    std::vector<TDOObject*> focusTargetsForSelection() const;
    // The Focus command's menu title for those targets' names.
    static QString focusMenuTitleForTargetNames(const QStringList& names);
    // The actions (and projects' root actions) of the content outline's selection.
    std::vector<VLMTask*> tasksForSelection() const;
    // Moves the keyboard focus to a pane: 1 the sidebar, 2 the content outline, 3 the inspector.
    void changeViewPane(int pane);
    void toggleFocusState();
    void focusOnSelection();
    void showAll() { focusOnProjectsAndFolders({}); }
    // Flags the selected actions, or unflags them when every one is flagged. One undo step.
    void flagTasks();
    // Skips the selected repeating actions to their next occurrence; others are left alone.
    void skipRepeatingItems();
    // The projects among the content outline's selected rows (none while its tree waits to rearrange).
    std::vector<VLMProjectInfo*> projectsForSelection() const;
    // Marks the selected projects reviewed now, one undo step. The Review
    // perspective's own marking comes with its view.
    void markProjectsReviewed();
    // Adds the Forecast tag to the selected actions, or removes it when every
    // one has it. One undo step.
    void toggleForecastTagOnTasks();
    // Whether long titles wrap in the content's current layout (the fluid
    // rows' or the columns' preference).
    VLPreference* currentTitleTextFoldingPreference() const;
    // The File, Edit and View menu items of these commands.
    static QList<platform::MenuItemDescription> addingMenuItemDescriptions();
    static QList<platform::MenuItemDescription> editCommandMenuItemDescriptions();
    static QList<platform::MenuItemDescription> viewCommandMenuItemDescriptions();
    // The Organize menu: indenting, moving and grouping the selected rows.
    static QList<platform::MenuItemDescription> organizeMenuItemDescriptions();

    bool validateToolbarItem(platform::ToolbarItem* item) override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;

private:
    void registerWindowCommands();
    // The menu item rules of the window's commands; none for actions they do not name.
    std::optional<bool> validateCommandMenuItem(platform::MenuItem* item);
    std::optional<bool> validateCommandItem(platform::UserInterfaceItem* item);
    // End of commands

public:
    // Split view and panes
    //
    // The window's content is a DocumentContentViewController: the
    // expectations bar's slot above the split view of the four panes
    // (perspective bar, sidebar, content, inspector). The pane commands
    // ("togglePerspectiveBar:", "velloc_toggleSidebar:", "toggleInspectorPanel:")
    // and their validation are the split view controller's, which stands in
    // the chain right after the window, so they answer wherever the focus is.

    // Makes the content and installs it as the window's content view
    // controller (the window is loaded if it was not). Called once, as the window is made.
    class DocumentContentViewController* installDocumentContent();
    // None before installDocumentContent.
    class DocumentContentViewController* documentContentViewController() const;
    class DocumentSplitViewController* splitViewController() const;
    // The perspective bar lists the favourite perspectives of this database
    // (none: an empty bar). Called when the window's database changes.
    void showPerspectivesOfDatabaseInPanes(VLMEditingContext* editingContext, VLMXMLDataStore* store);
    // A perspective became active: the bar highlights it, the split view
    // takes it as the active one and shows or hides the sidebar for it.
    void perspectiveDidBecomeActiveInPanes(const QString& identifier);

    // End of split view and panes

public:
    // Toolbar
    //
    // The toolbar ("Database") is built by the toolbar window controller
    // from the configuration "Document" (:/toolbars/Document.json); the items
    // that need code are made in DocumentWindowControllerToolbar.cpp: the
    // sync button, Back/Forward, the search field, the share button (on this
    // desktop a menu: "Copy as Link", "Copy as TaskPaper") and the flag
    // button. Every button item is a VLIToolbarItem, validated through the
    // window's responder chain. The perspective items ("<identifier>.PerspectiveTemplate")
    // come from the PerspectiveToolbarHelper.
    static QString documentToolbarIdentifier() { return QStringLiteral("Database"); }
    static QString documentToolbarConfigurationName() { return QStringLiteral("Document"); }
    QString toolbarIdentifier() const override { return documentToolbarIdentifier(); }
    QString toolbarConfigurationName() const override { return documentToolbarConfigurationName(); }
    // The desktop's toolbar style: icons only, text only, or both.
    platform::ToolbarDisplayMode defaultToolbarDisplayMode() const override;
    // The toolbar the window gets: a VLIToolbar (it follows the desktop's
    // toolbar style live). For TesselAppKit's windowDidLoad to call.
    platform::Toolbar* makeToolbar() const override;
    platform::ToolbarItem* toolbarItemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier, bool willBeInserted) override;
    // The sync and view-options items are made again for the new size.
    void toolbarWillSetSizeMode(platform::Toolbar* toolbar, platform::ToolbarSizeMode mode) override;
    // No item stays selected once clicked.
    bool toolbarShouldSelectItemWithIdentifier(platform::Toolbar*, const QString&) override { return false; }
    // The sync button is enabled exactly when the window shows the default database.
    bool syncToolbarButtonEnabled() const;
    // The window's document changed: the sync button follows.
    void toolbarDocumentDidChange();
    // The document's sync started or ended: the sync button shows it.
    void synchronizerStarted();
    void synchronizerTerminated();
    // The share button's menu: "Copy as Link" and "Copy as TaskPaper"
    // ("copyNodesAsLink:", "copyNodesAsTaskPaper:", sent up the chain),
    // validated when it opens. "showShareMenu:" opens it under the sender.
    platform::Menu* shareMenu();
    void showShareMenu(QObject* sender);
    // The search field in the window's toolbar (none while there is none).
    class VLISearchField* toolbarSearchField() const;

private:
    platform::ToolbarItem* makeAdjustedToolbarItem(platform::Toolbar* toolbar, const QString& identifier, bool willBeInserted);
    platform::ToolbarItem* makeSyncToolbarItem(const QString& identifier);
    platform::ToolbarItem* makeForwardAndBackToolbarItem(const QString& identifier);
    void rebuildToolbarItem(platform::Toolbar* toolbar, const QString& identifier);
    QPointer<platform::Menu> shareMenu_;
    QPointer<QWidget> toolbarSearchField_;
    bool toolbarChangingToSmallSize_ = false;

    // End of toolbar

public:
    // Navigation history and undo state
    //
    // The window's view state (its navigation state) is one property-list
    // dictionary: the perspective shown, the content outline's selection,
    // expansion and scroll position, and the focus. Back and Forward move
    // through a history of such states; undo and redo bring back the state
    // that surrounded the edit. Applying a state never registers an undo action.

    // Puts the Back and Forward commands ("goBack:", "goForward:") and the
    // tab-switching timer ("debug_timeTabSwitching:") with their validation
    // in the window's responder chain, right after this controller, and
    // queues the history's first recording for the next turn. Called once.
    void installNavigationHistory();
    // None until the first recording.
    class DocumentWindowNavigationHistory* navigationHistory() const;
    // A navigation happened (the perspective, the sidebar selection or the
    // focus changed): records the current state. Ignored while a state is
    // being applied.
    void updateNavigationHistory();
    // Before a perspective switch: keeps what changed since the last step.
    void recordNavigationHistoryIfChanged();
    void goBack();
    void goForward();

    QVariantMap navigationState();
    void setNavigationState(const QVariantMap& state);
    // While a navigation or undo state is being applied (panes ignore their
    // own changes then), and that state.
    bool isRestoringState() const;
    QVariantMap stateBeingRestoredFromUndoDescription() const;

    // Snapshots of the view state at the start and end of every outermost
    // undo group of the document's undo manager. Stopping also removes the
    // snapshots already registered.
    void startObservingUndoManager(platform::Document* document);
    void stopObservingUndoManager();

private:
    void applyNavigationState(const QVariantMap& state);

    struct NavigationSupport;
    struct NavigationSupportDeleter {
        void operator()(NavigationSupport* support) const;
    };
    std::unique_ptr<NavigationSupport, NavigationSupportDeleter> navigation_;
    // End of navigation history and undo state
};

} // namespace velloc
