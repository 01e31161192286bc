// What the document answers its store, as a user meets it: a database whose
// lock was left behind opens once the user takes the lock over, copies keep
// the database's permissions, a half-made object keeps the user's action
// open, and capability prompts only come where they can be answered.

#include "VellocModel/Objects/VLMTask.h"
#include "App/SeedDatabase.h"
#include "AppTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "PlatformUI/TestSupport.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

// A lock file that names a process gone from this host, still flocked (as
// by a helper that inherited the descriptor): the database stays locked
// until the user says otherwise.
struct LeftBehindLock {
    // The descriptor carries the flock, so the lock lasts as long as this object keeps it open.
    int fd = -1;
    // The holder record is written and the flock taken on the same descriptor. O_CREAT makes the
    // file but no folders, so the folder of the lock path must exist already; the tests call
    // makeDatabase first, which also keeps that call clear of this lock.
    explicit LeftBehindLock(const QString& package)
    {
        const QString host = QSysInfo::machineHostName().isEmpty() ? QStringLiteral("localhost") : QSysInfo::machineHostName();
        // The process id lies above 4194304, the highest limit Linux allows for process ids, so no
        // running process there can own it. The cancelling test reads the same number back to
        // prove that the record was left alone.
        const QByteArray content = "host=" + host.toUtf8() + "\npid=4194327\ndate=2026-12-01T08:00:00.000Z\n";
        fd = ::open(QFile::encodeName(VLMLockFile::lockPathForPackage(package)).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        // A short write would leave a cut-off holder record, so the byte count is compared with
        // the whole content.
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        // A flock belongs to the open file description, not to the process. Another open of the
        // same file in this process therefore conflicts with it, which lets one test process play
        // both sides. LOCK_NB makes a lock held elsewhere fail the test at once instead of hanging
        // it.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the last descriptor drops the flock. The file itself stays on disk.
    ~LeftBehindLock() { ::close(fd); }
};

// The application as started: its controller installs the lock alert.
class DocumentLock : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        controller_ = std::make_unique<Controller>();
    }
    // The fixture is torn down while the controller still exists; the controller goes last.
    void TearDown() override
    {
        AppFixture::TearDown();
        controller_.reset();
    }
    std::unique_ptr<Controller> controller_;
};

// The answer is chosen before the open because the alert is put up and answered inside that call:
// the count is already 1 when it returns.
TEST_F(DocumentLock, ALockLeftBehindIsTakenOverWhenTheUserSaysSo)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    LeftBehindLock held(path);
    platform::test::AlertResponder alerts;
    alerts.answerWithButtonTitled(QStringLiteral("Take Over the Lock"));
    platform::Error error;
    Document* document = open(path, &error);
    ASSERT_TRUE(document) << error.debugDescription().toStdString();
    // Fatal, because the checks below index the first presented alert.
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts.presented()[0].messageText.contains(QStringLiteral("Work.vldb"))) << alerts.presented()[0].messageText.toStdString();
    EXPECT_EQ(alerts.presented()[0].buttonTitles, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Take Over the Lock")}));
    // The old descriptor is still open and flocked here, since the helper closes it only at the
    // end of the test. The document must own the lock all the same, and the record must now carry
    // this process's id instead of 4194327.
    EXPECT_TRUE(document->dataStore()->holdsLock());
    EXPECT_EQ(VLMLockFile::readHolder(path)->processIdentifier, qint64(::getpid()));

    // And it is the user's database: edits are saved.
    document->undoManager()->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("after the take-over"));
    document->undoManager()->endUndoGrouping();
    // Closing comes before the read, so the names are what a later open would find on disk and not
    // what this document holds in memory.
    document->close();
    EXPECT_EQ(inboxNamesOnDisk(path), QStringList{QStringLiteral("after the take-over")});
}

// Cancelling has to give the caller two things in one error: a user-cancelled mark, so that
// nothing more is presented, and the lock error underneath, so that the cause is not lost.
TEST_F(DocumentLock, CancellingLeavesTheLockAndShowsNothingMore)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    LeftBehindLock held(path);
    platform::test::AlertResponder alerts;
    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    platform::Error error;
    EXPECT_FALSE(open(path, &error));
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_TRUE(error.isUserCancelled()) << "the caller presents nothing: " << error.debugDescription().toStdString();
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(VLMErrorDomain, VLMErrorLockUnavailable));
    EXPECT_EQ(VLMLockFile::readHolder(path)->processIdentifier, 4194327);
    EXPECT_TRUE(documents_->documents().isEmpty());

    // The default database the same way: the application shows no second alert either.
    makeDatabase(defaultPath());
    LeftBehindLock defaultHeld(defaultPath());
    // The "Cancel" answer still applies, so this open puts up the second alert of the test and the
    // total goes from 1 to 2.
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    // An alert posted for a later turn would show up only once the loop has run, so the count is
    // taken after it.
    platform::test::runEventLoop(10);
    EXPECT_EQ(alerts.count(), 2);
    // This state belongs to the class and not to the fixture's controller, so it would otherwise
    // carry over into the next test.
    Controller::resetOpeningStateForTesting();
}

