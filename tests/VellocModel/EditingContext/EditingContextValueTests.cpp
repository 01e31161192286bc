// The editing context beyond change tracking: fetching by class and primary
// key, missing-object and validation errors as shown, the forecast tag, the
// sync priority of a save, the filtering request, the fault hook, undo
// housekeeping, and the save, deletion and reset notifications.
#include "StoreTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Collects the notifications of one name posted for one object, in the order they arrive, so that
// a test can count them and look inside. The observer captures this, so a Posted has to stay where
// it was built: a copy would not be the one its callback fills.
struct Posted {
    std::vector<platform::Notification> seen;
    // Declared after seen, so it is destroyed before it: the registration's token goes while the
    // vector its callback appends to still exists.
    platform::ObservationToken token;
    Posted(const QString& name, const void* object)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            name, object, [this](const platform::Notification& n) { seen.push_back(n); });
    }
};

} // namespace

// Runs the hits first and then a table of misses. The misses must all look alike to a caller: a
// null result and an error recognised as a missing object, whatever the reason the key led
// nowhere.
TEST(EditingContextValues, FetchObjectByClassAndPrimaryKey)
{
    Fixture f;
    VLMFolder* folder = f.folder("F");
    VLMProjectInfo* project = f.project("P", folder);
    VLMTask* action = f.action("a", project->task());
    VLMContext* tag = f.tag("T");
    // This key serves two entities below: asked of VLMProjectInfo it gives the project, asked of
    // VLMTask it gives the project's task. The key alone therefore does not identify an object;
    // the class or entity asked for decides.
    const QString pk = project->persistentIdentifier();

    // Without an entity name the class's own entity is searched.
    EXPECT_EQ(f.context.fetchObject<VLMFolder>(folder->persistentIdentifier()), folder);
    EXPECT_EQ(f.context.fetchObject<VLMProjectInfo>(pk), project);
    EXPECT_EQ(f.context.fetchObject<VLMTask>(pk), project->task()); // one key names the project
    EXPECT_EQ(f.context.fetchObject<VLMContext>(tag->persistentIdentifier()), tag);
    // Naming the entity explicitly must give the same answer as letting the class choose it.
    EXPECT_EQ(f.context.fetchObject<VLMTask>(action->persistentIdentifier(), VLMTaskEntityName), action);
    // A class several entities share: the first entity holding the key.
    EXPECT_EQ(f.context.fetchObject<VLMNamedObject>(tag->persistentIdentifier()), tag);
    EXPECT_EQ(f.context.objectWithPrimaryKey(VLMFolderEntityName, folder->persistentIdentifier()), folder);

    // The lookup takes its error pointer as an argument so that the loop can run the same miss
    // twice, once with somewhere to put the error and once with null.
    struct Miss {
        const char* name;
        std::function<TDOObject*(platform::Error*)> fetch;
    };
    const QString folderKey = folder->persistentIdentifier();
    // The third row is the subtle one: pk does exist among VLMTaskEntityName, but what it names is
    // a VLMTask and not the VLMFolder asked for, so a hit of the wrong class counts as missing
    // instead of being handed back under a false type.
    for (const Miss& m : {Miss{"no such key", [&](platform::Error* e) { return f.context.fetchObject<VLMTask>("nope", {}, e); }},
                          Miss{"a folder's key asked of projects",
                               [&](platform::Error* e) { return f.context.fetchObject<VLMProjectInfo>(folderKey, {}, e); }},
                          Miss{"the entity holds another class",
                               [&](platform::Error* e) { return f.context.fetchObject<VLMFolder>(pk, VLMTaskEntityName, e); }},
                          Miss{"no entity holds it", [&](platform::Error* e) { return f.context.fetchObject<VLMObject>("nope", {}, e); }},
                          Miss{"by entity", [&](platform::Error* e) { return f.context.objectWithPrimaryKey(VLMContextEntityName, pk, e); }}}) {
        // A new error for each row, so that one left by the row before cannot satisfy the checks.
        platform::Error error;
        EXPECT_EQ(m.fetch(&error), nullptr) << m.name;
        EXPECT_TRUE(error.is(TDOErrorDomain, TDOErrorMissingObject)) << m.name;
        EXPECT_TRUE(TDOErrorCausedByMissingObject(error)) << m.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << m.name;
        EXPECT_EQ(m.fetch(nullptr), nullptr) << m.name; // no error asked for
    }
    // A deleted object is not found either.
    ASSERT_TRUE(f.context.deleteObject(tag));
    // The deletion has been neither settled nor saved at this point, so the lookup has to respect
    // it at once. The deleted tag can still be asked for its identifier.
    EXPECT_EQ(f.context.fetchObject<VLMContext>(tag->persistentIdentifier()), nullptr);
}

