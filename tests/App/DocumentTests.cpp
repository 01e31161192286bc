// The database document: every closed outermost undo group with changes is
// one transaction on disk, undo and redo are saved, saving can be suspended,
// a failed save loses nothing, and the default document announces itself.

#include "AppTestSupport.h"

#include "App/QuiescenceSensor.h"
#include "App/Sync/SyncManager.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/TestSupport.h"
#include "TesselAppKit/TADocument.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Objects/VLMReferenceDate.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QFile>

using namespace apptest;
using platform::UndoManager;

namespace {

// Every test starts from an open, clean database with one transaction file, and counts files
// relative to that start. A failed ASSERT in SetUp keeps the test body from running, so the bodies
// can use the members unchecked.
class DocumentSaving : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        path_ = scratch() + QStringLiteral("/Work.vldb");
        makeDatabase(path_);
        document_ = open(path_);
        ASSERT_TRUE(document_);
        undo_ = document_->undoManager();
        // A new database already holds one transaction file, so base_ + 1 means that two files are
        // on disk.
        base_ = transactionFileCount(path_);
        ASSERT_EQ(base_, 1);
    }
    QString path_;
    // Turns null when the document is deleted, which the reopening test uses to see that the old
    // document has gone.
    QPointer<Document> document_;
    // Borrowed from the document, so it must not be used once that document is deleted.
    UndoManager* undo_ = nullptr;
    int base_ = 0;
};

// Two edits, one of them in a nested group, must reach the disk together. The file count stays at
// 1 when the inner group closes and becomes 2 when the outer one does.
TEST_F(DocumentSaving, EachOutermostUndoGroupIsOneTransactionAndNestedGroupsSaveNothing)
{
    undo_->beginUndoGrouping();
    VLMTask* task = addInboxAction(document_, QStringLiteral("Buy milk"));
    undo_->beginUndoGrouping();
    task->setName(QStringLiteral("Buy oat milk"));
    undo_->endUndoGrouping();
    EXPECT_EQ(transactionFileCount(path_), base_) << "a nested group closing saves nothing";
    EXPECT_TRUE(document_->isDocumentEdited());
    undo_->endUndoGrouping();
    // The save runs inside endUndoGrouping, so the file is there without a turn of the event loop.
    EXPECT_EQ(transactionFileCount(path_), base_ + 1);
    EXPECT_FALSE(document_->isDocumentEdited());
    // Only the final name is expected: the rename in the nested group belongs to the same
    // transaction as the insertion.
    EXPECT_EQ(inboxNamesOnDisk(path_), QStringList{QStringLiteral("Buy oat milk")});

    // A group without changes writes nothing.
    undo_->beginUndoGrouping();
    undo_->endUndoGrouping();
    EXPECT_EQ(transactionFileCount(path_), base_ + 1);
}

TEST_F(DocumentSaving, AnEditInTheAutomaticGroupOfOneTurnIsSavedWhenTheTurnEnds)
{
    // No group is opened by hand; both edits fall into the automatic group of the current turn,
    // which closes only when the run loop gets to run.
    addInboxAction(document_, QStringLiteral("Call the plumber"));
    addInboxAction(document_, QStringLiteral("Pay the rent"));
    EXPECT_EQ(transactionFileCount(path_), base_);
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return transactionFileCount(path_) == base_ + 1; }, 2000));
    // The wait above ends as soon as the second file appears. Running on for a moment gives a
    // wrongly split save the time to write a third.
    platform::RunLoop::runFor(20);
    EXPECT_EQ(transactionFileCount(path_), base_ + 1) << "one event, one transaction";
    EXPECT_EQ(inboxNamesOnDisk(path_), (QStringList{QStringLiteral("Call the plumber"), QStringLiteral("Pay the rent")}));
}

TEST_F(DocumentSaving, UndoAndRedoAreSavedAtTheCheckpointAndLeaveTheDocumentClean)
{
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Water the plants"));
    undo_->endUndoGrouping();
    ASSERT_EQ(transactionFileCount(path_), base_ + 1);

    // Undoing does not take the earlier transaction away but writes another one that reverses it.
    // The count goes from 2 to 3 here and to 4 with the redo, while the inbox on disk empties and
    // fills again.
    undo_->undo();
    EXPECT_EQ(transactionFileCount(path_), base_ + 2);
    EXPECT_TRUE(inboxNamesOnDisk(path_).isEmpty());
    EXPECT_FALSE(document_->isDocumentEdited());

    undo_->redo();
    EXPECT_EQ(transactionFileCount(path_), base_ + 3);
    EXPECT_EQ(inboxNamesOnDisk(path_), QStringList{QStringLiteral("Water the plants")});
    EXPECT_FALSE(document_->isDocumentEdited());
}