// A second store in this same process holds the lock. Taking over would pull the database from
// under a live user of it, so the open must fail without a question, and with an error that is not
// user-cancelled, so that the caller shows the reason.
TEST_F(DocumentLock, ADatabaseOpenInThisVellocIsNotOfferedForTakeOver)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    VLMXMLDataStore other;
    ASSERT_TRUE(other.attachToExistingFileAtAbsoluteURL(path, true, nullptr, nullptr));
    platform::test::AlertResponder alerts;
    platform::Error error;
    EXPECT_FALSE(open(path, &error));
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
    EXPECT_FALSE(error.isUserCancelled()) << "the caller shows why";
    // No document owns this store, so the test itself tells it that its use is over.
    other.documentClosed();
}

using DocumentAsStoreDelegate = AppFixture;

TEST_F(DocumentAsStoreDelegate, ANewDatabaseIsMadeWithEveryCapabilityThisVersionKnows)
{
    // The seeding code makes the database here, not the makeDatabase helper, because the
    // capabilities it writes are what is being checked.
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    Document* document = open(defaultPath());
    ASSERT_TRUE(document);
    for (const QString& name : VLMKnownCapabilityNames())
        EXPECT_TRUE(document->dataStore()->hasCapabilityNamed(name)) << name.toStdString();
    EXPECT_TRUE(document->dataStore()->capabilitiesAvailableToEnable().isEmpty()) << "nothing to migrate";
    // So a plain action can be dropped from the start.
    EXPECT_TRUE(VLMTask::supportsDroppedStatusInContext(document->editingContext()));
    document->close();
}

TEST_F(DocumentAsStoreDelegate, TheStoreLearnsWhatKindOfDocumentItBelongsTo)
{
    struct Case {
        const char* name;
        QString path;
        bool isDefault, isArchive;
    };
    makeDatabase(defaultPath());
    const QString work = scratch() + QStringLiteral("/Work.vldb");
    const QString archive = scratch() + QStringLiteral("/Archive.vldb-archive");
    makeDatabase(work);
    makeDatabase(archive);
    // Each database is opened and closed before the next, with its own observers and lists. The
    // two flags are never both true: the default path gives true and false, the archive false and
    // true, the ordinary one false twice.
    for (const Case& k : {Case{"default", defaultPath(), true, false}, Case{"ordinary", work, false, false},
                          Case{"archive", archive, false, true}}) {
        SCOPED_TRACE(k.name);
        std::vector<void*> opened, closing;
        auto& center = platform::NotificationCenter::defaultCenter();
        // No sender is named, because the store does not exist until the open below makes it. The
        // lists are declared before the tokens and so are destroyed after them.
        auto openToken = center.addObserver(VLMXMLDataStoreDidOpenNotification, nullptr,
                                            [&](const platform::Notification& n) { opened.push_back(n.object); });
        auto closeToken = center.addObserver(VLMXMLDataStoreWillCloseNotification, nullptr,
                                             [&](const platform::Notification& n) { closing.push_back(n.object); });
        Document* document = open(k.path);
        ASSERT_TRUE(document);
        VLMXMLDataStore* store = document->dataStore();
        EXPECT_EQ(store->isDefaultDataStore(), k.isDefault);
        EXPECT_EQ(store->isArchiveDataStore(), k.isArchive);
        // Canonical paths are compared so that a scratch folder reached through a link still
        // matches.
        EXPECT_EQ(QFileInfo(store->url()).canonicalFilePath(), QFileInfo(k.path).canonicalFilePath());
        EXPECT_EQ(store->fileType(), document->fileType());
        EXPECT_EQ(store->document(), document);
        EXPECT_EQ(store->undoManager(), document->undoManager());
        EXPECT_EQ(VLMXMLDataStore::dataStoreForEditingContext(document->editingContext()), store);
        // The default database and the archive keep their counts.
        EXPECT_EQ(store->statistics().isEmpty(), !(k.isDefault || k.isArchive));
        // Comparing the whole list shows that this store announced itself exactly once and that no
        // other store opened along the way.
        EXPECT_EQ(opened, std::vector<void*>{store});
        document->close();
        // Only the address is compared, so it does not matter whether the store still exists after
        // the close.
        EXPECT_EQ(closing, std::vector<void*>{store});
    }
}

