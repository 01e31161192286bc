/*
 * Shows the welcome window while there is no default database and turns the user's choice into
 * one. A single shared controller is made on demand and deletes itself once closed. Both buttons
 * of the view lead through runChoice, which moves a stray plain file aside and then copies the
 * previous version's database or creates an empty one. A failure leaves the window up for another
 * try; a success fades it out, closes it and posts the completion notification.
 */
#include "App/FirstRunController.h"

#include "App/Application.h"
#include "App/DefaultDatabase.h"
#include "App/SeedDatabase.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "VellocUI/WelcomeView.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPropertyAnimation>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcFirstRun, "velloc.firstrun")

namespace {
// Guarded, so it turns null by itself if the controller is destroyed.
QPointer<FirstRunController> shared;
// In milliseconds; zero or less skips the fade.
int fadeDuration = 250;

// Copies a package without following links out of it; fails when the target exists.
bool copyPackage(const QString& from, const QString& to, Error* outError)
{
    // exists() follows links and says no for a dangling one, so a link at the target is tested for
    // separately.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileWriteFileExistsError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("A database already exists at “%1”.").arg(to)},
                                                   {platform::FilePathErrorKey, to}}));
    // Copy beside the target, then move into place: a half copy is never the database.
    const QString partial = to + QStringLiteral(".partial");
    // QFile::copy does not overwrite, so what an interrupted earlier copy left behind would make
    // this one fail.
    QDir(partial).removeRecursively();
    // Every failure from here on removes the partial folder before it is reported.
    auto fail = [&](const QString& what) {
        QDir(partial).removeRecursively();
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileWriteUnknownError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("The previous version’s database could not be copied.")},
                                                   {platform::LocalizedFailureReasonErrorKey, what},
                                                   {platform::FilePathErrorKey, to}}));
    };
    if (!QDir().mkpath(partial))
        return fail(Tr::tr("“%1” could not be made.").arg(partial));
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info(source);
        // Keeps the layout of the package: for "/a/db/x/y" copied from "/a/db" the target is "x/y"
        // inside the partial folder.
        const QString target = partial + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (info.isSymLink())
            continue;
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return fail(Tr::tr("“%1” could not be copied.").arg(source));
    }
    // Both names lie in the same folder, so this is a plain rename and the database appears under
    // its real name only when complete.
    if (!QDir().rename(partial, to))
        return fail(Tr::tr("The copy could not be moved into place."));
    return true;
}
} // namespace

FirstRunController::FirstRunController() = default;
FirstRunController::~FirstRunController()
{
    // Deletion comes some time after close(), and a new controller may have become the shared one
    // by then; that one must not be cleared.
    if (shared == this)
        shared = nullptr;
}

FirstRunController* FirstRunController::sharedFirstRunController() { return shared; }
void FirstRunController::setFadeDuration(int ms) { fadeDuration = ms; }

bool FirstRunController::hasDefaultDocument() { return DefaultDatabase::defaultDocumentExists(); }

bool FirstRunController::shouldShowFirstRun()
{
    const bool showing = shared && shared->windowIsShowing_;
    return !showing && !DefaultDatabase::defaultDocumentExists();
}

// Turns false as soon as completion begins, before the fade has ended.
bool FirstRunController::isPerformingFirstRunSetup() { return shared && shared->windowIsShowing_; }

void FirstRunController::showFirstRunWindow()
{
    if (!shared)
        shared = new FirstRunController;
    shared->showWindow(nullptr);
}

void FirstRunController::showDatabaseSetup()
{
    showFirstRunWindow();
    if (shared && shared->welcomeView_)
        shared->welcomeView_->createDatabaseButton()->setFocus();
}

platform::Window* FirstRunController::makeWindow()
{
    auto* window = new platform::Window;
    window->setTitle(Tr::tr("Welcome to Velloc"));
    window->setObjectName(QStringLiteral("FirstRunWindow"));
    auto* view = new WelcomeView([] {});
    view->setCanImportPreviousVersion(canImportPreviousVersionDatabase());
    // With the controller as context, the connection ends when the controller is destroyed, so the
    // captured pointer is not used after that.
    connect(view, &WelcomeView::createDatabaseRequested, this, [this] { runChoice(&FirstRunController::createEmptyDatabase); });
    connect(view, &WelcomeView::importPreviousVersionRequested, this,
            [this] { runChoice(&FirstRunController::importPreviousVersionDatabase); });
    welcomeView_ = view;
    window->setContentView(view);
    window->resize(800, 600);
    window->setFixedSize(800, 600);
    return window;
}