TEST_F(DocumentSaving, AChangeOutsideAnyUndoGroupIsSavedBySaveTransactionIfNeeded)
{
    // With registration off the edit opens no undo group, so no group will close and trigger the
    // save. The change stays pending until it is saved explicitly.
    undo_->disableUndoRegistration();
    addInboxAction(document_, QStringLiteral("From a script"));
    undo_->enableUndoRegistration();
    // Confirms the premise: an open group would have saved the edit when it closed.
    EXPECT_EQ(undo_->groupingLevel(), 0);
    EXPECT_TRUE(document_->isDocumentEdited());
    document_->saveTransactionIfNeeded();
    EXPECT_EQ(transactionFileCount(path_), base_ + 1);
    EXPECT_FALSE(document_->isDocumentEdited());
    // The second call finds nothing pending, so the count must stay at base_ + 1.
    document_->saveTransactionIfNeeded();
    EXPECT_EQ(transactionFileCount(path_), base_ + 1) << "nothing pending, nothing written";
}

TEST_F(DocumentSaving, SuspendedSavingResumesWithASaveOfWhatIsPending)
{
    // While saving is suspended, closing an outermost group leaves its changes pending. Two groups
    // close here and the count does not move.
    document_->setAutosaveEnabled(false);
    for (const char* name : {"One", "Two"}) {
        undo_->beginUndoGrouping();
        addInboxAction(document_, QString::fromUtf8(name));
        undo_->endUndoGrouping();
    }
    EXPECT_EQ(transactionFileCount(path_), base_);
    EXPECT_TRUE(document_->isDocumentEdited());

    // No group is open, so turning saving on again saves at once. Both edits share one
    // transaction: the count goes from 1 to 2, not to 3.
    document_->setAutosaveEnabled(true);
    EXPECT_EQ(transactionFileCount(path_), base_ + 1);
    EXPECT_EQ(inboxNamesOnDisk(path_), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    // Resumed inside an open group: the save waits for the current event.
    document_->setAutosaveEnabled(false);
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Three"));
    // Here a group is open, and saving now would write half of a user action. The pending edit is
    // written when the group closes, and the count then goes from 2 to 3.
    document_->setAutosaveEnabled(true);
    EXPECT_EQ(transactionFileCount(path_), base_ + 1);
    undo_->endUndoGrouping();
    EXPECT_EQ(transactionFileCount(path_), base_ + 2);
}

TEST_F(DocumentSaving, AFailedSaveKeepsTheChangesAndTriesAgainAtTheNextSavePoint)
{
    // Takes the alert that the failed save puts up and counts it.
    platform::test::AlertResponder alerts;
    const QString transactions = VLMPackage::transactionsDirectory(path_);
    const QString aside = path_ + QStringLiteral("-transactions-aside");
    // The package's transaction folder is taken away: writing fails.
    ASSERT_TRUE(QDir().rename(transactions, aside));
    // A plain file now has the folder's name, so a save can neither write into the folder nor
    // create it anew.
    ASSERT_TRUE(QFile(transactions).open(QIODevice::WriteOnly));

    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Not lost"));
    undo_->endUndoGrouping();
    EXPECT_TRUE(document_->hasFailedSave());
    EXPECT_TRUE(document_->isDocumentEdited()) << "a failed save must not mark the document clean";
    // The edit must still be pending in the context, since the save after the repair has nothing
    // else to write it from.
    EXPECT_TRUE(document_->editingContext()->hasChanges());
    ASSERT_EQ(alerts.count(), 1);

    // Failing again does not pile up alerts.
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Also not lost"));
    undo_->endUndoGrouping();
    // The failure is still the same one, so the count stays at 1 although a second save was tried.
    EXPECT_EQ(alerts.count(), 1);

    // The plain file has to go first, because QDir::rename does not replace an existing target.
    QFile::remove(transactions);
    ASSERT_TRUE(QDir().rename(aside, transactions));
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Third"));
    undo_->endUndoGrouping();
    EXPECT_FALSE(document_->hasFailedSave());
    EXPECT_FALSE(document_->isDocumentEdited());
    // Three groups have closed but only the last save succeeded, so the count goes from 1 to 2 and
    // that one transaction holds all three actions.
    EXPECT_EQ(transactionFileCount(path_), base_ + 1) << "everything pending went into one transaction";
    EXPECT_EQ(inboxNamesOnDisk(path_),
              (QStringList{QStringLiteral("Not lost"), QStringLiteral("Also not lost"), QStringLiteral("Third")}));
}

// A save that failed because the database was moved away (and put back, as a
// sync tool restoring a copy would) offers to reopen it; unsaved changes are
// only dropped when the person says so.
TEST_F(DocumentSaving, AFailedSaveOfADatabaseThatWentAwayOffersReopeningAndAsksBeforeDroppingChanges)
{
    // The document gets a window so that its reopening can be followed up to a visible window.
    document_->makeWindowControllers();
    document_->showWindows();
    // The answers are used up in order, two for each round: the offer to reopen, then the question
    // about unsaved changes. The first round keeps them and the second drops them.
    QStringList answers{QStringLiteral("Reopen Database"), QStringLiteral("Keep Changes"), QStringLiteral("Reopen Database"),
                        QStringLiteral("Discard Changes and Reopen")};
    platform::test::AlertResponder alerts;
    // Looks the wanted title up among the buttons and returns the first-button code plus its
    // index, so the second button gives AlertFirstButtonReturn + 1. An alert beyond the four
    // planned ones finds no title left; it is recorded as a failure and answered with the first
    // button so that the test can go on.
    alerts.answer([&](platform::Alert& alert) {
        const QString title = answers.isEmpty() ? QString() : answers.takeFirst();
        for (int i = 0; i < alert.buttons().size(); ++i)
            if (alert.buttons().at(i)->title() == title)
                return platform::AlertFirstButtonReturn + i;
        ADD_FAILURE() << "no button " << qPrintable(title) << " in " << qPrintable(alert.messageText());
        return platform::AlertFirstButtonReturn;
    });
    const QString aside = path_ + QStringLiteral("-aside");
    // The whole package moves away, not just its transaction folder, because only a missing
    // database brings the offer to reopen.
    ASSERT_TRUE(QDir().rename(path_, aside));
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Kept"));
    undo_->endUndoGrouping();
    // The offer is acted on in a later turn, so the question about unsaved changes comes only
    // while the loop runs.
    ASSERT_TRUE(platform::test::runUntil([&] { return alerts.count() == 2; }));
    // The offer has a single button; what happens to the edit is asked separately in the second
    // alert.
    EXPECT_EQ(alerts.presented().at(0).buttonTitles, QStringList{QStringLiteral("Reopen Database")});
    EXPECT_EQ(alerts.presented().at(0).informativeText, QStringLiteral("The database “Work.vldb” was moved or removed while it was open."));
    EXPECT_EQ(alerts.presented().at(1).buttonTitles,
              (QStringList{QStringLiteral("Keep Changes"), QStringLiteral("Discard Changes and Reopen")}));
    // Gives a wrongly started close or reopen the time to happen before the document is checked.
    platform::test::runEventLoop(20);
    // Kept: the same document, still holding the edit, saves it once it can.
    ASSERT_TRUE(document_);
    EXPECT_TRUE(document_->editingContext()->hasChanges());
    // With the package back in place, the next group to close saves both its own edit and the one
    // kept from the failed save.
    ASSERT_TRUE(QDir().rename(aside, path_));
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Then saved"));
    undo_->endUndoGrouping();
    EXPECT_EQ(inboxNamesOnDisk(path_), (QStringList{QStringLiteral("Kept"), QStringLiteral("Then saved")}));

    // Again, and this time the person drops the edit: the database opens again
    // as it is on disk, in a window.
    ASSERT_TRUE(QDir().rename(path_, aside));
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Dropped"));
    undo_->endUndoGrouping();
    // Stops at the offer, before the question about changes is put, so that the package can be put
    // back in between.
    ASSERT_TRUE(platform::test::runUntil([&] { return alerts.count() == 3; }));
    // The failed save needed the database to be away, while the reopening needs it in place, so it
    // returns between the two alerts.
    ASSERT_TRUE(QDir().rename(aside, path_));
    // The pointer turns null when the old document is deleted. From here on undo_ must not be
    // used, since it belonged to that document.
    ASSERT_TRUE(platform::test::runUntil([&] { return !document_ && alerts.count() == 4; }));
    Document* reopened = nullptr;
    // There can be turns in which no document is open, or in which the new one has no window yet,
    // so both are waited for. The pointer is looked up again each time.
    ASSERT_TRUE(platform::test::runUntil([&] {
        reopened = documents_->documents().isEmpty() ? nullptr : qobject_cast<Document*>(documents_->documents().first());
        return reopened && !reopened->documentWindowControllers().isEmpty();
    }));
    EXPECT_TRUE(platform::test::runUntil([&] { return reopened->documentWindowControllers().first()->window()->isVisible(); }));
    // "Dropped" is missing because the new document was read from disk, where that edit never
    // arrived.
    EXPECT_EQ(inboxNamesOnDisk(path_), (QStringList{QStringLiteral("Kept"), QStringLiteral("Then saved")}));
    // An empty list shows that each planned alert was really put up.
    EXPECT_TRUE(answers.isEmpty());
}

// "Reopen Database" answered only after the person closed the document (the
// answer comes a turn later) does not bring the closed database back.
TEST_F(DocumentSaving, AReopenOfferedByAFailedSaveDoesNothingOnceTheDocumentIsClosed)
{
    // The offer is answered at once, but the reopening it asks for is left to a later turn. The
    // document is closed in that gap.
    platform::test::AlertResponder alerts;
    alerts.answerWithButtonTitled(QStringLiteral("Reopen Database"));
    const QString aside = path_ + QStringLiteral("-aside");
    ASSERT_TRUE(QDir().rename(path_, aside));
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Unsaved"));
    undo_->endUndoGrouping();
    // No loop has run since the failed save, so the reopening is still waiting at this point.
    ASSERT_EQ(alerts.count(), 1);
    ASSERT_EQ(alerts.presented().at(0).buttonTitles, QStringList{QStringLiteral("Reopen Database")});
    // The close drops the unsaved edit and leaves the waiting answer without a document to act
    // for.
    document_->close();
    // Back where it was, so a reopen would succeed and show.
    ASSERT_TRUE(QDir().rename(aside, path_));
    // Turns that leave the closed document in place (its deletion comes later).
    platform::test::runEventLoop();
    platform::test::runEventLoop();
    // A longer run, to let a reopening that starts late show itself.
    platform::test::runEventLoop(50);
    EXPECT_TRUE(documents_->documents().isEmpty()) << "the closed database was opened again";
    // A reopening that was tried and failed could have put up a second alert, so the count is
    // checked as well as the list of documents.
    EXPECT_EQ(alerts.count(), 1);
}

// Which sync priority each save announces, and that sync's own repair
// transaction is announced too.
TEST_F(DocumentSaving, EachSaveTellsSyncHowSoonItShouldGo)
{
    // Stands in the place of the document's sync manager and notes each announcement as a pair of
    // source and priority, in the order they arrive.
    struct Recording : SyncManager {
        void editAvailableInSource(EditSource source, qint64 priority) override { told.append({int(source), priority}); }
        QList<QPair<int, qint64>> told;
    };
    auto owned = std::make_unique<Recording>();
    // The document takes ownership below, so a plain pointer is kept for reading the notes. It is
    // valid only while the document keeps this manager.
    Recording* sync = owned.get();
    document_->setSyncManager(std::move(owned));

    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("An action goes soon"));
    undo_->endUndoGrouping();
    undo_->beginUndoGrouping();
    // A changed setting is saved like any edit, but it is announced with priority 0, where the new
    // action gets 1.
    document_->editingContext()->settingWrapper()->setObjectForKey(QStringList{QStringLiteral("x")}, VLMCustomPerspectiveOrderSettingName);
    undo_->endUndoGrouping();
    platform::NotificationCenter::defaultCenter().postNotification(VLMXMLDataStoreDidWriteMissingOperationsTransactionNotification,
                                                                   document_->dataStore());
    // Three announcements are expected but only two new files: the notification is posted by the
    // test itself, and no transaction is written for it.
    EXPECT_EQ(transactionFileCount(path_), base_ + 2);
    EXPECT_EQ(sync->told, (QList<QPair<int, qint64>>{{SyncManager::EditSourceLocalTransaction, 1},
                                                      {SyncManager::EditSourceLocalTransaction, 0},
                                                      {SyncManager::EditSourceLocalTransaction, 0}}));
}

