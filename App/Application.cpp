/*
 * Presents errors and keeps a log of them, asks the user what to do about a locked database, and
 * holds the text of the latest log event. presentError writes its log entry first and then raises
 * a file-wide flag around the platform call; isPresentingLoggedError exposes that flag so the
 * entry is not written twice. The methods are static, so the flag and the kept text are shared by
 * the whole process.
 */
#include "App/Application.h"

#include "App/Tr.h"
#include "Platform/PropertyList.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "VellocModel/VLMTr.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcVellocApplication, "velloc.application")

namespace {
QString mostRecentLog;
// Set while presentError hands an error it has logged to the platform.
bool presentingLoggedError = false;
constexpr QChar EscapeKey(0x1b);
} // namespace

QString errorLogText(const Error& error)
{
    // A property list that cannot be written as XML gives an empty result, and the debug
    // description is logged instead.
    const auto xml = platform::PropertyList::write(error.toPropertyList(), platform::PropertyListFormat::XML);
    return xml ? QString::fromUtf8(*xml) : error.debugDescription();
}

QString Application::buildNumber() { return QCoreApplication::applicationVersion(); }

void Application::presentError(const Error& error, QWidget* window, std::function<void(bool)> completion)
{
    if (error.isNull()) {
        qCWarning(lcVellocApplication, "%s called with a nil error",
                  "-[Application presentError:modalForWindow:delegate:didPresentSelector:contextInfo:]");
        platform::Application::beep();
        if (completion)
            completion(false);
        return;
    }
    logPresentedError(error, window);
    // The delegate's look at the error must not log it a second time.
    const bool wasLogging = presentingLoggedError;
    presentingLoggedError = true;
    // An empty completion is replaced by a do-nothing one, so the platform gets something it can
    // call.
    platform::Application::shared()->presentError(error, window, completion ? std::move(completion) : [](bool) {});
    // Restored, not set to false: a nested call saves true and puts true back, so the outer call's
    // flag stays raised until the outer call returns.
    presentingLoggedError = wasLogging;
}

void Application::logPresentedError(const Error& error, QWidget* window)
{
    // A user's cancellation goes unlogged, though presentError still hands it to the platform.
    if (!error.isNull() && !error.isUserCancelled())
        qCWarning(lcVellocApplication).noquote() << QStringLiteral("Presenting application modal error for window %1: %2")
                                                  .arg(window ? window->windowTitle() : QString(), errorLogText(error));
}

bool Application::isPresentingLoggedError() { return presentingLoggedError; }

bool Application::handleLockUnavailableError(const Error& error)
{
    std::unique_ptr<platform::Alert> alert(platform::Alert::alertWithError(error));
    for (platform::AlertButton* button : alert->buttons()) {
        button->setKeyEquivalent(QString());
        button->setKeyEquivalentModifierMask(0);
        button->setDefault(false);
        button->setAutoDefault(false);
        // The lock error's recovery options are the model's (VLMLockFile).
        if (button->title() == VLMTr::tr("Cancel"))
            button->setKeyEquivalent(QString(EscapeKey));
    }
    // Turns the modal result into a zero-based option number: AlertFirstButtonReturn + 1, the
    // second button, becomes 1.
    const int index = alert->runModal() - platform::AlertFirstButtonReturn;
    const platform::RecoveryAttempter attempter = error.recoveryAttempter();
    // Without an attempter nothing can be recovered, whichever button was pressed.
    return attempter ? attempter(error, index) : false;
}

QString Application::localizedCannotCreateLockErrorReason()
{
    return Tr::tr("Another application had the Velloc document locked.");
}

void Application::handleLogEvent(const QString& text)
{
    mostRecentLog = text;
    qCInfo(lcVellocApplication).noquote() << text;
}

QString Application::copyAndClearMostRecentLog()
{
    return mostRecentLog;
}

} // namespace velloc
