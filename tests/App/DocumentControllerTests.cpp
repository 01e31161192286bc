// The application's document controller: database types, lock files, no
// recent documents, and which packages count as being opened.

#include "AppTestSupport.h"

#include "App/Sync/SyncManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"

#include <QFile>

using namespace apptest;

namespace {

using ApplicationDocumentController = AppFixture;

TEST_F(ApplicationDocumentController, ADatabasesLockFileOpensTheDatabaseAndNothingIsRemembered)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    const QString lock = scratch() + QStringLiteral("/Work.vldb-lock");
    {
        // The lock file stays empty, so its name and place are all that can lead to Work.vldb. The
        // inner scope closes it before it is opened as a document.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(documents_->defaultTypeFileExtension(), QStringLiteral("vldb"));
    Document* document = open(lock);
    ASSERT_TRUE(document);
    // The document must carry the package's URL and not that of the lock file it was asked to
    // open.
    EXPECT_TRUE(platform::fileURLsAreEquivalent(document->fileURL(), QUrl::fromLocalFile(path)));
    EXPECT_EQ(document->displayName(), QStringLiteral("Work"));
    EXPECT_TRUE(documents_->recentDocumentURLs().isEmpty()) << "the Open Recent menu stays empty";
    EXPECT_FALSE(documents_->isOpeningDocumentAtURL(QUrl::fromLocalFile(path))) << "also after it completed";
}

TEST_F(ApplicationDocumentController, TwoOpeningsOfOneURLCountUntilBothEnd)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    const QUrl url = QUrl::fromLocalFile(path);
    // Openings are counted for each URL and not kept as a flag: two starts and one end leave one
    // opening running, and the second end brings the count to zero.
    documents_->willOpenDocumentAtURL(url);
    documents_->willOpenDocumentAtURL(url);
    documents_->didOpenDocumentAtURL(url);
    EXPECT_TRUE(documents_->isOpeningDocumentAtURL(url));
    documents_->didOpenDocumentAtURL(url);
    EXPECT_FALSE(documents_->isOpeningDocumentAtURL(url));
    // A URL that was never announced is not being opened, and asking about a path with nothing at
    // it is allowed.
    EXPECT_FALSE(documents_->isOpeningDocumentAtURL(QUrl::fromLocalFile(path + QStringLiteral("-missing"))));
}

TEST_F(ApplicationDocumentController, AnyDatabaseOpensFromAPathAndTheEmptyPathIsTheDefaultOne)
{
    makeDatabase(defaultPath());
    const QString other = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(other);
    Document* fromEmpty = nullptr;
    // The callback has run by the time the call returns, so the result is checked at once without
    // running the event loop. The same holds for the calls below.
    Controller::openDocumentFromPath({}, [&](Document* d, const platform::Error&) { fromEmpty = d; });
    ASSERT_TRUE(fromEmpty);
    EXPECT_TRUE(DefaultDatabase::isDefaultDocumentURL(fromEmpty->fileURL()));
    Document* again = nullptr;
    Controller::openDocumentFromPath(defaultPath(), [&](Document* d, const platform::Error&) { again = d; });
    // Pointers are compared: the empty path and the spelled-out default path must lead to the very
    // same document object.
    EXPECT_EQ(again, fromEmpty) << "an open document is given back, not opened twice";
    Document* second = nullptr;
    Controller::openDocumentFromPath(other, [&](Document* d, const platform::Error&) { second = d; });
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isDefaultDocument());
    platform::Error error;
    // A marker that is not null, and is never dereferenced, shows that the callback really ran and
    // passed null. Starting from nullptr, a callback that was never called would look the same.
    Document* missing = reinterpret_cast<Document*>(1);
    Controller::openDocumentFromPath(scratch() + QStringLiteral("/Nope.vldb"),
                                     [&](Document* d, const platform::Error& e) { missing = d; error = e; });
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(error.isNull());
}

TEST_F(ApplicationDocumentController, BreakingUndoCoalescingClosesTheGroupAndSavesShortlyAfter)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    Document* document = open(path);
    ASSERT_TRUE(document);
    // The delay is shared by all savers, so it is shortened to keep the wait below brief and set
    // to 0.2 again on the last line.
    UndoDrivenSaver::setPendingChangesCheckDelay(0.02);
    addInboxAction(document, QStringLiteral("Typed"));
    ASSERT_EQ(document->undoManager()->groupingLevel(), 1) << "the automatic group of this event";
    ASSERT_TRUE(document->canBreakUndoCoalescingForWindowController(nullptr));
    document->breakUndoCoalescingForWindowController(nullptr);
    EXPECT_EQ(document->undoManager()->groupingLevel(), 0);
    // The one file is from making the database. Checked before the event loop runs, the count
    // shows that breaking the group wrote nothing on its own.
    EXPECT_EQ(transactionFileCount(path), 1) << "closing the broken group saves nothing itself";
    EXPECT_TRUE(document->undoManager()->canUndo());
    // The second file comes from the saver's delayed check, which needs the event loop to run. The
    // limit is far longer than the delay of 0.02.
    ASSERT_TRUE(platform::test::runUntil([&] { return transactionFileCount(path) == 2; }, 1000));
    EXPECT_EQ(inboxNamesOnDisk(path), QStringList{QStringLiteral("Typed")});
    UndoDrivenSaver::setPendingChangesCheckDelay(0.2);
}

using ReopenRequests = IsolatedTest;

TEST_F(ReopenRequests, AreDeclinedWhileTheDatabaseIsReplacedOrTheWindowsDisagree)
{
    // The test makes its own Controller and opens no document, so the first request meets neither
    // a replacement nor a window and is accepted.
    Controller controller;
    auto* app = platform::Application::shared();
    EXPECT_TRUE(controller.applicationShouldHandleReopen(app, true));
    SyncManager replacement;
    SyncManager::setTemporarySyncManager(&replacement);
    EXPECT_FALSE(controller.applicationShouldHandleReopen(app, true));
    // The replacement is taken away before the window is shown, so that the next refusal can have
    // no other cause than the windows. The manager is a local object, so the static pointer must
    // not outlast it.
    SyncManager::setTemporarySyncManager(nullptr);
    platform::Window window;
    ASSERT_TRUE(platform::test::makeKey(&window));
    ASSERT_TRUE(app->mainWindow());
    // The flag says that no window is visible while the application does have a main window. Such
    // a contradiction is declined.
    EXPECT_FALSE(controller.applicationShouldHandleReopen(app, false)) << "no visible windows yet a main window";
}

} // namespace