// The store's long work shows in the document's long-operation indicator.
TEST_F(DocumentSaving, ACompactionRunsAsALongOperationOfTheDocument)
{
    // Adds a second transaction file, so that the compaction has something to bring together.
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("One more transaction"));
    undo_->endUndoGrouping();
    // The step observer below captures nothing, so it can reach only statics. They outlive the
    // test, which is why the list is cleared before use.
    static Document* watched;
    static QStringList seen;
    watched = document_;
    seen.clear();
    // Called at steps of the package work. It notes the title of the running long operation, or
    // "(none)" if a step happens outside one, which the check on the titles then catches.
    VLMPackage::setStepObserver([](const char*, const QString&) {
        seen << (watched->isPerformingLongOperation() ? watched->longOperationTitle() : QStringLiteral("(none)"));
    });
    platform::Error error;
    const bool compacted = document_->dataStore()->performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error);
    // Removed before the first ASSERT, since a failed one returns at once and would leave the
    // observer installed for later tests.
    VLMPackage::setStepObserver(nullptr);
    ASSERT_TRUE(compacted) << qPrintable(error.debugDescription());
    // Without this check an observer that was never called would pass the comparison below with 0
    // equal to 0.
    ASSERT_FALSE(seen.isEmpty());
    // The two sizes agree only if each noted step ran under the compaction title.
    EXPECT_EQ(seen.filter(QStringLiteral("Compacting the database")).size(), seen.size()) << qPrintable(seen.join(QLatin1Char(',')));
    EXPECT_FALSE(document_->isPerformingLongOperation()) << "finished with the compaction";
}