// Checks the error for several missing keys, then that TDOErrorCausedByMissingObject picks out
// missing objects even when they are wrapped in something else.
TEST(EditingContextValues, MissingObjectsAreToldApartFromOtherFailures)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    platform::Error several;
    // One key of three exists. A partial result is returned along with the error, so a caller must
    // not read an error as "nothing found", nor a non-empty result as success.
    const auto found = f.context.lookupObjectsWithPersistentIdentifiers({a->persistentIdentifier(), "x", "y"}, VLMTaskEntityName, &several);
    EXPECT_EQ(found, std::vector<TDOObject*>{a});
    EXPECT_TRUE(several.is(TDOErrorDomain, TDOErrorMultipleMissingObjects));
    // Pins the number behind the constant as well as its name, so renumbering the codes fails
    // here.
    EXPECT_EQ(several.code(), 14);
    EXPECT_EQ(several.localizedDescription(), QStringLiteral("Unable to find multiple objects by persistent identifier."));
    // One detailed error for each key not found, here "x" and "y"; the key that was found adds
    // none.
    EXPECT_EQ(several.userInfoValue(TDODetailedErrorsKey).toList().size(), 2);

    struct Case {
        const char* name;
        platform::Error error;
        bool missing;
    };
    const platform::Error one = VLMEditingContext::missingObjectError(VLMTaskEntityName, "x");
    const platform::Error other = platform::Error::make(TDOErrorDomain, TDOErrorInvalidValue, "bad");
    // The row "under another error" has the same outer domain and code as "another failure", yet
    // expects the opposite answer. The difference is the underlying error, so the check has to
    // look beneath the outermost one.
    for (const Case& c : {Case{"one lookup", one, true}, Case{"several lookups", several, true},
                          Case{"under another error", other.withUnderlyingError(one), true},
                          Case{"another failure", other, false}, Case{"no error", platform::Error(), false}})
        EXPECT_EQ(TDOErrorCausedByMissingObject(c.error), c.missing) << c.name;
}