void FirstRunController::windowDidLoad()
{
    WindowController::windowDidLoad();
    // Set-up is not something to close or put away half done.
    platform::Window* w = window();
    // CustomizeWindowHint switches off Qt's default title bar buttons; without it, removing the
    // single hints may have no effect.
    w->setWindowFlags((w->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                      & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

void FirstRunController::showWindow(QObject* sender)
{
    WindowController::showWindow(sender);
    // Comes after the base class call, which may be what loads the window.
    if (isWindowLoaded())
        window()->center();
    windowIsShowing_ = true;
}

// closing_ has to be set first, because windowShouldClose answers with it. The shared pointer is
// cleared at once, so the next request makes a new controller, while deleteLater keeps this one
// alive until control is back in the event loop. The completion code depends on that: it goes on
// using the controller after this call.
void FirstRunController::close()
{
    closing_ = true;
    WindowController::close();
    windowIsShowing_ = false;
    if (shared == this)
        shared = nullptr;
    deleteLater();
}

// Refuses each attempt to close the window that does not come through close().
void FirstRunController::windowShouldClose(platform::Window*, std::function<void(bool)> reply) { reply(closing_); }

bool FirstRunController::canImportPreviousVersionDatabase() const { return DefaultDatabase::previousVersionDefaultDocumentExists(); }

bool FirstRunController::importPreviousVersionDatabase(Error* outError)
{
    const QUrl previous = DefaultDatabase::previousVersionDefaultDocumentURL();
    if (previous.isEmpty())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("No database of a previous version was found.")}}));
    Error folderError;
    // Called for its error alone: without the support folder the copy would have nowhere to go.
    DefaultDatabase::applicationSupportFolder(&folderError);
    if (!folderError.isNull())
        return platform::setError(outError, folderError);
    return copyPackage(previous.toLocalFile(), DefaultDatabase::defaultDocumentURL().toLocalFile(), outError);
}

bool FirstRunController::createEmptyDatabase(Error* outError)
{
    if (!SeedDatabase::createDefaultDatabase(outError))
        return false;
    didCreateEmptyDatabase_ = true;
    return true;
}

// Runs either choice with the same busy display and error handling. Requests that arrive once
// completion has begun, for example during the fade, are ignored.
void FirstRunController::runChoice(bool (FirstRunController::*choice)(Error*))
{
    if (completing_)
        return;
    if (welcomeView_)
        welcomeView_->setBusy(true);
    Error error;
    // A plain file that arrived at the database's path since launch goes aside
    // here too, so that neither choice fails on it.
    const bool ok = DefaultDatabase::clearPlainFileFromDefaultPath(&error) && (this->*choice)(&error);
    if (welcomeView_)
        welcomeView_->setBusy(false);
    if (!ok) {
        // The window stays: the user may try again or choose otherwise.
        if (welcomeView_)
            welcomeView_->setStatusText(error.localizedDescription());
        Application::presentError(error, window());
        return;
    }
    // The tutorial items come with the tutorial import; until then none are asked for.
    if (!importTutorialItems_)
        setImportTutorialItemsDuringCompletionPhase(false);
    completeFirstRunSetupWithCompletionHandler({});
}

// Marks the set-up as finished before the fade starts. Without a loaded window or a fade time,
// everything including the handler runs before this returns; otherwise it follows when the
// animation ends.
void FirstRunController::completeFirstRunSetupWithCompletionHandler(std::function<void()> handler)
{
    windowIsShowing_ = false;
    completing_ = true;
    QPointer<FirstRunController> self(this);
    auto finish = [self, handler] {
        // The controller may be gone by the time the animation ends; then neither the notification
        // nor the handler follows.
        if (!self)
            return;
        if (self->isWindowLoaded())
            self->window()->setWindowOpacity(1.0);
        // The window is closed before the notification goes out, and the handler runs last, when
        // the observers have been told.
        self->close();
        self->performCompletionPhase();
        if (handler)
            handler();
    };
    if (!isWindowLoaded() || fadeDuration <= 0) {
        finish();
        return;
    }
    auto* fade = new QPropertyAnimation(window(), "windowOpacity", this);
    fade->setDuration(fadeDuration);
    // Starts from the present opacity, so a window that is already translucent does not jump to
    // opaque first.
    fade->setStartValue(window()->windowOpacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, finish);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// A missing database is reported to the user, but the notification is posted all the same, so
// observers cannot take it as proof that the file exists.
void FirstRunController::performCompletionPhase()
{
    const QUrl url = DefaultDatabase::defaultDocumentURL();
    if (!QFileInfo::exists(url.toLocalFile()))
        platform::Application::shared()->presentError(
            Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                  {{platform::LocalizedDescriptionKey, Tr::tr("The database “%1” does not exist.").arg(url.fileName())},
                   {platform::FilePathErrorKey, url.toLocalFile()}}));
    // The application opens the new database in a centred window.
    platform::NotificationCenter::defaultCenter().postNotification(FirstRunSetupDidCompleteNotification, this);
    if (importTutorialItemsDuringCompletionPhase())
        qCInfo(lcFirstRun, "Tutorial items were asked for; the tutorial import is not available yet.");
}

} // namespace velloc
