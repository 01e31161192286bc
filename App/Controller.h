#pragma once
// The application delegate: launch and quit, the default database (where it
// is, creating it, opening it exactly once, showing it), and the gate that
// holds synced changes back while the user is busy.

#include "App/Intents/WidgetCenterConfigurationsCoordinator.h"
#include "App/Notifications/UserNotificationCenterCoordinator.h"
#include "App/Perspectives/PerspectiveController.h"
#include "Platform/Error.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "TesselAppKit/TAController.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class BKDraggingInfo;
class BKTreeNodeInsertionLocation;

class TDOEditingContext;
class VLMContext;
class VLMTask;

namespace velloc {

class Document;

// Watches the open default document (newer code observes this instead of notifications).
class ObservableController : public QObject {
    Q_OBJECT
public:
    static ObservableController* shared();
    Document* defaultDocumentIfOpen() const;
    void setDefaultDocumentIfOpen(Document* document);
signals:
    void defaultDocumentIfOpenChanged();

private:
    QPointer<QObject> document_;
};

// What the delegate talks to at launch and quit. By default the shared ones,
// which are the ones the composition root made.
struct ControllerCollaborators {
    UserNotificationCenterCoordinator* notifications = UserNotificationCenterCoordinator::sharedCoordinator();
    WidgetCenterConfigurationsCoordinator* widgets = WidgetCenterConfigurationsCoordinator::sharedCoordinator();
    PerspectiveController* perspectives = PerspectiveController::sharedPerspectiveController();
};

class Controller : public TUIController, public VLControllerStatusObserver {
    Q_OBJECT
public:
    explicit Controller(ControllerCollaborators collaborators = {});
    ~Controller() override;
    static Controller* sharedIfExists();

    // ---- launch ----
    void didInitialize() override;
    void applicationWillFinishLaunching(const platform::Notification& notification) override;
    void applicationDidFinishLaunching(const platform::Notification& notification) override;
    void applicationDidFinishRestoringWindows();
    void performDidFinishLaunchingOperations();
    bool startValidationWasInitiated() const { return startValidationWasInitiated_; }
    // How long launching waits for window restoration before going on (seconds).
    static void setPostLaunchFallbackDelay(double seconds);
    // Another launch: the default database's window (through the untitled
    // file), or the welcome window while there is no database.
    bool applicationShouldHandleReopen(platform::Application* application, bool hasVisibleWindows) override;
    bool applicationOpenURLs(platform::Application* application, const QList<QUrl>& urls) override;
    bool applicationShouldTerminateAfterLastWindowClosed(platform::Application* application) override;
    std::optional<bool> applicationOpenUntitledFile(platform::Application* application) override;

    // ---- quit ----
    void controllerRequestsTerminate(TAController* controller) override;
    void applicationWillTerminate(const platform::Notification& notification) override;

    platform::Error applicationWillPresentError(platform::Application* application, const platform::Error& error) override;

    platform::Error lastSynchronizationError() const { return lastSynchronizationError_; }
    void setLastSynchronizationError(const platform::Error& error) { lastSynchronizationError_ = error; }

    // ---- the default database ----
    // The support folder; a failure to make it is presented once.
    static QString applicationSupportFolder();
    static QUrl defaultDocumentURL(platform::Error* outError = nullptr);
    static bool defaultDocumentExists(platform::Error* outError = nullptr);
    static QUrl previousVersionDefaultDocumentURL(platform::Error* outError = nullptr);
    static bool previousVersionDefaultDocumentExists(platform::Error* outError = nullptr);

    // Opens the default database once: callers that ask while it is being
    // opened or replaced get the user-cancelled error (show nothing).
    static Document* defaultDocument(platform::Error* outError = nullptr);
    static Document* defaultDocumentIfOpen();
    static Document* showDefaultDocumentRebuildingCache(bool rebuildCache, bool resetWindowPosition = false);
    static void openDefaultDocumentAsIfLaunching();
    static void openDefaultDocumentAsIfLaunchingResetWindowPosition(bool reset);
    static bool saveAndCloseDefaultDocumentIfOpen(platform::Error* outError = nullptr);
    // Opens any database without showing it; an empty path is the default database.
    static void openDocumentFromPath(const QString& path, std::function<void(Document*, const platform::Error&)> completionHandler);
    // Seconds since some fixed point; tests step it.
    static void setClock(std::function<double()> clock);
    // Forgets the last presented opening error, lock failure and saved windows (tests).
    static void resetOpeningStateForTesting();