// Feeds hand-made errors through the summary and compares the text exactly, line breaks included.
// Domain and code must come through unchanged in every case, rewritten or not.
TEST(EditingContextValues, ValidationErrorsAreSummarisedForShowing)
{
    // Numbers the problems from 1, so the expected text shows both their order and where the list
    // is cut off.
    auto listOf = [](int n) {
        QVariantList errors;
        for (int i = 1; i <= n; ++i)
            errors << QVariant::fromValue(platform::Error::make(platform::CocoaErrorDomain, 1570, QStringLiteral("Problem %1.").arg(i)));
        return errors;
    };
    struct Case {
        const char* name;
        platform::Error error;
        QString description; // empty: unchanged
    };
    // Builds an error that qualifies for a summary except where the code passed in rules it out.
    // The extra entry "kept" is there to show that rewriting the description leaves the rest of
    // the user info in place.
    auto multiple = [&](int code, int n) {
        return platform::Error(platform::CocoaErrorDomain, code,
                               {{platform::LocalizedDescriptionKey, QStringLiteral("Several.")},
                                {TDODetailedErrorsKey, listOf(n)},
                                {QStringLiteral("kept"), 7}});
    };
    for (const Case& c : {
             // Above three problems the text is cut: the count says 4, the second line announces
             // the first three, and "Problem 4." is left out. It remains in the detailed list,
             // which is compared further down.
             Case{"four", multiple(1560, 4),
                  "4 validation errors have occurred.\nThe first three are:\nProblem 1.\nProblem 2.\nProblem 3.\n"},
             Case{"three", multiple(1560, 3), "3 validation errors have occurred:\nProblem 1.\nProblem 2.\nProblem 3.\n"},
             Case{"two", multiple(1560, 2), "2 validation errors have occurred:\nProblem 1.\nProblem 2.\n"},
             Case{"lowest code", multiple(1024, 2), "2 validation errors have occurred:\nProblem 1.\nProblem 2.\n"},
             Case{"highest code", multiple(2047, 2), "2 validation errors have occurred:\nProblem 1.\nProblem 2.\n"},
             Case{"below the range", multiple(1023, 2), {}},
             Case{"above the range", multiple(2048, 2), {}},
             Case{"another domain",
                  platform::Error(TDOErrorDomain, 1560, {{platform::LocalizedDescriptionKey, "x"}, {TDODetailedErrorsKey, listOf(2)}}), {}},
             Case{"no list", platform::Error::make(platform::CocoaErrorDomain, 1570, "Missing."), {}},
         }) {
        const platform::Error shown = TDOErrorSummarizingValidationErrors(c.error);
        EXPECT_EQ(shown.domain(), c.error.domain()) << c.name;
        EXPECT_EQ(shown.code(), c.error.code()) << c.name;
        if (c.description.isEmpty()) {
            // Comparing the whole user info, not just the description, shows that an error which
            // does not qualify passes through untouched.
            EXPECT_EQ(shown.userInfo(), c.error.userInfo()) << c.name;
        } else {
            EXPECT_EQ(shown.localizedDescription(), c.description) << c.name;
            EXPECT_EQ(shown.userInfoValue(QStringLiteral("kept")), 7) << c.name;
            EXPECT_EQ(shown.userInfoValue(TDODetailedErrorsKey), c.error.userInfoValue(TDODetailedErrorsKey)) << c.name;
        }
    }

    // What validation itself reports takes that form.
    Fixture f;
    // The link is validated as inserted, with nothing set on it, which yields two problems and so
    // a real error that qualifies for the summary.
    auto* link = static_cast<VLMTaskToTag*>(f.context.insertNewObjectForEntityForName(VLMTaskToTagEntityName));
    platform::Error error;
    ASSERT_FALSE(link->validateForInsert(&error));
    EXPECT_TRUE(TDOErrorSummarizingValidationErrors(error).localizedDescription().startsWith("2 validation errors have occurred:\n"));
}

// Follows the setting through setting, replacing, undoing, deleting the tag and clearing, while an
// observer records each change. The steps build on one another, so their order matters for the
// list compared near the end.
TEST(EditingContextValues, TheForecastTagIsAnUndoableSettingThatFollowsItsTag)
{
    Fixture f;
    VLMContext* tag = f.tag("Forecast");
    VLMContext* other = f.tag("Other");
    f.settle();
    EXPECT_EQ(f.context.blessedTag(), nullptr);
    QVariantList heard;
    // The callback ignores the value it is passed and reads blessedTag() back, so the record shows
    // what the context answers at the moment observers are told.
    VLMSettingObservation observation = f.context.settingWrapper()->addObserverForSettingNamed(
        VLMSettingBlessedTag, [&](const QVariant&) { heard << QVariant::fromValue<void*>(f.context.blessedTag()); });
    auto tagged = [&](VLMContext* t) { return QVariant::fromValue<void*>(t); };

    f.step([&] { f.context.setBlessedTag(tag); });
    EXPECT_EQ(f.context.blessedTag(), tag);
    f.step([&] { f.context.setBlessedTag(other); });
    // Undoing the second choice returns to the first tag, not to having none.
    f.undo.undo();
    EXPECT_EQ(f.context.blessedTag(), tag);
    // Deleting the tag clears it; undoing the deletion brings it back.
    f.step([&] { ASSERT_TRUE(f.context.deleteObject(tag)); });
    EXPECT_EQ(f.context.blessedTag(), nullptr);
    f.undo.undo();
    EXPECT_EQ(f.context.blessedTag(), tag);
    f.step([&] { f.context.setBlessedTag(nullptr); });
    EXPECT_EQ(f.context.blessedTag(), nullptr);
    // The six entries are, in order: set to tag, set to other, undo back to tag, cleared by the
    // deletion, restored by undo, and cleared by hand. A doubled or skipped announcement would
    // change the list.
    EXPECT_EQ(heard, (QVariantList{tagged(tag), tagged(other), tagged(tag), tagged(nullptr), tagged(tag), tagged(nullptr)}));

    // A tag of another database is refused.
    Fixture elsewhere;
    // Refusal is silent: the tag stays null and the observer's count stays at the six entries
    // above.
    f.context.setBlessedTag(elsewhere.tag("Theirs"));
    EXPECT_EQ(f.context.blessedTag(), nullptr);
    EXPECT_EQ(heard.size(), 6);
}