// Both kinds of block are registered at nesting level 2. The plain one runs when the inner group
// closes, the outermost one only when the level is back at 0 and the save has been made.
TEST_F(DocumentSaving, BlocksForTheOutermostGroupWaitForItWhileOthersRunAtAnyClose)
{
    QStringList ran;
    document_->performWhenUndoGroupCloses([&] { ran << QStringLiteral("now"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("now")}) << "no group open: at once";
    ran.clear();

    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Edit"));
    undo_->beginUndoGrouping();
    document_->performWhenUndoGroupCloses([&] { ran << QStringLiteral("any"); });
    document_->performWhenUndoGroupCloses([&] {
        ran << QStringLiteral("outermost");
        // Counted inside the block, because the order matters: the file of this group, the second
        // on disk, must exist by the time the block runs.
        EXPECT_EQ(transactionFileCount(path_), base_ + 1) << "runs after the save of the group";
    }, UndoGroupClose::Outermost);
    undo_->endUndoGrouping();
    EXPECT_EQ(ran, QStringList{QStringLiteral("any")});
    undo_->endUndoGrouping();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("any"), QStringLiteral("outermost")}));
}

// Transactions that come in from sync change the data under the recorded undo steps, so these
// steps must go. The notification is posted by hand with the document's store as its sender, just
// as the document would hear it from the store.
TEST_F(DocumentSaving, SyncedChangesClearTheUndoStackAtOnceOrWhenTheOpenGroupCloses)
{
    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Mine"));
    undo_->endUndoGrouping();
    ASSERT_TRUE(undo_->canUndo());
    const QVariantMap info{{VLMXMLDataStoreIncorporatedTransactionsKey, QVariantList{QStringLiteral("abc")}}};
    platform::NotificationCenter::defaultCenter().postNotification(VLMXMLDataStoreIncorporatedTransactionsNotification,
                                                                   document_->dataStore(), info);
    // No group is open, so the stack is cleared before postNotification returns.
    EXPECT_FALSE(undo_->canUndo());

    undo_->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("In progress"));
    platform::NotificationCenter::defaultCenter().postNotification(VLMXMLDataStoreIncorporatedTransactionsNotification,
                                                                   document_->dataStore(), info);
    // A group is still open, so the document only notes that the stack must be cleared and does it
    // when the group closes. The edit is kept, but it can no longer be undone.
    EXPECT_TRUE(document_->needsClearUndoStackOnUndoGroupClose());
    undo_->endUndoGrouping();
    EXPECT_FALSE(undo_->canUndo());
    // The note has to be taken back, or the next group to close would lose its undo step as well.
    EXPECT_FALSE(document_->needsClearUndoStackOnUndoGroupClose());
}

