#pragma once
// The application object's own behaviour on top of the platform's: every
// error it presents is written to the log first, a database lock held by
// another program is answered by an alert whose keys cannot be pressed by
// accident, and the text of the last script log command is kept.

#include "Platform/Error.h"

#include <QString>
#include <functional>

class QWidget;

namespace velloc {

// An error as the log shows it: its whole property list, else its description.
QString errorLogText(const platform::Error& error);

class Application {
public:
    // The program's build number.
    static QString buildNumber();

    // Presents as a sheet on `window`. A missing error only beeps and logs.
    static void presentError(const platform::Error& error, QWidget* window, std::function<void(bool didRecover)> completion = {});
    // Every presented error is logged once, whichever way it was presented:
    // the delegate logs those that reach the platform application directly.
    static void logPresentedError(const platform::Error& error, QWidget* window);
    static bool isPresentingLoggedError();

    // Another program holds the database's lock: the user chooses one of the
    // error's recovery options; Return picks nothing, Escape picks "Cancel".
    static bool handleLockUnavailableError(const platform::Error& error);
    static QString localizedCannotCreateLockErrorReason();

    // A script's log command.
    static void handleLogEvent(const QString& text);
    static QString copyAndClearMostRecentLog();
};

} // namespace velloc