// Saves the choice with one store and reads it back through another opened on the same package.
TEST(EditingContextValues, TheForecastTagIsKeptWithTheDatabase)
{
    storetest::Package pkg;
    QString id;
    {
        // This store lives only inside the block, so it is gone before the package is opened
        // again. Objects belong to their context, which is why just the identifier is carried out.
        auto store = pkg.create();
        auto* tag = static_cast<VLMContext*>(store->editingContext()->insertNewObjectForEntityForName(VLMContextEntityName));
        id = tag->persistentIdentifier();
        store->editingContext()->setBlessedTag(tag);
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    auto store = pkg.open(false);
    ASSERT_TRUE(store && store->editingContext()->blessedTag());
    EXPECT_EQ(store->editingContext()->blessedTag()->persistentIdentifier(), id);
}

// A save that touches an action or a tag gets priority 1; one with nothing but settings or
// perspectives gets 0.
TEST(EditingContextValues, SyncPriorityOfTheLastSave)
{
    storetest::Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    EXPECT_EQ(c->syncPriorityForLastSaveOperation(), 0);
    struct Step {
        const char* name;
        std::function<void()> edit;
        int priority;
    };
    // Inserted before the loop because later rows edit and delete the same action. The first row's
    // edit is empty and simply saves this insertion.
    VLMTask* task = VLMTask::createInboxInEditingContext(c, true);
    // The rows share one store and run in order, each followed by its own save. The rows expecting
    // 0 come after a save that gave 1, so a value left over from the previous save would be
    // noticed.
    for (const Step& s : {Step{"a new action", [] {}, 1},
                          Step{"a setting only", [&] { c->settingWrapper()->setFeatureTipsEnabled(false); }, 0},
                          Step{"an action and a setting", [&] {
                                   task->setFlagged(true);
                                   // An earlier row saved this setting as false, so true is a real
                                   // change. The mixed save still gives 1: the action decides, and
                                   // the setting does not lower it.
                                   c->settingWrapper()->setFeatureTipsEnabled(true);
                               }, 1},
                          Step{"a perspective only", [&] { c->insertNewObjectForEntityForName(VLMPerspectiveEntityName); }, 0},
                          Step{"a tag", [&] { c->insertNewObjectForEntityForName(VLMContextEntityName); }, 1},
                          Step{"a deletion", [&] { ASSERT_TRUE(c->deleteObject(task)); }, 1}}) {
        s.edit();
        ASSERT_TRUE(store->saveTransaction(nullptr)) << s.name;
        EXPECT_EQ(c->syncPriorityForLastSaveOperation(), s.priority) << s.name;
    }
}

TEST(EditingContextValues, DelayedFilteringRequestAndFaultHook)
{
    Fixture f;
    Posted posted(VLMEditingContextDelayedFilteringRequestNotification, &f.context);
    f.context.postDelayedFilteringRequest();
    ASSERT_EQ(posted.seen.size(), 1u);
    EXPECT_EQ(posted.seen[0].object, &f.context);

    const platform::Error fault = platform::Error::make(TDOErrorDomain, 9, "The data could not be read.");
    // With no handler installed the answer is false; once one is installed, its own true is what
    // comes back.
    EXPECT_FALSE(f.context.handleFaultFulfillmentError(fault)); // nobody handles it
    platform::Error handed;
    f.context.setFaultFulfillmentErrorHandler([&](const platform::Error& e) {
        handed = e;
        return true;
    });
    EXPECT_TRUE(f.context.handleFaultFulfillmentError(fault));
    EXPECT_TRUE(handed.is(TDOErrorDomain, 9));
}

// Undo through the model: registration honours disable/enable, what undo
// registers goes onto the redo stack, and the stacks can be emptied.
TEST(EditingContextValues, UndoHousekeeping)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    f.settle();
    // Empties the stack of what creating the action registered. Otherwise canUndo() would be true
    // below even if the disabled edit had registered nothing.
    f.undo.removeAllActions();

    // The edit made while registration is off still takes effect. It becomes the starting point,
    // which is why the later undo arrives at "quiet" and not at "a".
    f.undo.disableUndoRegistration();
    f.step([&] { a->setName("quiet"); });
    f.undo.enableUndoRegistration();
    EXPECT_FALSE(f.undo.canUndo());

    f.step([&] { a->setName("loud"); });
    ASSERT_TRUE(f.undo.canUndo());
    f.undo.undo();
    EXPECT_EQ(a->name(), QStringLiteral("quiet"));
    EXPECT_TRUE(f.undo.canRedo()); // registered while undoing
    f.undo.redo();
    EXPECT_EQ(a->name(), QStringLiteral("loud"));
    EXPECT_TRUE(f.undo.canUndo());

    // Emptying the stacks forgets the steps without reversing them, so the name stays "loud".
    f.context.removeAllActionsFromUndoManager();
    EXPECT_FALSE(f.undo.canUndo());
    EXPECT_FALSE(f.undo.canRedo());
    EXPECT_EQ(a->name(), QStringLiteral("loud"));
    VLMEditingContext alone; // without an undo manager: nothing to do
    alone.removeAllActionsFromUndoManager();
}