TEST_F(DocumentSaving, TheDatabaseFollowsTheProcesssReferenceDate)
{
    // An action due in two hours is not yet overdue; moving the shared "now"
    // past it (a script or a test can) makes it overdue at once, and letting
    // "now" follow the clock again brings it back.
    VLMReferenceDate* now = VLMReferenceDate::sharedReferenceDate();
    // Read once, so that the due date and each setting of "now" are measured from the same moment.
    const QDateTime start = QDateTime::currentDateTime();
    now->setDate(start);
    VLMTask* task = addInboxAction(document_, QStringLiteral("Call the plumber"));
    task->setDateDue(start.addSecs(2 * 3600));
    // The overdue state is a summary that is worked out here, so it is brought up to date before
    // each reading.
    document_->editingContext()->updateSummaries();
    EXPECT_FALSE(task->isOverdue());

    // "Now" is three hours after the start and the action was due after two, so it is one hour
    // late.
    now->setDate(start.addSecs(3 * 3600));
    document_->editingContext()->updateSummaries();
    EXPECT_TRUE(task->isOverdue());

    // The reference date is shared by the whole process. Letting it follow the clock again is part
    // of the check and also keeps the shifted time out of later tests.
    now->setTracksSystemClock(true);
    document_->editingContext()->updateSummaries();
    EXPECT_FALSE(task->isOverdue());
}

