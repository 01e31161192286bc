// The store as others find and ask it: its back reference on its editing
// context, its lifecycle (connect, close, reconnect) and what it announces.
#include "StoreTestSupport.h"

#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Both lookups are checked on the context made at creation and again on the one made by
// reattaching, so a back reference set only at creation would fail the second half.
TEST(StoreAccessors, TheStoreIsFoundFromItsContextAndObjectsForAsLongAsItLives)
{
    Package pkg;
    auto store = pkg.create();
    VLMEditingContext* first = store->editingContext();
    VLMTask* task = VLMTask::createInboxInEditingContext(first, true);
    EXPECT_EQ(VLMXMLDataStore::dataStoreForEditingContext(first), store.get());
    EXPECT_EQ(VLMXMLDataStore::dataStoreForManagedObject(task), store.get());
    // The save puts the one inbox task into the package. The reattach below reads it back, which
    // is why exactly one task is expected there.
    ASSERT_TRUE(store->saveTransaction(nullptr));

    // Another open makes a new context: the store is found from that one.
    store->documentClosed();
    VLMDataStoreAttachStatus status;
    platform::Error error;
    ASSERT_TRUE(store->attachToExistingFileAtAbsoluteURL(pkg.path, false, &status, &error)) << error.debugDescription().toStdString();
    EXPECT_EQ(VLMXMLDataStore::dataStoreForEditingContext(store->editingContext()), store.get());
    // This has to stop the test when the count is wrong, because front() on an empty list is
    // undefined behaviour.
    ASSERT_EQ(store->editingContext()->inboxTasks().size(), 1u);
    EXPECT_EQ(VLMXMLDataStore::dataStoreForManagedObject(store->editingContext()->inboxTasks().front()), store.get());

    // A context of no store, and no object at all, have none.
    VLMEditingContext loose;
    EXPECT_EQ(VLMXMLDataStore::dataStoreForEditingContext(&loose), nullptr);
    EXPECT_EQ(VLMXMLDataStore::dataStoreForEditingContext(nullptr), nullptr);
    EXPECT_EQ(VLMXMLDataStore::dataStoreForManagedObject(nullptr), nullptr);
    store->documentClosed();
}

TEST(StoreAccessors, TheNoteStyleIsTheDelegates)
{
    struct StyleDelegate : VLMDataStoreDelegate {
        // The pointer is the delegate's own address, so it is non-null and can't be confused with
        // the nullptr expected of a store without a delegate. It must never be dereferenced, as no
        // note style lives there.
        const VLMNoteStyle* style = reinterpret_cast<const VLMNoteStyle*>(this); // any address will do: it is only passed on
        const VLMNoteStyle* noteStyleForStore(const VLMXMLDataStore*) override { return style; }
    } delegate;
    VLMXMLDataStore with(&delegate);
    EXPECT_EQ(with.noteStyle(), delegate.style);
    VLMXMLDataStore without;
    EXPECT_EQ(without.noteStyle(), nullptr);
}

TEST(StoreAccessors, TheConfigurationIsTheTransactionsNamespaceAndAnotherIsMadeForOtherXML)
{
    Package pkg;
    auto store = pkg.create();
    // This is a copy taken before another configuration is derived from it. The later comparison
    // with store->configuration() would therefore show whether deriving one had altered the
    // store's.
    const VLMDataStoreConfiguration configuration = store->configuration();
    EXPECT_EQ(configuration, VLMXMLDataStore::createConfiguration());
    EXPECT_EQ(configuration.namespaceIdentifier().namespaceURI, VLMTransactionNamespace)
        << "what the written transactions say they are";
    EXPECT_EQ(store->XMLVersion(), XMLNamespaceIdentifierV2.versionNumber);
    EXPECT_GE(store->XMLVersion(), XMLNamespaceIdentifierV2.versionNumber) << "not older than the second namespace";
    EXPECT_EQ(VLMXMLDataStore::supportedModelVersion(), configuration.modelVersion());

    // Only the namespace changes: the XML version follows it down to 1, while the model version
    // carries over. The two versions are independent of each other.
    const VLMDataStoreConfiguration other = configuration.newConfigurationWithNamespace(XMLNamespaceIdentifierV1);
    EXPECT_EQ(other.namespaceIdentifier(), XMLNamespaceIdentifierV1);
    EXPECT_EQ(other.XMLVersion(), 1);
    EXPECT_EQ(other.modelVersion(), configuration.modelVersion());
    EXPECT_EQ(store->configuration(), configuration) << "the store's own is left alone";
    EXPECT_NE(XMLNamespaceIdentifierV1.namespaceURI, XMLNamespaceIdentifierV2.namespaceURI);
}

TEST(StoreAccessors, OpenAndCloseAreAnnouncedWithTheStore)
{
    Package pkg;
    auto store = pkg.create();
    // The observers write into this list by reference, so it is declared before the tokens and is
    // destroyed after them.
    std::vector<std::pair<QString, void*>> heard;
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObservationToken> tokens;
    // Observers are added after the store is created, so the list starts empty, and each one
    // records both name and sender in the order of delivery.
    for (const QString& name : {VLMXMLDataStoreDidOpenNotification, VLMXMLDataStoreWillCloseNotification})
        tokens.push_back(center.addObserver(name, nullptr, [&heard](const platform::Notification& n) {
            heard.emplace_back(n.name, n.object);
        }));
    store->postDidOpenNotification();
    store->postWillCloseNotification();
    // Exactly two entries are expected straight after posting, so delivery must be complete when
    // each post returns. Stopping here on a wrong count also protects the indexing below.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(VLMXMLDataStoreDidOpenNotification, static_cast<void*>(store.get())));
    EXPECT_EQ(heard[1], std::make_pair(VLMXMLDataStoreWillCloseNotification, static_cast<void*>(store.get())));
    store->documentClosed();
}

