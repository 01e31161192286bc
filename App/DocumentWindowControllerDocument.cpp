// The document window controller's document: setting and clearing it, the
// kind of database shown, the lookup of open windows, the title, the window
// delegate's hooks, editing, the open sequence's archive offer and the
// printing settings.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"

#include "App/ContentTableView/VLIOutlineView.h"
#include "App/Document.h"
#include "App/DocumentController.h"
#include "App/Tr.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMSmartGroup.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QPageSize>

namespace velloc {

// Each change of document goes through setDocument, which takes down what hung on the old one,
// lets the base class store the new one, and then works out the kind, toolbar, undo observation,
// title and database again from document(). The kind is cached in documentType_, steers the title,
// and is worked out again when the default database changes. Title requests are gathered into one
// update on the next run loop turn, and a direct synchronisation voids a queued one. The window
// delegate hooks report view state changes and end edits in a database's other windows. The
// archive date and the page layout live in preferences and are checked when read back.
Q_LOGGING_CATEGORY(lcDocumentWindow, "velloc.documentwindow")

namespace {

// Archive and backup are decided by the file type alone; only the ordinary type goes on to ask the
// database whether it is the default one. A document of that type that is not a Document counts as
// Foreign, and an unrecognised type falls through to Default.
DocumentWindowDocumentType documentTypeFor(platform::Document* document)
{
    if (!document)
        return DocumentWindowDocumentType::None;
    const QString type = document->fileType();
    if (type == VLMArchiveDocumentType)
        return DocumentWindowDocumentType::Archive;
    if (type == VLMBackupDocumentType)
        return DocumentWindowDocumentType::Backup;
    if (type == VLMDocumentType) {
        auto* database = qobject_cast<Document*>(document);
        return database && database->isDefaultDocument() ? DocumentWindowDocumentType::Default : DocumentWindowDocumentType::Foreign;
    }
    return DocumentWindowDocumentType::Default;
}

DocumentWindowController::ArchiveSheetRunner& archiveSheetRunner()
{
    // Built on first use and shared by all window controllers. It stays empty until
    // setArchiveSheetRunner fills it, and while it is empty no archive is offered.
    static DocumentWindowController::ArchiveSheetRunner runner;
    return runner;
}

// The reference date older versions counted the offer's time from.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

// ---- open windows ----

DocumentWindowController* DocumentWindowController::frontWindowController()
{
    // The first match in window order wins. The cast also yields null for a window without a
    // delegate or with another kind of delegate, so such windows are passed over.
    for (platform::Window* window : platform::Application::shared()->orderedWindows())
        if (auto* controller = dynamic_cast<DocumentWindowController*>(window->delegate()))
            return controller;
    return nullptr;
}

DocumentWindowController* DocumentWindowController::frontWindowControllerForDefaultDocument()
{
    // A foreign database, an archive or an empty window in front does not end the search; the walk
    // goes on to the first window whose document is the default database.
    for (platform::Window* window : platform::Application::shared()->orderedWindows())
        if (auto* controller = dynamic_cast<DocumentWindowController*>(window->delegate()))
            if (auto* document = qobject_cast<Document*>(controller->document()); document && document->isDefaultDocument())
                return controller;
    return nullptr;
}

QList<DocumentWindowController*> DocumentWindowController::openWindowControllers()
{
    QList<DocumentWindowController*> controllers;
    auto* documents = DocumentController::sharedDocumentController();
    if (!documents)
        return controllers;
    // Goes by the documents, not by the application's window list, so windows without a document
    // are not in the result. Controllers whose window is not loaded yet are left out.
    for (platform::Document* each : documents->documents())
        if (auto* document = qobject_cast<Document*>(each))
            for (DocumentWindowController* controller : document->documentWindowControllers())
                if (controller->isWindowLoaded())
                    controllers.append(controller);
    return controllers;
}

// ---- the document ----

void DocumentWindowController::setDocument(platform::Document* document)
{
    platform::Document* previous = this->document();
    if (document == previous)
        return;
    if (!document && previous) {
        // Cleared: what hangs on the document goes, once (a second clearing finds nothing set).
        clearingDocument_ = true;
        // Taken down before the base class lets go of the document, so the snapshots this window
        // registered can still be removed from its undo manager. When one document directly
        // replaces another this branch is skipped, and startObservingUndoManager drops the old
        // observation itself.
        stopObservingUndoManager();
        stopObservingKeyPathsAffectingRestorableState();
        clearDocumentState();
    }
    // The base call has to precede the updates below: updateDocumentType and documentDidChange
    // read the new document through document(), not from the parameter.
    DocumentWindowControllerBase::setDocument(document);
    updateDocumentType();
    toolbarDocumentDidChange();
    documentDidChange(previous);
    // Reset only here, so while a document is being cleared the flag also covers the base call and
    // the updates after it.
    clearingDocument_ = false;
}

void DocumentWindowController::updateDocumentType()
{
    const DocumentWindowDocumentType type = documentTypeFor(document());
    // An unchanged kind stops here, so observers hear nothing and no title update is queued. The
    // same test makes it cheap to call this on each default database notification.
    if (type == documentType_)
        return;
    willChangeValueForKey(DocumentWindowControllerDocumentTypeBinding);
    documentType_ = type;
    didChangeValueForKey(DocumentWindowControllerDocumentTypeBinding);
    // The title names the database only when the kind is not Default, so a change of kind can
    // change the title even though the document's name stays the same.
    needsWindowTitleUpdate();
}

void DocumentWindowController::observeDefaultDocumentChanges()
{
    // A document becomes the default database (or stops being it) after its windows are made.
    defaultDocumentObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        DefaultDocumentChangedNotification, nullptr, [this](const platform::Notification&) {
            // The notification is not tied to this window's document, so the kind is worked out
            // afresh instead of assumed. The toolbar is told even when the kind turns out
            // unchanged.
            updateDocumentType();
            toolbarDocumentDidChange();
        });
}

void DocumentWindowController::documentDidChange(platform::Document*)
{
    platform::Document* document = this->document();
    if (document)
        startObservingUndoManager(document);
    // Synchronised at once instead of queued, which also voids the update that updateDocumentType
    // may have queued just before.
    synchronizeWindowTitleWithDocumentName();
    // A document that does not implement DocumentWindowDatabase leaves the window with neither
    // context nor store, exactly as having no document does.
    auto* database = dynamic_cast<DocumentWindowDatabase*>(document);
    setDatabase(database ? database->editingContext() : nullptr, database ? database->dataStore() : nullptr);
    // Content and tabbing need a loaded window. The tabbing identifier joins the class name and
    // the document's address in hexadecimal, for example "..._<Document:5581a0>", so two documents
    // open at once cannot share one.
    if (isWindowLoaded()) {
        updateContent();
        // Windows of one document group into tabs; those of different documents never do.
        window()->setTabbingIdentifier(document ? QStringLiteral("%1_<Document:%2>")
                                                      .arg(QLatin1String(metaObject()->className()))
                                                      .arg(quintptr(document), 0, 16)
                                                : QString());
    }
}

void DocumentWindowController::clearDocumentState()
{
    // The bindings go first, as a live one could write a focus back while the fields below are
    // being emptied. The focus is stored directly and not through applyFocus, so no partial edits
    // are pushed and no new binding is made.
    dropFocusBindings();
    storeFocusedObjects({}, true);
    setFocusedObjectsDisplayNames({});
    // Made on demand from the editing context, so it must not outlive that context's document; the
    // next request builds a new one.
    activeProjectsAndFoldersSmartGroup_.reset();
}

// ---- the title ----

QString DocumentWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const
{
    QString title;
    const QString tabTitle = document() ? perspectiveNameForIdentifier(activePerspectiveIdentifier_) : QString();
    // With the perspective Projects, the default database gives "Projects" and a foreign one
    // called Home gives "Home: Projects". A focus on Work and Garden then adds " (Focus: Work and
    // Garden)" in an English locale. Both values go into one arg call, so a "%2" inside a
    // database's name is not taken for a placeholder.
    if (tabTitle.isEmpty())
        title = displayName;
    else if (documentType_ != DocumentWindowDocumentType::Default)
        title = Tr::tr("%1: %2", "window title: the database's name and the perspective's").arg(displayName, tabTitle);
    else
        title = tabTitle;
    if (!focusedObjectsDisplayNames_.isEmpty())
        title = Tr::tr("%1 (Focus: %2)", "window title: the perspective and what the window is focused on")
                    .arg(title, QLocale().createSeparatedList(focusedObjectsDisplayNames_));
    return title;
}

void DocumentWindowController::needsWindowTitleUpdate()
{
    // However many requests arrive in one turn, one queued update serves them all, and it reads
    // the title's parts only when it runs.
    if (windowTitleUpdateQueued_)
        return;
    windowTitleUpdateQueued_ = true;
    // A direct synchronisation in between makes this one void.
    titleUpdateGeneration_ = std::make_shared<bool>(true);
    // The block holds the token weakly and the controller is its only owner. Queue, synchronise
    // directly, queue again: the first block finds its token gone and does nothing, while the
    // second finds its own and updates the title.
    std::weak_ptr<bool> generation = titleUpdateGeneration_;
    platform::RunLoop::performOnNextTurn([this, generation] {
        if (generation.lock())
            performDelayedWindowTitleUpdate();
    }, this);
}

void DocumentWindowController::performDelayedWindowTitleUpdate()
{
    // Cleared before the title is built, so a request made during that work queues a fresh update
    // instead of being swallowed.
    windowTitleUpdateQueued_ = false;
    titleUpdateGeneration_.reset();
    DocumentWindowControllerBase::synchronizeWindowTitleWithDocumentName();
}

void DocumentWindowController::synchronizeWindowTitleWithDocumentName()
{
    // The flag has to go together with the token: the voided block never reaches
    // performDelayedWindowTitleUpdate, so a flag left set would block later title requests.
    windowTitleUpdateQueued_ = false;
    titleUpdateGeneration_.reset();
    DocumentWindowControllerBase::synchronizeWindowTitleWithDocumentName();
}

// ---- editing ----

void DocumentWindowController::pushPartialEditsForSaving()
{
    // The content's outline, when the edit is in it (the sidebar and the
    // inspector have no editors yet).
    if (ContentViewController* content = centerContentViewController())
        content->pushPartialEditsForSaving();
    // The sidebar is asked only when the keyboard focus lies inside its view. The tests run from
    // cheap to dependent: the window and the tab's view are touched only once both are known to be
    // loaded.
    SidebarTab* tab = sidebar_ ? sidebar_->activeTab() : nullptr;
    if (SidebarTabViewController* sidebar = tab ? tab->viewController() : nullptr; sidebar && isWindowLoaded()
        && tab->hasSidebarContent() && sidebar->isViewLoaded() && window()->isOrContainsFirstResponder(sidebar->view()))
        sidebar->pushPartialEditsForSaving();
}

void DocumentWindowController::endEditing()
{
    if (!isWindowLoaded())
        return;
    platform::Window* window = this->window();
    QWidget* focus = window->focusWidget();
    if (!focus)
        return;
    // Inside an outline: the outline takes the keyboard back (the cell's editor ends).
    for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (auto* outline = qobject_cast<VLIOutlineView*>(widget)) {
            // When the outline itself has the focus there is no inner widget to take the keyboard
            // from. Either way the innermost outline ends the walk, and a focus outside an outline
            // is left alone.
            if (outline != focus)
                window->makeFirstResponder(static_cast<QWidget*>(outline));
            return;
        }
}

bool DocumentWindowController::commitEditing()
{
    bool committed = true;
    // Every pane is asked, also after one refused.
    if (ContentViewController* content = centerContentViewController())
        committed = content->commitEditing() && committed;
    // The call stands to the left of &&: the other way round, a refusal by the content would
    // short-circuit and the sidebar would not be asked. A missing pane counts as committed.
    if (sidebar_)
        committed = sidebar_->commitEditing() && committed;
    return committed;
}

void DocumentWindowController::performCleanup()
{
    if (isWindowLoaded())
        window()->performDisplayIfNeededBlocks();
}

// ---- the window delegate ----

void DocumentWindowController::windowWillClose(platform::Window* window)
{
    windowIsClosing_ = true;
    // Editing ends before a queued state is archived, so the kept state has no cell editor open,
    // and the defaults are synchronised only after that. The base class comes last.
    endEditing();
    // The window's last state is kept before it goes.
    if (archiveQueued_)
        archiveDefaultState();
    platform::UserDefaults::standardUserDefaults().synchronize();
    DocumentWindowControllerBase::windowWillClose(window);
}

void DocumentWindowController::windowDidResize(platform::Window*) { viewStateDidChange(); }

void DocumentWindowController::windowDidMove(platform::Window*) { viewStateDidChange(); }

void DocumentWindowController::windowDidExitFullScreen(platform::Window*) { viewStateDidChange(); }

void DocumentWindowController::windowWillEnterFullScreen(platform::Window* window)
{
    // If the window is already full screen its frame is the full-screen one, so its normal
    // geometry is taken instead.
    frameForNonFullScreenMode_ = window->isFullScreen() ? window->normalGeometry() : window->frame();
    viewStateDidChange();
}

QRect DocumentWindowController::frameForNonFullScreenMode() const
{
    // An empty rectangle means that none has been recorded. The current frame then stands in, or a
    // null rectangle when no window is loaded.
    if (!frameForNonFullScreenMode_.isEmpty())
        return frameForNonFullScreenMode_;
    auto* self = const_cast<DocumentWindowController*>(this);
    return isWindowLoaded() ? self->window()->frame() : QRect();
}

void DocumentWindowController::setFrameForNonFullScreenMode(const QRect& frame)
{
    frameForNonFullScreenMode_ = frame;
    viewStateDidChange();
}

void DocumentWindowController::windowDidBecomeKey(platform::Window*)
{
    // Keeps editing to one window per database: the window that gets the keyboard ends the edits
    // in the others but not its own.
    if (auto* database = qobject_cast<Document*>(document()))
        database->endEditingInAllWindowControllersExcept(this);
}

void DocumentWindowController::windowDidBecomeMain(platform::Window*)
{
    // Main and key status can change separately, so the same is done here.
    if (auto* database = qobject_cast<Document*>(document()))
        database->endEditingInAllWindowControllersExcept(this);
}

// Pushes the edits without calling endEditing, so this does not move the keyboard focus inside the
// window.
void DocumentWindowController::windowDidResignKey(platform::Window*) { pushPartialEditsForSaving(); }

// ---- the open sequence ----

void DocumentWindowController::performPostOpenActions()
{
    if (!isDefaultDocumentWindow())
        return;
    performPostOpenArchivePromptIfNeeded();
}

void DocumentWindowController::setArchiveSheetRunner(ArchiveSheetRunner runner) { archiveSheetRunner() = std::move(runner); }

std::optional<QDateTime> DocumentWindowController::lastArchiveRequestDate()
{
    // The type of the stored value picks the reading: text, date or number. A value that cannot be
    // read gives nullopt, which callers treat like never having been asked.
    const QVariant value = VLPreference::preferenceForKey(LastArchiveRequestTimeIntervalPreferenceKey)->objectValue();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (date.isValid())
            return date;
        break;
    }
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // The form older versions wrote: seconds since 2001.
        const double seconds = value.toDouble();
        // Infinity and NaN are ruled out first because they have no qint64 value. A stored 86400
        // becomes 86400000 ms and reads back as 2 January 2001, 00:00 UTC.
        if (std::isfinite(seconds))
            return referenceDate().addMSecs(qint64(seconds * 1000));
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

void DocumentWindowController::setLastArchiveRequestDate(const QDateTime& date)
{
    // Written as UTC text with milliseconds, which the string branch of lastArchiveRequestDate
    // reads back.
    VLPreference::preferenceForKey(LastArchiveRequestTimeIntervalPreferenceKey)
        ->setStringValue(date.toUTC().toString(Qt::ISODateWithMs));
}

bool DocumentWindowController::shouldOfferArchive(const QDateTime& now, qint64 completedActions)
{
    // Never offered before: counted from the reference date.
    const QDateTime last = lastArchiveRequestDate().value_or(referenceDate());
    // The interval must be exceeded, while the action count may just equal its minimum. A last
    // date in the future gives a negative span and so no offer.
    return last.secsTo(now) > ArchivePromptInterval && completedActions >= ArchivePromptMinimumCompletedActions;
}

void DocumentWindowController::performPostOpenArchivePromptIfNeeded()
{
    if (!archiveSheetRunner() || !store_)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime last = lastArchiveRequestDate().value_or(referenceDate());
    // The date is tested before the count because counting has to read the package; a recent offer
    // thus costs only a preference lookup.
    if (last.secsTo(now) <= ArchivePromptInterval)
        return;
    // Counted in the saved transactions, without making objects; a failed count is 0.
    const QString path = store_->path();
    const qint64 completed = path.isEmpty() ? 0 : VLMXMLDataStore::countOfCompletedActionsInPackage(path);
    if (!shouldOfferArchive(now, completed))
        return;
    // What the runner does with the offer is not looked at: once it returns, the date is stored
    // and the next offer waits a full interval. The stored time is the one taken before the call.
    archiveSheetRunner()(this);
    setLastArchiveRequestDate(now);
}

// ---- printing ----

QPageLayout DocumentWindowController::printInfo()
{
    const QPageSize::PageSizeId localeSize = QLocale().measurementSystem() == QLocale::MetricSystem ? QPageSize::A4 : QPageSize::Letter;
    // 18 points are a quarter of an inch on each side.
    const QPageLayout fallback(QPageSize(localeSize), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Point);
    const QVariantMap stored = VLPreference::preferenceForKey(DefaultPrintInfoPreferenceKey)->dictionaryValue();
    if (stored.isEmpty())
        return fallback;
    // Each value is checked; a layout that does not read back whole is not used.
    const QVariant sizeName = stored.value(QStringLiteral("pageSize"));
    const QVariant orientation = stored.value(QStringLiteral("orientation"));
    const QVariant margins = stored.value(QStringLiteral("margins"));
    // A missing key gives an invalid variant, whose type does not match either, so an incomplete
    // dictionary also ends in the fallback.
    if (sizeName.typeId() != QMetaType::QString || orientation.typeId() != QMetaType::QString || margins.typeId() != QMetaType::QVariantList)
        return fallback;
    QPageSize size;
    // Finds the size by the key text setPrintInfo writes. An unknown name leaves the size invalid,
    // which the check after the loop catches.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == sizeName.toString()) {
            size = QPageSize(QPageSize::PageSizeId(id));
            break;
        }
    const QVariantList values = margins.toList();
    if (!size.isValid() || values.size() != 4 || (orientation.toString() != QLatin1String("portrait") && orientation.toString() != QLatin1String("landscape")))
        return fallback;
    double m[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        m[i] = values.at(i).toDouble(&ok);
        // Margins run from 0 to 288 points, four inches, both ends included. A single bad value,
        // such as 289 or text that is no number, discards the whole layout.
        if (!ok || !std::isfinite(m[i]) || m[i] < 0 || m[i] > 288)
            return fallback;
    }
    const QPageLayout layout(size, orientation.toString() == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Point);
    return layout.isValid() ? layout : fallback;
}

void DocumentWindowController::setPrintInfo(const QPageLayout& layout)
{
    // An invalid layout leaves the stored setting as it was.
    if (!layout.isValid())
        return;
    // Converted to points whatever unit the layout uses, since printInfo reads them as points:
    // 25.4 mm is stored as 72. The order left, top, right, bottom must also match the one used
    // there.
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    VLPreference::preferenceForKey(DefaultPrintInfoPreferenceKey)
        ->setDictionaryValue({{QStringLiteral("pageSize"), QPageSize::key(layout.pageSize().id())},
                              {QStringLiteral("orientation"),
                               layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
                              {QStringLiteral("margins"), QVariantList{margins.left(), margins.top(), margins.right(), margins.bottom()}}});
}

} // namespace velloc