TEST_F(DocumentSaving, ADocumentWithoutAFileNeverSavesAndIsNeverEdited)
{
    // The test owns this document and deletes it through the pointer.
    std::unique_ptr<platform::Document> made(documents_->makeUntitledDocumentOfType(VLMDocumentType, nullptr));
    auto* untitled = qobject_cast<Document*>(made.get());
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->isDocumentEdited());
    // Lists hidden entries too, so that a lock or temporary file would show up in the comparison
    // at the end.
    const QStringList before = QDir(scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // An edit that would be saved at once in a document with a file.
    platform::test::AlertResponder alerts;
    ASSERT_TRUE(untitled->editingContext());
    VLMTask* task = addInboxAction(untitled, QStringLiteral("Nowhere to go"));
    ASSERT_TRUE(untitled->editingContext()->hasChanges());
    // Closes the automatic group, the point at which a document with a file would save. The
    // explicit save and the turn of the loop then try the other ways to a save.
    platform::UndoManager::endAnyOpenUndoGroups();
    untitled->saveTransactionIfNeeded();
    platform::test::runEventLoop(10);

    // The context does have changes, but with no file to save them to they do not count as edits
    // of the document.
    EXPECT_FALSE(untitled->isDocumentEdited());
    EXPECT_FALSE(task->hasBeenDeletedOrInvalidated()) << "the edit is kept in memory";
    EXPECT_EQ(alerts.count(), 0) << "not saving is no failure to report";
    EXPECT_EQ(QDir(scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before) << "nothing was written";
}

// ---- types, writing elsewhere, failed opens ----

using DocumentFiles = AppFixture;

TEST_F(DocumentFiles, ReadingATypeOtherThanTheDatabaseTypesFailsWith2142)
{
    // The type alone must cause the refusal: the URL names an existing folder, so a missing file
    // cannot be the reason for the error.
    Document document;
    platform::Error error;
    EXPECT_FALSE(document.readFromURL(QUrl::fromLocalFile(scratch()), QStringLiteral("public.text"), &error));
    EXPECT_TRUE(error.is(platform::VellocErrorDomain, 2142));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot open file."));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Unknown file type \"public.text\"."));
}

TEST_F(DocumentFiles, WritingADatabaseCopyNeverOverwritesAndANewPlaceGetsAWholeCopy)
{
    const QString path = scratch() + QStringLiteral("/Work.vldb");
    makeDatabase(path);
    Document* document = open(path);
    ASSERT_TRUE(document);
    platform::UndoManager* undo = document->undoManager();
    undo->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Archived"));
    undo->endUndoGrouping();

    const QString existing = scratch() + QStringLiteral("/Existing.vldb-archive");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    // Closed so that the text is on disk before the refused write, and so that the same object can
    // be opened again to read it.
    file.close();
    platform::Error error;
    EXPECT_FALSE(document->writeSafelyToURL(QUrl::fromLocalFile(existing), VLMArchiveDocumentType, platform::SaveOperation::SaveTo, &error));
    EXPECT_TRUE(error.is(platform::VellocErrorDomain, 2118));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot overwrite file."));
    // The refusal must come before anything is touched, so the old content has to be there byte
    // for byte.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));

    const QString copy = scratch() + QStringLiteral("/Copy.vldb-archive");
    ASSERT_TRUE(document->writeSafelyToURL(QUrl::fromLocalFile(copy), VLMArchiveDocumentType, platform::SaveOperation::SaveTo, &error))
        << error.debugDescription().toStdString();
    EXPECT_EQ(inboxNamesOnDisk(copy), QStringList{QStringLiteral("Archived")});
    // SaveTo writes elsewhere without making the new place the document's own, so later saves
    // still go to the first path.
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(path)) << "a copy does not move the document";
}

