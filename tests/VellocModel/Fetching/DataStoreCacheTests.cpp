// The store's caches: one set per connected store, gone when it closes or
// goes; the cached fetches; the cache managers' maps, compared after every
// kind of edit with maps computed afresh; the inbox clean-up setting and the
// default single-actions project.
#include "FetchingTestSupport.h"
#include "StoreTestSupport.h"

#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMInboxCleanup.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"

#include <gtest/gtest.h>

using namespace fetchtest;

namespace {

// A store on a new package holding the fetching database.
struct StoreDatabase {
    // Declared in order of use, since the store is made from the package and the context comes
    // from the store. The reverse order of destruction lets the store go before the undo manager
    // and the package.
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    Objects o;

    StoreDatabase()
    {
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        // The database is dated by the package's clock, so that its dates and the store's idea of
        // now agree.
        step([&] { o = buildDatabase(*context, package.clock.now); });
        // Building the database must not count as an undo step, so that undoing goes back to the
        // full database and never to an empty one.
        undo.removeAllActions();
    }
    // One call is one undo group, which is what lets undoStep take back a whole edit. The changes
    // are processed after the group is closed, before the test reads any fetch or cache.
    template <typename F>
    void step(F&& edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        context->processPendingChanges();
    }
    // Undo changes the objects, and processing the changes afterwards brings the fetches and
    // caches up to date, as step does for an edit.
    void undoStep()
    {
        undo.undo();
        context->processPendingChanges();
    }
    // Looked up at each call and not stored, because the set of caches can go before this struct
    // does, when the store closes.
    VLMDataStoreCaches* caches() { return VLMDataStoreCaches::forDataStore(store.get()); }
};

TEST(DataStoreCaches, AreOnePerConnectedStoreAndGoWhenItClosesOrGoes)
{
    EXPECT_EQ(VLMDataStoreCaches::forDataStore(nullptr), nullptr);
    // A store connected to no document gets no caches, just like a null one.
    VLMXMLDataStore unattached;
    EXPECT_EQ(VLMDataStoreCaches::forDataStore(&unattached), nullptr);

    StoreDatabase a;
    VLMDataStoreCaches* caches = a.caches();
    ASSERT_NE(caches, nullptr);
    // The first request makes the set and later ones return the same one, so whatever is cached in
    // it is shared by all who ask.
    EXPECT_EQ(a.caches(), caches);
    EXPECT_EQ(caches->dataStore(), a.store.get());
    EXPECT_EQ(caches->editingContext(), a.context);
    EXPECT_EQ(caches->settingWrapper(), a.context->settingWrapper());

    auto& center = platform::NotificationCenter::defaultCenter();
    // The number of observers shows whether anything was left behind: a fetch or cache that
    // outlived its store would still be registered, and the count would not return to this value.
    const int beforeB = center.observerCount();
    {
        StoreDatabase b;
        VLMDataStoreCaches* other = b.caches();
        EXPECT_NE(other, caches);
        // The fetch and the manager are made when first asked for, so both must be used here to
        // have observers that could be left over.
        other->inboxTasksFetch();
        other->allTagsCacheManager()->cacheForSourceObject(nullptr);
        EXPECT_GT(center.observerCount(), beforeB);
    }
    // The store, its context, its caches and their fetches: every observer went with them.
    EXPECT_EQ(center.observerCount(), beforeB);

    // Counted after the caches of this store were made, so it already includes their own watch of
    // the store. That is why closing ends one below this number and not at it.
    const int beforeCaches = center.observerCount();
    caches->inboxTasksFetch();
    caches->activeTagsCacheManager()->cacheForSourceObject(nullptr);
    EXPECT_GT(center.observerCount(), beforeCaches);
    a.store->postWillCloseNotification();
    // The caches are kept as an extension of the context and go when the store is about to close.
    // The pointer taken above must not be used from here on.
    EXPECT_EQ(a.context->extension(VLMDataStoreCachesExtensionKey), nullptr);
    EXPECT_EQ(center.observerCount(), beforeCaches - 1); // the caches' own watch of the store went too
    a.store->documentClosed();
    // Once the document is closed the store is no longer connected, and asking again makes no new
    // set.
    EXPECT_EQ(VLMDataStoreCaches::forDataStore(a.store.get()), nullptr);
}

TEST(DataStoreCaches, CachedFetchesFollowTheDatabase)
{
    StoreDatabase d;
    VLMDataStoreCaches* caches = d.caches();
    VLMLiveFetch* inbox = caches->inboxTasksFetch();
    // The same fetch comes back each time, so the name given to it a few lines below is also seen
    // by the next caller.
    EXPECT_EQ(caches->inboxTasksFetch(), inbox);
    EXPECT_EQ(inbox->persistentIdentifier(), VLMLiveFetchIdentifierInboxTasks);
    EXPECT_EQ(inbox->localizedName(), QStringLiteral("Inbox"));
    inbox->setLocalizedName(QStringLiteral("In"));
    EXPECT_EQ(caches->inboxTasksFetch()->localizedName(), QStringLiteral("In"));
    EXPECT_EQ(sortedNames(inbox->objects()), names({"Buy milk", "Idea"}));

    VLMLiveFetch* empty = caches->emptyTasksFetch();
    EXPECT_EQ(empty->count(), 0);
    VLMTask* blank = nullptr;
    // The new task has no name yet, which puts it in the fetch of empty tasks as well as in the
    // inbox. Naming it takes it out of the first.
    d.step([&] { blank = VLMTask::createInboxInEditingContext(d.context, true); });
    EXPECT_TRUE(empty->containsObject(blank));
    EXPECT_TRUE(inbox->containsObject(blank));
    d.step([&] { blank->setName(QStringLiteral("Named")); });
    EXPECT_FALSE(empty->containsObject(blank));

    VLMLiveFetch* projects = caches->assignableProjectsFetch();
    EXPECT_EQ(sortedNames(projects->objects()), names({"Launch", "Home"}));
    // A project on hold can still be given actions, while a completed one cannot: after these two
    // steps Home is left and Launch is gone.
    d.step([&] { d.o.home->setStatus(VLMStatusInactive); });
    d.step([&] { d.o.launch->task()->complete(); });
    EXPECT_EQ(sortedNames(projects->objects()), names({"Home"}));
    d.step([&] { d.o.home->setStatus(VLMStatusDropped); });
    EXPECT_EQ(projects->count(), 0);

    VLMLiveFetch* tags = caches->assignableTagsFetch();
    EXPECT_EQ(sortedNames(tags->objects()), names({"Errands", "Phone", "Waiting"}));
    // Phone was not changed itself, but it lies below Errands and goes with it. Waiting is on hold
    // and stays, since this fetch leaves out dropped tags and not inactive ones.
    d.step([&] { d.o.errands->setStatus(VLMStatusDropped); });
    EXPECT_EQ(sortedNames(tags->objects()), names({"Waiting"}));

    VLMLiveFetch* folders = caches->activeFoldersFetch();
    VLMFolder* sub = nullptr;
    d.step([&] {
        sub = static_cast<VLMFolder*>(d.context->insertNewObjectForEntityForName(VLMFolderEntityName));
        sub->setName(QStringLiteral("Sub"));
        sub->setParent(d.o.work);
    });
    EXPECT_EQ(sortedNames(folders->objects()), names({"Work", "Sub"}));
    // Hiding Work empties the fetch although Sub has no hidden date of its own: a folder is active
    // only if the folders above it are.
    d.step([&] { d.o.work->setDateHidden(d.package.clock.now); });
    EXPECT_EQ(folders->count(), 0);
}

// The managers of one set of caches against those of a fresh set, which compute everything anew.
void expectSameAsFresh(StoreDatabase& d, const std::vector<const TDOObject*>& sources, const char* after)
{
    // The kept set has followed the edits step by step, while the fresh one is built here on the
    // same store and context and has nothing cached. Any difference is therefore a change that the
    // kept set missed. The fresh set goes when the function returns.
    VLMDataStoreCaches* kept = d.caches();
    VLMDataStoreCaches fresh(d.store.get(), d.context);
    // Pointers to member functions let the same accessor be called on both sets, so a new manager
    // needs one more row here to be compared. The text names it in a failure.
    const std::pair<VLMCacheManager* (VLMDataStoreCaches::*)(), const char*> managers[] = {
        {&VLMDataStoreCaches::allTagsCacheManager, "all tags"},
        {&VLMDataStoreCaches::activeTagsCacheManager, "active tags"},
        {&VLMDataStoreCaches::allActionsInTasksCacheManager, "actions"},
        {&VLMDataStoreCaches::folderToAllProjectInfosCacheManager, "projects"},
        {&VLMDataStoreCaches::allFoldersCacheManager, "folders"},
    };
    for (const auto& [manager, name] : managers)
        for (const TDOObject* source : sources)
            EXPECT_EQ(sortedNames((kept->*manager)()->cacheForSourceObject(source)),
                      sortedNames((fresh.*manager)()->cacheForSourceObject(source)))
                << name << " below " << nameOf(source).toStdString() << " after " << after;
}

TEST(DataStoreCaches, CacheManagersAnswerWhatIsBelowEachSource)
{
    StoreDatabase d;
    VLMDataStoreCaches* c = d.caches();
    const Objects& o = d.o;
    // A null source asks about the whole database. What is below a source covers every level: Ship
    // gives Build and Announce, but also Email and Post, which are inside Announce. The source
    // itself is not in its own answer.
    const struct {
        VLMCacheManager* manager;
        const TDOObject* source;
        QStringList expected;
    } cases[] = {
        {c->allTagsCacheManager(), nullptr, names({"Errands", "Phone", "Waiting"})},
        {c->allTagsCacheManager(), o.errands, names({"Phone"})},
        {c->allTagsCacheManager(), o.phone, {}},
        {c->activeTagsCacheManager(), nullptr, names({"Errands", "Phone"})},
        {c->activeTagsCacheManager(), o.errands, names({"Phone"})},
        {c->allActionsInTasksCacheManager(), nullptr,
         names({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post", "Paint", "Taxes", "Groceries", "Old chore",
                "Abandoned", "Call plumber", "Buy milk", "Idea"})},
        {c->allActionsInTasksCacheManager(), o.launch->task(), names({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post"})},
        {c->allActionsInTasksCacheManager(), o.launch, names({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post"})},
        {c->allActionsInTasksCacheManager(), o.ship, names({"Build", "Announce", "Email", "Post"})},
        {c->allActionsInTasksCacheManager(), o.post, {}},
        {c->folderToAllProjectInfosCacheManager(), nullptr, names({"Launch", "Home"})},
        {c->folderToAllProjectInfosCacheManager(), o.work, names({"Launch"})},
        {c->allFoldersCacheManager(), nullptr, names({"Work"})},
        {c->allFoldersCacheManager(), o.work, {}},
    };
    // Names are compared sorted, so the table can list them in any order.
    for (const auto& k : cases)
        EXPECT_EQ(sortedNames(k.manager->cacheForSourceObject(k.source)), k.expected) << nameOf(k.source).toStdString();
    // Three sources were asked of this manager: null, Errands and Phone. Phone counts although
    // nothing is below it, so an empty answer is kept too. The requests to the active tags manager
    // are not counted here.
    EXPECT_EQ(c->allTagsCacheManager()->cachedSourceCount(), 3);
}

TEST(DataStoreCaches, CacheManagersKeepUpWithEveryKindOfEdit)
{
    StoreDatabase d;
    Objects& o = d.o;
    VLMFolder* life = nullptr;
    VLMContext* hardware = nullptr;
    // Life is made before the sources are listed, because it has to be one of them, and in a step
    // of its own that the undoing below never reaches.
    d.step([&] {
        life = static_cast<VLMFolder*>(d.context->insertNewObjectForEntityForName(VLMFolderEntityName));
        life->setName(QStringLiteral("Life"));
    });
    // The list mixes null, parents, leaves, project tasks, groups and folders, so that an edit is
    // checked both at the place something left and at the place it went to.
    const std::vector<const TDOObject*> sources{nullptr, o.errands, o.phone, o.waiting, o.launch->task(), o.home->task(),
                                                o.ship, o.announce, o.work, life};
    VLMDataStoreCaches* kept = d.caches();
    for (const TDOObject* s : sources) { // ask first, so every one of them is kept up
        kept->allTagsCacheManager()->cacheForSourceObject(s);
        kept->activeTagsCacheManager()->cacheForSourceObject(s);
        kept->allActionsInTasksCacheManager()->cacheForSourceObject(s);
        kept->folderToAllProjectInfosCacheManager()->cacheForSourceObject(s);
        kept->allFoldersCacheManager()->cacheForSourceObject(s);
    }
    // The edits run in this order and build on each other: Ship is moved into Home and loses
    // Announce before it becomes a project, and Home is put into Work after Work went into Life.
    // Moving a row changes what the later ones act on.
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a new tag below a child tag", [&] { hardware = static_cast<VLMContext*>(d.context->insertNewObjectForEntityForName(VLMContextEntityName));
                                              hardware->setName(QStringLiteral("Hardware"));
                                              // Phone is itself below Errands, so the new tag is
                                              // two levels down and must appear in the answers for
                                              // both, and in the one for null.
                                              hardware->setParent(o.phone); }},
        {"a tag moved below another", [&] { o.phone->setParent(o.waiting); }},
        {"a parent tag put on hold", [&] { o.errands->setStatus(VLMStatusInactive); }},
        {"a tag made active again", [&] { o.waiting->setStatus(VLMStatusActive); }},
        {"a group moved to another project", [&] { o.ship->setParent(o.home->task()); }},
        {"a folder moved into another", [&] { o.work->setParent(life); }},
        {"a project moved out of its folder", [&] { o.launch->setFolder(nullptr); }},
        {"a project moved into a folder", [&] { o.home->setFolder(o.work); }},
        {"a group deleted", [&] { d.context->deleteObject(o.announce); }},
        {"a group made a project", [&] { o.ship->becomeProjectInFolder(life, 0, {}); }},
        {"a new inbox action", [&] { VLMTask::createInboxInEditingContext(d.context, true)->setName(QStringLiteral("New")); }},
    };
    for (const auto& e : edits) {
        // Each edit is a step of its own, which the second loop relies on to take them back one at
        // a time.
        d.step(e.edit);
        expectSameAsFresh(d, sources, e.name);
    }
    // And every step back.
    for (size_t i = std::size(edits); i-- > 0;) {
        // The condition tests i before lowering it, so with eleven edits the body runs with 10
        // down to 0 and the unsigned index is never used after wrapping. That is newest first, the
        // order in which undo works.
        d.undoStep();
        // The joined text is a temporary, but it lives until the call has returned, so the pointer
        // passed stays valid throughout.
        expectSameAsFresh(d, sources, (std::string("undoing ") + edits[i].name).c_str());
    }
    // Announce was deleted on the way, so its answer had to be emptied and then filled again by
    // the undo.
    EXPECT_EQ(sortedNames(kept->allActionsInTasksCacheManager()->cacheForSourceObject(o.announce)), names({"Email", "Post"}));
}

TEST(DataStoreCaches, ADeletedSourceKeepsNothingAndAResetForgetsEverything)
{
    StoreDatabase d;
    VLMCacheManager* tags = d.caches()->allTagsCacheManager();
    // Asked before the deletion, so that there is a kept answer that could go stale.
    EXPECT_EQ(sortedNames(tags->cacheForSourceObject(d.o.errands)), names({"Phone"}));
    d.step([&] { d.context->deleteObject(d.o.errands); });
    EXPECT_TRUE(tags->cacheForSourceObject(d.o.errands).isEmpty());
    // Deleting Errands deletes Phone below it as well, so Waiting is the only tag left.
    EXPECT_EQ(sortedNames(tags->cacheForSourceObject(nullptr)), names({"Waiting"}));
    d.undoStep();
    // The undo brings back the same object, so the old pointer works as a source again.
    EXPECT_EQ(sortedNames(tags->cacheForSourceObject(d.o.errands)), names({"Phone"}));
    d.context->reset();
    // A reset drops the context's objects, so an answer kept past it would point at objects that
    // are gone. Asking again afterwards finds nothing.
    EXPECT_EQ(tags->cachedSourceCount(), 0);
    EXPECT_TRUE(tags->cacheForSourceObject(nullptr).isEmpty());
}

TEST(DataStoreCaches, TheInboxCleanUpSettingReadsOnlyWhatItCanUse)
{
    StoreDatabase d;
    VLMDataStoreCaches* caches = d.caches();
    // Until the person chooses: an item given a project leaves the inbox.
    EXPECT_EQ(caches->requiredRelationshipToProcessInboxItem(), VLMInboxCleanupRequiresProject);
    // A whole number made of known bits is taken as it is: 3 is project and tag together. Other
    // numbers, with an unknown bit, a sign or a fraction, read as never, so a setting that is not
    // understood moves nothing out of the inbox. A value that is no number at all counts as not
    // set.
    const struct {
        QVariant stored;
        int read;
    } stored[] = {
        {qint64(1), VLMInboxCleanupRequiresProject},
        {qint64(3), VLMInboxCleanupRequiresProject | VLMInboxCleanupRequiresTag},
        {qint64(9), VLMInboxCleanupNever},
        {qint64(-1), VLMInboxCleanupNever},
        {2.5, VLMInboxCleanupNever},
        {QStringLiteral("2"), VLMInboxCleanupRequiresProject}, // another kind: the default
    };
    for (const auto& s : stored) {
        d.step([&] { caches->settingWrapper()->setObjectForKey(s.stored, VLMSettingRequiredRelationshipToProcessInboxItem); });
        EXPECT_EQ(caches->requiredRelationshipToProcessInboxItem(), s.read) << s.stored.toString().toStdString();
    }
    // Writing is more lenient than reading: 7 is cut down to the known bits, 3, before it is
    // stored, whereas a stored 9 is not cut down to 1 but reads as never.
    d.step([&] { caches->setRequiredRelationshipToProcessInboxItem(7); });
    EXPECT_EQ(caches->requiredRelationshipToProcessInboxItem(), 3);
    d.undoStep();
    EXPECT_EQ(caches->requiredRelationshipToProcessInboxItem(), VLMInboxCleanupRequiresProject); // the "2" stored last reads as the default

    // Now Idea has a project and no tag, and Milk has a tag and no project, so each of the two
    // requirements is met by exactly one of them.
    d.step([&] { d.o.idea->setAssignedProjectTask(d.o.home->task()); });
    // With both bits set an item needs both, so neither qualifies. Never is met by nothing,
    // whatever the item has. Groceries stays false throughout because the question applies to
    // inbox items alone.
    const struct {
        int requirement;
        bool milk, idea, groceries;
    } items[] = {
        {VLMInboxCleanupNever, false, false, false},
        {VLMInboxCleanupRequiresProject, false, true, false},
        {VLMInboxCleanupRequiresTag, true, false, false},
        {VLMInboxCleanupRequiresProject | VLMInboxCleanupRequiresTag, false, false, false},
    };
    for (const auto& i : items) {
        d.step([&] { caches->setRequiredRelationshipToProcessInboxItem(i.requirement); });
        EXPECT_EQ(caches->inboxItemHasRequiredRelationships(d.o.milk), i.milk) << i.requirement;
        EXPECT_EQ(caches->inboxItemHasRequiredRelationships(d.o.idea), i.idea) << i.requirement;
        EXPECT_EQ(caches->inboxItemHasRequiredRelationships(d.o.groceries), i.groceries) << "not in the inbox";
    }
}

TEST(DataStoreCaches, TheInboxCleanUpMovesOutTheItemsThatHaveWhatItAsks)
{
    StoreDatabase d;
    VLMDataStoreCaches* caches = d.caches();
    // Idea gets a project; Milk has only its tag.
    d.step([&] { d.o.idea->setAssignedProjectTask(d.o.home->task()); });
    ASSERT_TRUE(d.o.idea->isInInbox()) << "an assignment alone keeps the item in the inbox";
    // Checked first so that Milk staying in the inbox below can be put down to the setting and not
    // to a missing tag.
    ASSERT_TRUE(d.o.milk->isTagged());

    const int steps = d.undo.undoCount();
    // The result is the number of items moved: Idea is the one with a project, which the default
    // setting asks for.
    EXPECT_EQ(VLMCleanUpInbox(d.store.get()), 1);
    EXPECT_FALSE(d.o.idea->isInInbox());
    // Until now the project was only assigned. The clean-up makes it the project that really
    // contains the item.
    EXPECT_EQ(d.o.idea->containingProject(), d.o.home->task());
    EXPECT_TRUE(d.o.milk->isInInbox()) << "a tag is not what the default asks for";
    EXPECT_EQ(d.undo.undoCount(), steps + 1);
    EXPECT_EQ(d.undo.undoActionName(), QStringLiteral("Clean Up"));

    // Asking for a tag: Milk goes into the single-actions project.
    d.step([&] { caches->setRequiredRelationshipToProcessInboxItem(VLMInboxCleanupRequiresTag); });
    // Milk meets the requirement but names no project to go to, so the default single-actions
    // project takes it, and is made if there is none.
    EXPECT_EQ(VLMCleanUpInbox(d.store.get()), 1);
    EXPECT_FALSE(d.o.milk->isInInbox());
    // Passing false makes nothing, so a project returned here must have been made by the clean-up
    // itself.
    VLMProjectInfo* singletons = caches->defaultSingletonProjectCreateIfMissing(false);
    ASSERT_TRUE(singletons);
    EXPECT_EQ(d.o.milk->containingProject(), singletons->task());

    // Undo brings it back to the inbox; a clean-up with nothing to do adds no step.
    d.undoStep();
    EXPECT_TRUE(d.o.milk->isInInbox());
    d.step([&] { caches->setRequiredRelationshipToProcessInboxItem(VLMInboxCleanupNever); });
    // Counted after the setting was changed, since that change is a step too and would otherwise
    // look like one from the clean-up.
    const int before = d.undo.undoCount();
    EXPECT_EQ(VLMCleanUpInbox(d.store.get()), 0);
    EXPECT_TRUE(d.o.milk->isInInbox());
    EXPECT_EQ(d.undo.undoCount(), before);
}

TEST(DataStoreCaches, TheDefaultSingleActionsProjectIsMadeOnceAsOneUndoStep)
{
    StoreDatabase d;
    VLMDataStoreCaches* caches = d.caches();
    platform::Error error;
    // Finding no project when none may be made is an ordinary answer and not a failure: the result
    // is null and the error stays empty.
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(false, &error), nullptr);
    EXPECT_TRUE(error.isNull());

    const int undoSteps = d.undo.undoCount();
    // Called outside step, so the one undo step counted below is the method's own, and the pending
    // changes are processed by hand.
    VLMProjectInfo* made = caches->defaultSingletonProjectCreateIfMissing(true, &error);
    d.context->processPendingChanges();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->containsSingletonActions());
    EXPECT_EQ(made->task()->name(), QStringLiteral("Miscellaneous"));
    EXPECT_EQ(made->folder(), nullptr);
    EXPECT_EQ(d.undo.undoCount(), undoSteps + 1);
    // The setting now names the project, so a second request to create finds it and makes no
    // other.
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(true), made);
    EXPECT_TRUE(caches->assignableProjectsFetch()->containsObject(made));

    d.undoStep();
    EXPECT_TRUE(made->isDeleted());
    // The project and the setting that names it go in the same undo step. Otherwise the setting
    // would be left pointing at a deleted project.
    EXPECT_FALSE(caches->settingWrapper()->hasPersistentObjectForKey(VLMSettingDefaultSingletonProject));
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(false), nullptr);
    d.undo.redo();
    d.context->processPendingChanges();
    // Redo restores both, and the setting leads to the same object as before.
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(false), made);

    // Another project only when it is a single-actions list.
    EXPECT_FALSE(caches->setDefaultSingletonProject(d.o.home, &error));
    EXPECT_EQ(error.domain(), VLMErrorDomain);
    EXPECT_EQ(error.code(), VLMErrorNotASingleActionsProject);
    // The type is set first, because the call refuses a project that is not a single-actions list.
    // Both are in one step, so one undo would take back both.
    d.step([&] {
        d.o.home->setProjectType(VLMProjectTypeSingleActions);
        EXPECT_TRUE(caches->setDefaultSingletonProject(d.o.home));
    });
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(false), d.o.home);
    // A list that is done no longer takes items.
    d.step([&] { d.o.home->task()->complete(); });
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(false), nullptr);
    // Null is accepted and clears the setting, so no object is stored under the key any more.
    d.step([&] { caches->setDefaultSingletonProject(nullptr); });
    EXPECT_FALSE(caches->settingWrapper()->hasPersistentObjectForKey(VLMSettingDefaultSingletonProject));
}

TEST(DataStoreCaches, AReadOnlyStoreMakesNoProject)
{
    StoreDatabase d;
    // The second store reads the package, so the database has to be saved there before it is
    // opened.
    ASSERT_TRUE(d.store->saveTransaction(nullptr));
    auto reader = d.package.openReadOnly();
    ASSERT_TRUE(reader);
    // The reader is a store of its own and gets its own caches. It can fetch as usual: Buy milk
    // and Idea are in its inbox.
    VLMDataStoreCaches* caches = VLMDataStoreCaches::forDataStore(reader.get());
    ASSERT_NE(caches, nullptr);
    EXPECT_EQ(caches->inboxTasksFetch()->count(), 2);
    platform::Error error;
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(true, &error), nullptr);
    EXPECT_EQ(error.code(), VLMErrorReadOnly);
    // The refusal came before anything was made: the projects are still Launch and Home.
    EXPECT_TRUE(reader->editingContext()->executeFetchRequest({VLMProjectInfoEntityName, nullptr, {}, {}}).size() == 2);
}

} // namespace
