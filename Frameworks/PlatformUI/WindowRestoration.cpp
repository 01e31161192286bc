/*
 * Saves the restorable windows to a property list and brings them back from it. install hooks the
 * object into the application: state changes start a short timer, termination saves at once, and
 * the application's restorer runs restore. save writes what encodedWindows gathers from the
 * windows and their controllers. restore hands each saved entry to its document or to a registered
 * restorer, and a shared counter holds back the tab groups and the done callback until all have
 * answered. An unreadable file is moved aside; if that fails, damagedFileKept_ blocks later saves.
 */
#include "PlatformUI/WindowRestoration.h"

#include "Platform/PropertyList.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/UITr.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <memory>

Q_LOGGING_CATEGORY(lcRestoration, "velloc.platform.restoration")

namespace platform {

namespace {

// Keys of one window's entry. encodedWindows writes them and restore reads them back, so renaming
// one leaves that value unread in files already on disk.
const QString identifierKey = QStringLiteral("identifier");
const QString frameKey = QStringLiteral("frame");
const QString stateKey = QStringLiteral("state");
const QString documentKey = QStringLiteral("documentURL");
const QString tabGroupKey = QStringLiteral("tabGroup");
const QString selectedKey = QStringLiteral("selectedTab");

// Reads x, y, width, height: [10, 20, 800, 600] is an 800 by 600 rect at (10, 20). A list of
// another length gives an empty rect, which restore takes as no frame to set.
QRect rectFrom(const QVariant& v)
{
    const QVariantList l = v.toList();
    if (l.size() != 4)
        return {};
    return QRect(l.at(0).toInt(), l.at(1).toInt(), l.at(2).toInt(), l.at(3).toInt());
}

} // namespace

WindowRestoration::WindowRestoration(const QString& filePath, QObject* parent) : QObject(parent), filePath_(filePath)
{
    // Starting a running timer restarts it, so a burst of changes ends in one write: calls to
    // saveSoon at 0, 300 and 600 ms save once, at 1100 ms.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(500);
    connect(&saveTimer_, &QTimer::timeout, this, [this] {
        Error error;
        if (!save(&error))
            qCWarning(lcRestoration, "Saving window state failed: %s", qPrintable(error.debugDescription()));
    });
}

WindowRestoration::~WindowRestoration() = default;

QString WindowRestoration::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Saved Window State.plist");
}

// Register before restore runs: an entry with neither a document URL nor a restorer for its
// identifier is dropped without a log line.
void WindowRestoration::registerRestorer(const QString& identifier, Restorer restorer) { restorers_.insert(identifier, std::move(restorer)); }

void WindowRestoration::install()
{
    Application* app = Application::shared();
    app->setWindowRestorer([this](std::function<void()> done) { restore(std::move(done)); });
    // Changes made less than half a second before quitting would be lost with the timer, so the
    // state is written here directly.
    app->addWillTerminateHook([this] {
        saveTimer_.stop();
        save();
    });
    Window::setRestorableStateInvalidationHandler([this](Window*) { saveSoon(); });
}

QVariantList WindowRestoration::encodedWindows() const
{
    QVariantList entries;
    QHash<const Window*, int> groupOfWindow;
    int nextGroup = 0;
    for (Window* window : Application::shared()->orderedWindows(true)) {
        WindowController* controller = window->windowController();
        // A tab behind the selected one may not be visible, so belonging to a group of two or more
        // also counts as shown.
        const bool shown = window->isVisible() || window->tabbedWindows().size() > 1;
        if (!controller || !window->isRestorable() || !shown)
            continue;
        QVariantMap entry;
        entry.insert(identifierKey, window->restorationIdentifier());
        const QRect f = window->frame();
        entry.insert(frameKey, QVariantList{f.x(), f.y(), f.width(), f.height()});
        RestorationCoder coder;
        controller->encodeRestorableState(coder);
        Error error;
        std::optional<QVariant> state = PropertyList::normalized(coder.values(), &error);
        // The whole window is skipped, not just its state, and the other windows are still saved.
        if (!state) {
            qCWarning(lcRestoration, "A window's state holds values that cannot be saved; it is left out.");
            continue;
        }
        entry.insert(stateKey, *state);
        // A document with no file yet gets no URL, so its window can only come back through a
        // restorer for its identifier.
        if (Document* document = controller->document(); document && !document->fileURL().isEmpty())
            entry.insert(documentKey, document->fileURL().toString());
        const QList<Window*> tabs = window->tabbedWindows();
        if (tabs.size() > 1) {
            // The first saved tab of a group takes a new number and later tabs find it through
            // their siblings. With tabs A and B, then C and D, A gets 0, B finds A's 0, C gets 1
            // and D finds 1.
            int group = -1;
            for (Window* tab : tabs)
                if (groupOfWindow.contains(tab))
                    group = groupOfWindow.value(tab);
            if (group < 0)
                group = nextGroup++;
            groupOfWindow.insert(window, group);
            entry.insert(tabGroupKey, group);
            entry.insert(selectedKey, window->selectedTabWindow() == window);
        }
        entries.append(entry);
    }
    return entries;
}

bool WindowRestoration::save(Error* outError)
{
    // Writing now would replace the damaged file that was to be kept for the user.
    if (damagedFileKept_)
        return setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                              UITr::tr("Window state isn’t saved: the damaged saved state couldn’t be moved aside."))
                                      .withUserInfoValue(FilePathErrorKey, filePath_));
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    return PropertyList::writeFile(filePath_, QVariantMap{{QStringLiteral("windows"), encodedWindows()}},
                                   PropertyListFormat::XML, outError);
}

