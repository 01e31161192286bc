#pragma once
// The welcome window shown when there is no default database: the user sets
// one up there (a new one seeded with the default contents, or a copy of a
// previous version's database); then the window fades out and it announces
// that the database is there (the application opens it in a centred window).

#include "Platform/Error.h"
#include "PlatformUI/WindowController.h"

#include <QPointer>
#include <functional>
#include <optional>

#include "VellocUI/WelcomeView.h"

namespace velloc {

// Posted when set-up is done and the window has gone; the default database
// is there to open (object: the controller).
inline const QString FirstRunSetupDidCompleteNotification = QStringLiteral("FirstRunSetupDidCompleteNotification");

class FirstRunController : public platform::WindowController {
    Q_OBJECT
public:
    FirstRunController();
    ~FirstRunController() override;

    static FirstRunController* sharedFirstRunController();

    static bool shouldShowFirstRun();
    static bool isPerformingFirstRunSetup();
    static bool hasDefaultDocument();
    static void showFirstRunWindow();
    static void showDatabaseSetup();
    // How long the window takes to fade out (milliseconds).
    static void setFadeDuration(int ms);

    bool canImportPreviousVersionDatabase() const;
    bool importPreviousVersionDatabase(platform::Error* outError);
    bool createEmptyDatabase(platform::Error* outError);
    bool importTutorialItemsDuringCompletionPhase() const { return importTutorialItems_.value_or(true); }
    void setImportTutorialItemsDuringCompletionPhase(bool import) { importTutorialItems_ = import; }
    bool didCreateEmptyDatabase() const { return didCreateEmptyDatabase_; }
    bool windowIsShowing() const { return windowIsShowing_; }
    void completeFirstRunSetupWithCompletionHandler(std::function<void()> handler);

    void showWindow(QObject* sender) override;
    // Closes the window; the controller then goes away.
    void close();
    // Set-up is not something to close half done: only close() ends it.
    void windowShouldClose(platform::Window* window, std::function<void(bool)> reply) override;
    WelcomeView* welcomeView() const { return welcomeView_; }

protected:
    platform::Window* makeWindow() override;
    void windowDidLoad() override;

private:
    void performCompletionPhase();
    void runChoice(bool (FirstRunController::*choice)(platform::Error*));

    std::optional<bool> importTutorialItems_;
    bool didCreateEmptyDatabase_ = false;
    bool windowIsShowing_ = false;
    bool completing_ = false;
    bool closing_ = false;
    QPointer<WelcomeView> welcomeView_;
};

} // namespace velloc