TEST_F(DocumentAsStoreDelegate, ACopyKeepsTheDatabasesPermissions)
{
    const QString path = scratch() + QStringLiteral("/Private.vldb");
    makeDatabase(path);
    // The mode is set to one that a newly made folder would not get under the usual umask of 022,
    // which gives 0755. A copy that merely took the defaults would therefore fail the check.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    Document* document = open(path);
    ASSERT_TRUE(document);
    const QString copy = scratch() + QStringLiteral("/Copy.vldb-archive");
    platform::Error error;
    ASSERT_TRUE(document->writeSafelyToURL(QUrl::fromLocalFile(copy), VLMArchiveDocumentType, platform::SaveOperation::SaveTo, &error))
        << error.debugDescription().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits: a folder
    // with mode 040700 gives 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// An invalid object in the context must stop the document from closing the automatic undo group,
// because closing it would start a save that cannot succeed. Deleting the object lifts the
// refusal.
TEST_F(DocumentAsStoreDelegate, AnObjectThatWouldNotSaveKeepsTheUndoGroupOpen)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    Document* document = open(path);
    ASSERT_TRUE(document);
    platform::UndoManager* undo = document->undoManager();
    // The edits below open no group themselves and rely on the automatic one.
    ASSERT_TRUE(undo->groupsByEvent());
    VLMEditingContext* context = document->editingContext();

    addInboxAction(document, QStringLiteral("fine"));
    EXPECT_TRUE(document->canBreakUndoCoalescingForWindowController(nullptr));

    // Project information without its action is not a whole object yet.
    TDOObject* half = context->insertNewObjectForEntityForName(VLMProjectInfoEntityName);
    ASSERT_TRUE(half);
    platform::Error why;
    // Makes sure of the premise: if the object were valid, the refusal below would prove nothing.
    ASSERT_FALSE(half->validateForInsert(&why)) << "the case needs an invalid object";
    EXPECT_FALSE(document->canBreakUndoCoalescingForWindowController(nullptr));
    context->deleteObject(half);
    EXPECT_TRUE(document->canBreakUndoCoalescingForWindowController(nullptr));
    document->breakUndoCoalescingForWindowController(nullptr);
    // The pending-changes check after the break saves what the closed group left.
    EXPECT_TRUE(platform::test::runUntil([&] { return !context->hasChanges(); }));
    EXPECT_FALSE(document->hasFailedSave()) << document->lastSaveError().debugDescription().toStdString();
    EXPECT_EQ(inboxNamesOnDisk(path), QStringList{QStringLiteral("fine")});
}

TEST_F(DocumentAsStoreDelegate, CapabilitiesAreOfferedOnlyInAVisibleWindowWithoutASheet)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    Document* document = open(path);
    ASSERT_TRUE(document);
    std::vector<QSet<QString>> prompted;
    // The hook is set on the class and captures locals by reference, so it must be cleared before
    // this test returns.
    Document::setCapabilityMigrationPrompt([&](Document* d, const QSet<XMLCapabilityName>& names) {
        EXPECT_EQ(d, document);
        prompted.push_back(names);
    });
    VLMXMLDataStore* store = document->dataStore();
    platform::Error error;

    // No window yet.
    EXPECT_FALSE(document->dataStoreShouldPromptToEnableCapabilitiesNamed(store, store->capabilitiesAvailableToEnable(), &error));
    EXPECT_TRUE(error.is(platform::VellocErrorDomain, DocumentErrorNoWindowForCapabilityPrompt));
    // The store's own route to the prompt must meet the same refusal as the direct call above.
    store->noteCapabilityUpgradeEventOccurred();
    EXPECT_TRUE(prompted.empty());

    document->makeWindowControllers();
    document->showWindows();
    platform::Window* window = document->documentWindowControllers().first()->window();
    ASSERT_TRUE(platform::test::runUntil([&] { return window->isVisible(); }));
    // One capability is enabled beforehand so that the remaining set differs from the full one.
    // The prompt can then be seen to offer only what is still missing.
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, nullptr));
    store->noteCapabilityUpgradeEventOccurred();
    ASSERT_EQ(prompted.size(), 1u);
    EXPECT_EQ(prompted[0], store->capabilitiesAvailableToEnable());
    EXPECT_FALSE(prompted[0].contains(XMLCapabilityExternalAttachments));

    // A sheet on the window: not now.
    auto* sheet = new QWidget;
    window->beginSheet(sheet);
    // The error is emptied because the same code is expected again; the one from the first refusal
    // would otherwise satisfy the check.
    error = {};
    EXPECT_FALSE(document->dataStoreShouldPromptToEnableCapabilitiesNamed(store, store->capabilitiesAvailableToEnable(), &error));
    EXPECT_TRUE(error.is(platform::VellocErrorDomain, DocumentErrorNoWindowForCapabilityPrompt));
    window->endSheet(sheet);
    // An empty function replaces the hook, whose captured locals end with this test.
    Document::setCapabilityMigrationPrompt({});
}

} // namespace