void WindowRestoration::saveSoon() { saveTimer_.start(); }

void WindowRestoration::discardSavedState() { QFile::remove(filePath_); }

QVariantList WindowRestoration::readSavedWindows()
{
    Error error;
    std::optional<QVariant> root = PropertyList::readFile(filePath_, nullptr, &error);
    // No file is the ordinary case before the first save, so it is neither logged nor moved aside.
    if (!root && error.is(CocoaErrorDomain, FileReadNoSuchFileError))
        return QVariantList();
    const QVariant windows = root ? root->toMap().value(QStringLiteral("windows")) : QVariant();
    if (root && root->metaType().id() == QMetaType::QVariantMap && windows.metaType().id() == QMetaType::QVariantList)
        return windows.toList();
    // The file parsed but has the wrong shape, so error holds no reason yet; after a failed read
    // it already does.
    if (root)
        error = Error(CocoaErrorDomain, PropertyListReadCorruptError,
                      {{LocalizedFailureReasonErrorKey, UITr::tr("The saved state has no list of windows.")}});
    // Kept for the user, and out of the way so the next launch does not meet it again.
    Error moveError;
    if (const auto aside = PropertyList::moveFileAside(filePath_, &moveError)) {
        qCWarning(lcRestoration, "Saved window state is unreadable (%s); it was moved to %s.",
                  qPrintable(error.localizedFailureReason()), qPrintable(*aside));
    } else {
        damagedFileKept_ = true;
        qCWarning(lcRestoration, "Saved window state is unreadable (%s) and couldn’t be moved aside (%s); window state won’t be saved.",
                  qPrintable(error.localizedFailureReason()), qPrintable(moveError.localizedFailureReason()));
    }
    return {};
}

void WindowRestoration::restore(std::function<void()> done)
{
    const QVariantList entries = readSavedWindows();

    struct Pending {
        int remaining = 0;
        std::function<void()> done;
        QHash<int, QList<std::pair<QPointer<Window>, bool>>> groups; // group → windows (selected?)
    };
    auto pending = std::make_shared<Pending>();
    // One more than the entries, dropped by the finishOne call after the loop. Two entries start
    // at 3; an empty list starts at 1 and still reaches done. Each completion must therefore run
    // exactly once: a missing call means done never runs, an extra one runs it too early.
    pending->remaining = int(entries.size()) + 1;
    auto finishOne = [pending] {
        if (--pending->remaining > 0)
            return;
        // Tab groups come back together, with the tab that was selected.
        for (auto it = pending->groups.cbegin(); it != pending->groups.cend(); ++it) {
            QList<Window*> windows;
            Window* selected = nullptr;
            // A window may have been destroyed while others were still opening; its pointer is
            // then null and the group is built from the rest.
            for (const auto& [w, isSelected] : it.value())
                if (w) {
                    windows.append(w);
                    if (isSelected)
                        selected = w;
                }
            // Each window is added after the one before it: the second joins the first, the third
            // joins the second. A single window is left untabbed.
            for (int i = 1; i < windows.size(); ++i)
                windows.at(i - 1)->addTabbedWindow(windows.at(i), WindowOrderingMode::Above);
            if (selected && windows.size() > 1)
                selected->selectTab(selected);
        }
        pending->done();
    };
    pending->done = std::move(done);

    // Back to front, so the front window ends in front.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QVariantMap entry = it->toMap();
        const QString identifier = entry.value(identifierKey).toString();
        const RestorationCoder coder(entry.value(stateKey).toMap());
        const QRect frame = rectFrom(entry.value(frameKey));
        const int group = entry.contains(tabGroupKey) ? entry.value(tabGroupKey).toInt() : -1;
        const bool selected = entry.value(selectedKey).toBool();
        Completion completion = [pending, frame, coder, group, selected, finishOne](Window* window, const Error& error) {
            if (window) {
                // The entry's frame is set first, so a frame in the controller's own state,
                // applied by restoreState, has the last word.
                if (frame.width() > 0 && frame.height() > 0)
                    window->setFrame(frame, false);
                if (WindowController* controller = window->windowController())
                    controller->restoreState(coder);
                if (group >= 0)
                    pending->groups[group].append({window, selected});
                window->orderFront();
            } else if (!error.isNull() && !error.isUserCancelled()) {
                qCInfo(lcRestoration, "A saved window was not restored: %s", qPrintable(error.debugDescription()));
            }
            finishOne();
        };
        // A document URL comes before a restorer. The document is opened first and then asked for
        // the window with this identifier; if it fails to open, the completion still runs so the
        // count goes down.
        const QUrl url(entry.value(documentKey).toString());
        if (!url.isEmpty()) {
            DocumentController::shared().openDocumentWithContentsOfURL(url, false, [identifier, coder, completion](Document* document, bool, const Error& error) {
                if (!document) {
                    completion(nullptr, error);
                    return;
                }
                document->restoreDocumentWindow(identifier, coder, completion);
            });
        } else if (restorers_.contains(identifier)) {
            restorers_.value(identifier)(identifier, coder, completion);
        } else {
            // Nobody can rebuild this window. Reporting it as cancelled keeps it out of the log
            // while still counting the entry as finished.
            completion(nullptr, Error::userCancelled());
        }
    }
    finishOne();
}

} // namespace platform