TEST(StoreAccessors, ReconnectReadsThePackageAgainOrLeavesTheStoreAsItWas)
{
    Package pkg;
    platform::UndoManager undo; // outlives the store, which refers to it
    auto store = pkg.create();
    // With grouping by event off, the explicit begin and end calls delimit the undo step that
    // holds the new task and its name.
    undo.setGroupsByEvent(false);
    store->setUndoManager(&undo);
    undo.beginUndoGrouping();
    VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(QStringLiteral("saved"));
    undo.endUndoGrouping();
    ASSERT_TRUE(store->saveTransaction(nullptr));

    // Another writer (a restore, sync) adds a transaction behind the store's back.
    VLMTransaction added;
    added.identifier = VLXMLCreateID();
    // Naming the store's current tails as parents makes the added transaction a continuation of
    // the save above, not a separate branch. Its date, 60 seconds past the package clock, which
    // this test never advances, places it last.
    added.parents = store->tailTransactionIdentifiers();
    added.date = pkg.clock.now.addSecs(60);
    VLMTransactionOperation insert;
    insert.entityName = VLMTaskEntityName;
    insert.identifier = VLXMLCreateID();
    // The inbox flag is what makes the inserted task appear in inboxTasks(), where the reconnect
    // is checked.
    insert.values = {{VLMNamedObjectName, QStringLiteral("from elsewhere")}, {VLMTaskInInbox, true},
                     {VLMNamedObjectRank, qint64(10)}};
    added.operations.push_back(insert);
    platform::Error error;
    ASSERT_TRUE(VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(pkg.path),
                                                VLMPackage::transactionFileName(added.identifier, added.date, false),
                                                VLMTransactionCoding::encode(added, false), &error))
        << error.debugDescription().toStdString();

    // Pending changes are never dropped for it.
    VLMTask* pending = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    // The unsaved task makes the reconnect refuse. The two inbox tasks counted afterwards are
    // "saved" and the pending one; "from elsewhere" is on disk but not yet read.
    EXPECT_FALSE(store->reconnect(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPendingChanges)) << error.debugDescription().toStdString();
    EXPECT_EQ(store->editingContext()->inboxTasks().size(), 2u);
    // Deleting the pending task and saving leaves nothing unsaved, which the next reconnect needs
    // in order to succeed.
    store->editingContext()->deleteObject(pending);
    ASSERT_TRUE(store->saveTransaction(nullptr));

    ASSERT_TRUE(store->reconnect(&error)) << error.debugDescription().toStdString();
    EXPECT_TRUE(store->isConnected());
    QStringList names;
    for (VLMTask* t : store->editingContext()->inboxTasks())
        names << t->name();
    // Sorting keeps the check independent of the order in which the inbox lists its tasks.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("from elsewhere"), QStringLiteral("saved")}));
    EXPECT_EQ(store->lastTransactionIdentifier(), added.identifier) << "later than the store's own saves";
    EXPECT_FALSE(undo.canUndo()) << "the undo steps were about objects that went";
    EXPECT_TRUE(store->holdsLock());

    // Closed (invalidated): reconnecting opens it again and takes the lock back.
    store->documentClosed();
    EXPECT_TRUE(store->isInvalidated());
    EXPECT_FALSE(store->holdsLock());
    ASSERT_TRUE(store->reconnect(&error)) << error.debugDescription().toStdString();
    EXPECT_FALSE(store->isInvalidated());
    EXPECT_TRUE(store->holdsLock());
    EXPECT_EQ(store->editingContext()->inboxTasks().size(), 2u);

    // A package that can no longer be read: the store keeps what it had.
    VLMEditingContext* before = store->editingContext();
    const QString moved = pkg.dir.path() + QStringLiteral("/Moved.vldb");
    ASSERT_TRUE(QDir().rename(pkg.path, moved));
    EXPECT_FALSE(store->reconnect(&error));
    EXPECT_TRUE(store->isConnected());
    EXPECT_EQ(store->editingContext(), before);
    EXPECT_EQ(store->editingContext()->inboxTasks().size(), 2u);
    // The package goes back to its own path before the store is closed.
    ASSERT_TRUE(QDir().rename(moved, pkg.path));
    store->documentClosed();

    // A store that was never attached has no package to return to, so reconnecting fails, unlike
    // the closed store above, which could be reopened.
    VLMXMLDataStore never;
    EXPECT_FALSE(never.reconnect(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorNotConnected));
}

TEST(StoreAccessors, PostConnectionUpdatesBringTimeDependentValuesUpToDate)
{
    Package pkg;
    {
        // The inner scope destroys the first store before the package is opened again, so the due
        // date checked below comes from what was saved.
        auto store = pkg.create();
        VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
        t->setName(QStringLiteral("due tomorrow"));
        // The task is due at day 1 on the package clock. It is not overdue when opened at day 0,
        // but is two days late once the clock moves to day 3.
        t->setDateDue(pkg.clock.now.addDays(1));
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed();
    }
    auto store = pkg.open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->editingContext()->inboxTasks().front()->isOverdue());
    // Days pass before the document has finished connecting.
    pkg.clock.now = pkg.clock.now.addDays(3);
    platform::Error error;
    ASSERT_TRUE(store->performPostConnectionUpdates(&error)) << error.debugDescription().toStdString();
    EXPECT_TRUE(store->editingContext()->inboxTasks().front()->isOverdue());
    store->documentClosed();
    // Once closed, the updates are refused with an error, whereas reconnect() accepts a closed
    // store.
    EXPECT_FALSE(store->performPostConnectionUpdates(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorNotConnected));
}

} // namespace