TEST_F(DocumentFiles, TheDefaultDocumentPathIsComparedExactlyAfterResolvingLinks)
{
    const QString path = defaultPath();
    makeDatabase(path);
    // The link leads to the folder and not to the package, so resolving the last part of the path
    // alone would not be enough.
    const QString link = scratch() + QStringLiteral("/link-to-support");
    ASSERT_TRUE(QFile::link(QFileInfo(path).absolutePath(), link));
    // A detour through "." and the linked folder both lead to the default database. A name that
    // differs only in case does not count, whatever the file system makes of it, and neither does
    // the right name in another folder.
    struct Case {
        QString path;
        bool isDefault;
    } cases[] = {
        {path, true},
        {QFileInfo(path).absolutePath() + QStringLiteral("/./") + QFileInfo(path).fileName(), true},
        {link + QStringLiteral("/Velloc.vldb"), true},
        {QFileInfo(path).absolutePath() + QStringLiteral("/velloc.vldb"), false},
        {QFileInfo(path).absolutePath() + QStringLiteral("/VELLOC.VLDB"), false},
        {scratch() + QStringLiteral("/Velloc.vldb"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultDatabase::isDefaultDocumentURL(QUrl::fromLocalFile(c.path)), c.isDefault) << c.path.toStdString();
}

TEST_F(DocumentFiles, ADamagedPackageIsReportedOnceUntilItOpensOrTheFailureChanges)
{
    const QString path = scratch() + QStringLiteral("/Damaged.vldb");
    makeDatabase(path);
    const QString transactions = VLMPackage::transactionsDirectory(path);
    const QStringList files = QDir(transactions).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // One damaged transaction file is enough to make the package unreadable.
    const QString victim = transactions + QLatin1Char('/') + files.first();
    QByteArray original;
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The good content is kept in memory for the repair further down.
        original = f.readAll();
    }
    // Truncating puts the broken text in place of the whole transaction. The block is used twice,
    // so that the later failure is the same as the first one.
    auto damage = [&] {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<not a transaction");
    };
    damage();
    // The cache is removed so that the open has to read the damaged transaction and cannot be
    // served from saved results.
    QDir(VLMPackage::cacheDirectory(path)).removeRecursively();

    platform::Error first;
    EXPECT_FALSE(open(path, &first));
    EXPECT_FALSE(first.isUserCancelled()) << first.debugDescription().toStdString();
    platform::Error second;
    EXPECT_FALSE(open(path, &second));
    // The open still fails, but the error now comes as user-cancelled, the form for which callers
    // present nothing.
    EXPECT_TRUE(second.isUserCancelled()) << "the same failure is not shown twice";
    EXPECT_TRUE(QFileInfo(victim).exists()) << "a damaged database is left as it is";

    // Repaired, it opens; a later failure of the same package is reported again.
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
    }
    Document* document = open(path);
    ASSERT_TRUE(document);
    // A successful open forgets the reported failure, which is what lets the same damage be
    // reported again below.
    EXPECT_FALSE(DatabaseErrors::hasShownOpeningError(QUrl::fromLocalFile(path)));
    document->close();
    // Gives the closed document a turn of the loop before its files are changed again.
    platform::RunLoop::runFor(0);
    damage();
    QDir(VLMPackage::cacheDirectory(path)).removeRecursively();
    platform::Error third;
    EXPECT_FALSE(open(path, &third));
    // The damage is the same as at the start, so without the successful open in between this error
    // would have been held back.
    EXPECT_FALSE(third.isUserCancelled());
}

// ---- the default document's notifications ----

using DefaultDocument = AppFixture;

// Gives the default document a sync manager that is never busy; everything else is left to the
// base class.
class RecordingSyncManager : public SyncManager {
public:
    bool isSyncingNow() const override { return false; }
};