// Walks through two saves with a deletion between them, then a save with no changes, and finally a
// reset.
TEST(EditingContextValues, SaveDeletionAndResetNotifications)
{
    storetest::Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    VLMTask* kept = VLMTask::createInboxInEditingContext(c, true);
    VLMTask* gone = VLMTask::createInboxInEditingContext(c, true);
    // Saving here turns both actions into stored objects, so that the next save reports them as
    // updated and deleted rather than as inserted.
    ASSERT_TRUE(store->saveTransaction(nullptr));

    // Registered after the first save, so the count starts with the second one.
    Posted saved(TDOEditingContextDidSaveNotification, c);
    VLMTask* fresh = VLMTask::createInboxInEditingContext(c, true);
    kept->setName("renamed");
    Posted preparing(TDOEditingContextObjectsPreparingToBeDeletedNotification, c);
    Posted willDelete(TDOEditingContextObjectsWillBeDeletedNotification, c);
    ASSERT_TRUE(c->deleteObject(gone));
    // Both notices come from deleteObject itself; the save has not happened yet.
    ASSERT_EQ(preparing.seen.size(), 1u);
    ASSERT_EQ(willDelete.seen.size(), 1u);
    EXPECT_EQ(TDOObjectSetFromUserInfo(willDelete.seen[0].userInfo, TDODeletedObjectsKey), (TDOObjectSet{gone}));
    ASSERT_TRUE(store->saveTransaction(nullptr));
    ASSERT_EQ(saved.seen.size(), 1u);
    const QVariantMap& info = saved.seen[0].userInfo;
    EXPECT_EQ(TDOObjectSetFromUserInfo(info, TDOInsertedObjectsKey), (TDOObjectSet{fresh}));
    // Checks membership and not equality, since this test does not claim that kept is the only
    // object updated.
    EXPECT_TRUE(TDOObjectSetFromUserInfo(info, TDOUpdatedObjectsKey).contains(kept));
    EXPECT_EQ(TDOObjectSetFromUserInfo(info, TDODeletedObjectsKey), (TDOObjectSet{gone}));
    ASSERT_TRUE(store->saveTransaction(nullptr)); // nothing to save: nothing to tell
    EXPECT_EQ(saved.seen.size(), 1u);

    std::vector<QString> order;
    // Noted inside the callback, because after the reset it can no longer be seen whether the
    // objects were still alive when the notice was given.
    bool liveAtWill = false;
    auto will = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextWillResetNotification, c, [&](const platform::Notification&) {
            order.push_back("will");
            liveAtWill = !kept->hasBeenDeletedOrInvalidated();
        });
    auto did = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextDidResetNotification, c, [&](const platform::Notification&) { order.push_back("did"); });
    c->reset();
    EXPECT_EQ(order, (std::vector<QString>{"will", "did"}));
    EXPECT_TRUE(liveAtWill);
    // The reset invalidates the object, but the pointer can still be asked about its state.
    EXPECT_TRUE(kept->hasBeenDeletedOrInvalidated());
}