    // What follows the default document's announcements (DefaultDocumentOpeningNotification,
    // DefaultDocumentClosingNotification).
    void didOpenDefaultDocument(Document* document);
    void willCloseDefaultDocument(Document* document);
    void handleDefaultDocumentOpenWithDocument(Document* document);

    // ---- integration of synced changes ----
    static bool canIntegrateChangesToDocument(Document* document);
    static void scheduleForDocument(Document* document, std::function<void()> integrationAvailableHandler);
    static void performDelayedIntegrationImmediatelyIfNecessaryForDocument(Document* document);

    // ---- the operation a drop performs ----
    // One operation (BKDragOperation bits) out of `allowedOperations`: Link for a
    // drop on a row when Link is allowed; Move when moving is allowed and the
    // drag has a source that `isSameDatabase` says is of this database; else
    // the first of Copy, Move, Link that is allowed; none (0) when only Generic is.
    static unsigned draggingOperationToPerform(const BKDraggingInfo* info, unsigned allowedOperations,
                                               const BKTreeNodeInsertionLocation& location,
                                               const std::function<bool(const BKDraggingInfo*)>& isSameDatabase);
    // ---- end of the operation a drop performs ----

    // ---- the Forecast tag and interface sounds ----
    // The database's Forecast tag; none when `editingContext` is not a
    // database's context or the database has none.
    static VLMContext* blessedTagForEditingContext(TDOEditingContext* editingContext);
    // "Apply Forecast Tag" (none selected, no Forecast tag, or some action
    // lacks it) or "Remove Forecast Tag" (every action has it).
    static QString toggleBlessedTagMenuItemTitleForTasks(const std::vector<VLMTask*>& tasks);
    // Adds the Forecast tag to the actions that lack it, or removes it from
    // all when every one has it; inside whatever undo group is open.
    static void toggleBlessedTagOnTasks(const std::vector<VLMTask*>& tasks);
    // True when some action lacks the tag (false for none).
    static bool shouldAddTag(VLMContext* tag, const std::vector<VLMTask*>& tasks);
    // Decides once whether to add or remove, then changes each action that
    // needs it, one tag link at a time.
    static void toggleTag(VLMContext* tag, const std::vector<VLMTask*>& tasks);
    // Whether the desktop plays event sounds (see Controller.cpp for the rule).
    static bool uiAudioEnabled();
    // Plays the sound the string preference `key` names (a freedesktop sound
    // theme name, or a sound file's absolute path), when event sounds are on
    // and the sound exists; otherwise nothing.
    static void playUISoundFromPreferenceKey(const QString& key);
    // Tests: replace how the desktop's setting is read (none: the real reader),
    // and see what would be played (none: really play).
    static void setUIAudioEnabledReaderForTesting(std::function<std::optional<bool>()> reader);
    static void setUISoundPlayerForTesting(std::function<void(const QString& filePath)> player);
    // The sound file of a theme sound name, searched in the freedesktop sound
    // theme folders (the desktop's theme, then "freedesktop"); empty when none.
    static QString soundFileForName(const QString& name);
    // ---- end of the Forecast tag and interface sounds ----

private:
    static Document* nonreentrantDefaultDocument(platform::Error* outError);
    void clearStateForRemovedDefaultDocument();
    bool confirmQuitWithUnsavedChanges();

    ControllerCollaborators collaborators_;
    bool hasReceivedApplicationDidFinishRestoringWindows_ = false;
    bool startValidationWasInitiated_ = false;
    platform::Error lastSynchronizationError_;
    platform::ObservationToken restoringWindowsObservation_;
    std::vector<platform::ObservationToken> defaultDocumentObservations_;
    platform::DelayedPerform postLaunchFallback_;
};

inline const QString SyncAutomaticallyOnLaunchPreferenceKey = QStringLiteral("SyncAutomaticallyOnLaunch");
inline const QString SyncAutomaticallyOnQuitPreferenceKey = QStringLiteral("SyncAutomaticallyOnQuit");
inline const QString LastWindowPositionPreferenceKey = QStringLiteral("LastWindowPosition");

} // namespace velloc