TEST_F(DefaultDocument, AnnouncesOpeningAndClosingInOrder)
{
    makeDatabase(defaultPath());
    // The factory is set for the whole class and must be in place before the open, which is where
    // the document gets its sync manager.
    SyncManager::setFactory([](Document*) { return std::make_unique<RecordingSyncManager>(); });
    QStringList posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The tokens are kept for the whole test so that the observations last through both the open
    // and the close.
    std::vector<platform::ObservationToken> tokens;
    for (const QString& name : {DefaultDocumentChangedNotification, DefaultDocumentOpeningNotification,
                                DefaultDocumentClosingNotification, DocumentChangedSyncManagerNotification})
        tokens.push_back(center.addObserver(name, nullptr, [&posted](const platform::Notification& n) { posted << n.name; }));

    Document* document = open(defaultPath());
    ASSERT_TRUE(document);
    // Whole lists are compared, so the order counts and an extra or repeated announcement fails
    // the test too.
    EXPECT_EQ(posted, (QStringList{DefaultDocumentChangedNotification, DefaultDocumentOpeningNotification,
                                   DocumentChangedSyncManagerNotification}));
    EXPECT_TRUE(document->isDefaultDocument());
    // Emptied so that the second comparison covers the close alone.
    posted.clear();
    document->close();
    EXPECT_EQ(posted, (QStringList{DefaultDocumentChangedNotification, DefaultDocumentClosingNotification,
                                   DocumentChangedSyncManagerNotification}));
    // Taken back so that documents of later tests do not get this manager.
    SyncManager::setFactory({});
}

// Closing the last window of the default document leaves the document open and the window alive
// but hidden. Showing the document again must return the same document and bring back the same
// window.
TEST_F(DefaultDocument, ClosingTheLastWindowOfTheCleanDefaultDocumentOnlyHidesIt)
{
    makeDatabase(defaultPath());
    Document* document = Controller::showDefaultDocumentRebuildingCache(false);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->documentWindowControllers().size(), 1);
    platform::Window* window = document->documentWindowControllers().first()->window();
    ASSERT_TRUE(platform::test::runUntil([&] { return window->isVisible(); }));
    window->setFrame(QRect(40, 50, 640, 480));
    // Read back from the window and not taken from the requested frame, because the window system
    // may have adjusted it.
    const QRect placed = window->geometry();
    window->performClose();
    // Gives a close that was put off the time to run, so that the checks see the final state.
    platform::test::runEventLoop(20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(documents_->documents().contains(document));
    EXPECT_EQ(Controller::defaultDocumentIfOpen(), document);
    EXPECT_EQ(Controller::showDefaultDocumentRebuildingCache(false), document);
    EXPECT_TRUE(window->isVisible()) << "showing it again brings the same window back";
    EXPECT_EQ(window->geometry(), placed) << "where the user left it";
}

// A full-screen window is not hidden like an ordinary one: a new hidden window takes its place,
// with the size that the old one had before it went full screen.
TEST_F(DefaultDocument, ClosingItsFullScreenWindowLeavesAFreshHiddenWindowWithTheOrdinaryFrame)
{
    makeDatabase(defaultPath());
    Document* document = Controller::showDefaultDocumentRebuildingCache(false);
    ASSERT_TRUE(document);
    // The old window may be deleted when it is replaced, and this pointer then turns null instead
    // of dangling.
    QPointer<platform::Window> window = document->documentWindowControllers().first()->window();
    window->setFrame(QRect(100, 120, 700, 500));
    // Taken before the switch to full screen, to have the ordinary frame for the comparison below.
    const QRect ordinary = window->normalGeometry();
    window->toggleFullScreen();
    ASSERT_TRUE(platform::test::runUntil([&] { return window->isFullScreen(); }));
    window->performClose();
    // Either outcome will do, since the old window may be deleted or just hidden by the time the
    // loop has run.
    ASSERT_TRUE(platform::test::runUntil([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_TRUE(documents_->documents().contains(document));
    ASSERT_EQ(document->documentWindowControllers().size(), 1);
    platform::Window* fresh = document->documentWindowControllers().first()->window();
    EXPECT_NE(fresh, window.data());
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_FALSE(fresh->isFullScreen());
    // Only the size is compared, not the position.
    EXPECT_EQ(fresh->normalGeometry().size(), ordinary.size());
    EXPECT_EQ(Controller::showDefaultDocumentRebuildingCache(false), document);
    // The replacement itself must come up, which shows that the document did not make yet another
    // window.
    EXPECT_TRUE(fresh->isVisible());
}

} // namespace
