// The perspectives of a database as the application lists them: the wrapper
// (lookups, new perspectives, legacy identifiers) and the controller (the
// ordered list, moves, favourites, following the database).
#include "PerspectiveTestSupport.h"
#include "StoreTestSupport.h"

#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <gtest/gtest.h>

using namespace perspectivetest;

namespace {

// Expected order of the built-in part of the list. Its size doubles as the index where custom
// perspectives begin: with seven tabs, the first custom one sits at index 7.
const QStringList tabs{VLMSidebarTabIdentifierInbox,        VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                       VLMSidebarTabIdentifierForecast,     VLMSidebarTabIdentifierFlaggedItems,
                       VLMSidebarTabIdentifierNearbyItems, VLMSidebarTabIdentifierReview};

// Keeps the controller's own order rather than sorting, so comparisons against the result check
// order as well as content.
QStringList listedNames(const VLMPerspectivesController& controller)
{
    QStringList out;
    for (const VLMPerspectiveProtocol* p : controller.perspectives())
        out << p->name();
    return out;
}

// The order is stored as a list of variants. A value that isn't a list gives an empty result here,
// so a missing setting would show up as a failed comparison rather than a crash.
QStringList identifiersOfSetting(const QVariant& value)
{
    QStringList out;
    for (const QVariant& v : value.toList())
        out << v.toString();
    return out;
}

// Counts the delegate callbacks, so a test can compare them with the key-value announcements it
// observes separately.
struct Delegate : VLMPerspectivesControllerDelegate {
    int changes = 0;
    void perspectivesControllerDidChangePerspectives(VLMPerspectivesController*) override { ++changes; }
};

// Favourites are a user preference: each test starts from the default.
struct FavouritesReset {
    // Restoring on entry clears what an earlier test may have left behind. Restoring in the
    // destructor also covers a test that a failed ASSERT leaves early.
    FavouritesReset() { VLMPerspectivesController::favoritesPreference()->restoreDefaultValue(); }
    ~FavouritesReset() { VLMPerspectivesController::favoritesPreference()->restoreDefaultValue(); }
};

} // namespace

// Walks one database through the default order, a customized order, a reset and the undo of that
// reset. The steps build on each other, so a move added in the middle changes the positions and
// counts expected below it.
TEST(PerspectivesController, ListsTheTabsThenCustomPerspectivesByNameAndMovesThem)
{
    Database db;
    VLMPerspective *gamma10 = nullptr, *alpha = nullptr;
    db.step([&] {
        // The names and their creation order are picked to catch a naive sort. Plain character
        // comparison would put "Beta" before "alpha" and "gamma 10" before "gamma 9"; the list
        // must ignore case and compare the numbers by value.
        gamma10 = db.perspective(QStringLiteral("gamma 10"), {});
        db.perspective(QStringLiteral("Beta"), {});
        db.perspective(QStringLiteral("gamma 9"), {});
        alpha = db.perspective(QStringLiteral("alpha"), {});
        // A reserved perspective exists in the database but must stay out of the list. The name
        // check below runs to the end of the list, so it would expose this one.
        db.perspective(QStringLiteral("Hidden"), {{VLMPerspectiveReservedKey, true}});
    });
    Delegate delegate;
    // The delegate is declared before the controller that points to it, so it is destroyed after
    // it.
    VLMPerspectivesController controller(&db.context, &delegate);
    EXPECT_EQ(controller.perspectiveIdentifiers().mid(0, tabs.size()), tabs) << "the tabs first, the reserved Search tab left out";
    EXPECT_EQ(listedNames(controller).mid(tabs.size()),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma 9"), QStringLiteral("gamma 10")}));
    EXPECT_FALSE(controller.userHasCustomizedPerspectiveOrder());

    int announced = 0;
    // Registered after the list was first built, so the count starts with the moves. The counter
    // is declared before the token and therefore outlives it.
    platform::ObservationToken token =
        controller.addObserver(VLMPerspectivesControllerPerspectivesKey, 0, [&](const platform::KeyValueChange&) { ++announced; });

    // Down past its own place: the index counts the list as it was.
    db.step([&] { ASSERT_TRUE(controller.movePerspective(VLMSidebarTabIdentifierInbox, 3)); });
    // Index 3 named the slot before Forecast while Inbox still stood at 0. Taking Inbox out shifts
    // that slot down by one, so it lands at index 2, between Tags and Forecast.
    EXPECT_EQ(controller.perspectiveIdentifiers().mid(0, 4),
              (QStringList{VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierInbox,
                           VLMSidebarTabIdentifierForecast}));
    // Custom perspectives and tabs share one order, so a custom one may go ahead of the tabs.
    db.step([&] { ASSERT_TRUE(controller.movePerspective(gamma10->identifier(), 0)); });
    EXPECT_EQ(controller.perspectives().front()->identifier(), gamma10->identifier());
    db.step([&] { ASSERT_TRUE(controller.movePerspective(alpha->identifier(), 1000)); }); // past the end: the end
    EXPECT_EQ(controller.perspectives().back()->identifier(), alpha->identifier());
    // A refused move returns false and must leave the order alone; the exact announcement count
    // below would reveal a change.
    EXPECT_FALSE(controller.movePerspective(QStringLiteral("nothing"), 0));
    EXPECT_FALSE(controller.movePerspective(VLMSidebarTabIdentifierSearch, 0)) << "not in the list";
    EXPECT_TRUE(controller.userHasCustomizedPerspectiveOrder());
    // The setting holds the complete list, tabs included, and not just the entries that were
    // moved.
    EXPECT_EQ(identifiersOfSetting(db.context.settingWrapper()->objectForKey(VLMCustomPerspectiveOrderSettingName)),
              controller.perspectiveIdentifiers());
    // Three successful moves give exactly three announcements, and the two refused ones add none.
    // The delegate is held to a lower bound, so extra callbacks are tolerated there.
    EXPECT_EQ(announced, 3);
    EXPECT_GE(delegate.changes, 3);

    // A perspective the stored order does not name follows the named ones.
    VLMPerspective* late = nullptr;
    // By name "aardvark" would come first among the custom perspectives, so finding it last, even
    // after the moved "alpha", shows that the stored order outranks the name order.
    db.step([&] { late = db.perspective(QStringLiteral("aardvark"), {}); });
    EXPECT_EQ(controller.perspectives().back()->identifier(), late->identifier());

    // Back to the default order, and undo of a move.
    db.step([&] { controller.resetPerspectiveOrder(); });
    EXPECT_FALSE(controller.userHasCustomizedPerspectiveOrder());
    EXPECT_EQ(controller.perspectiveIdentifiers().mid(0, tabs.size()), tabs);
    // With the stored order gone, name order applies again and the newcomer leads the custom
    // perspectives at index 7.
    EXPECT_EQ(controller.perspectives().at(qsizetype(tabs.size()))->name(), QStringLiteral("aardvark"));
    // The reset is an ordinary undoable edit. Undoing it brings back the stored order, with "gamma
    // 10" in front again.
    db.undo.undo(); // the reset
    db.settle();
    EXPECT_EQ(controller.perspectives().front()->identifier(), gamma10->identifier());
}

// Checks that the list tracks edits made directly on the model objects, and that it announces just
// those edits that alter what it shows. No delegate is passed, so observers must work without one.
TEST(PerspectivesController, FollowsRenamesDeletionsAndUndo)
{
    Database db;
    VLMPerspective* p = nullptr;
    db.step([&] { p = db.perspective(QStringLiteral("Errands"), {}); });
    VLMPerspectivesController controller(&db.context);
    int announced = 0;
    platform::ObservationToken token =
        controller.addObserver(VLMPerspectivesControllerPerspectivesKey, 0, [&](const platform::KeyValueChange&) { ++announced; });
    // The database has a single custom perspective, so the last entry is the one under test
    // throughout.
    ASSERT_EQ(listedNames(controller).back(), QStringLiteral("Errands"));

    db.step([&] { p->setName(QStringLiteral("Chores")); });
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(listedNames(controller).back(), QStringLiteral("Chores"));
    // Settings aren't part of what the list presents, so this edit must leave the count at 1.
    db.step([&] { p->setSettings({{VLMPerspectiveSearchFilterKey, QStringLiteral("x")}}); });
    EXPECT_EQ(announced, 1) << "nothing the list shows changed";

    db.step([&] { db.context.deleteObject(p); });
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(controller.perspectives().size(), size_t(tabs.size()));
    // The identifier is read from the deleted object, which the test relies on staying readable
    // while the deletion can still be undone.
    EXPECT_FALSE(controller.perspectiveForIdentifier(p->identifier()));
    db.undo.undo();
    db.settle();
    // Undo counts as a change like any other edit. The perspective returns as "Chores" because
    // just the deletion is undone, not the earlier rename.
    EXPECT_EQ(announced, 3);
    ASSERT_TRUE(controller.perspectiveForIdentifier(p->identifier()));
    EXPECT_EQ(listedNames(controller).back(), QStringLiteral("Chores"));
}

// Covers the lookup paths: identifier, legacy identifier, name and model object. Several checks
// compare pointers, because callers are meant to get the same protocol object whichever path they
// take.
TEST(PerspectivesController, LooksPerspectivesUpByIdentifierAndName)
{
    Database db;
    VLMPerspective *chores = nullptr, *changed = nullptr;
    db.step([&] {
        chores = db.perspective(QStringLiteral("Chores"), {});
        // Inserted with a fixed identifier instead of a generated one, since that identifier is
        // what the legacy lookup below has to resolve to.
        changed = static_cast<VLMPerspective*>(db.context.insertNewObjectForEntityForName(VLMPerspectiveEntityName, VLMChangedPerspectiveIdentifier));
        changed->setName(QStringLiteral("Changed"));
    });
    VLMPerspectivesController controller(&db.context);
    VLMPerspectiveWrapper* wrapper = controller.perspectiveWrapper();
    // The wrapper is shared per editing context, so the controller and a direct caller work on the
    // same perspective objects.
    ASSERT_EQ(wrapper, VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context));

    VLMPerspectiveProtocol* tab = controller.perspectiveForIdentifier(VLMSidebarTabIdentifierForecast);
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->isCustom());
    EXPECT_EQ(tab, wrapper->perspectiveForKey(VLMSidebarTabIdentifierForecast));
    VLMPerspectiveProtocol* custom = controller.perspectiveForIdentifier(chores->identifier());
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustom());
    // The cast is unchecked; isCustom() is what tells a caller which concrete class is behind the
    // protocol.
    EXPECT_EQ(static_cast<VLMCustomPerspective*>(custom)->perspective(), chores);
    EXPECT_EQ(custom->appAreaIdentifier()->value(), VLMAppAreaIdentifier::CustomPerspective);
    EXPECT_EQ(custom, wrapper->customPerspectiveForObject(chores)) << "one protocol object per perspective";
    // The reserved Search tab is not listed but found.
    EXPECT_TRUE(controller.perspectiveForIdentifier(VLMSidebarTabIdentifierSearch));
    // A legacy identifier finds the perspective that stands for it now.
    VLMPerspectiveProtocol* legacy = controller.perspectiveForIdentifier(VLMLegacyChangedPerspectiveIdentifier);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->identifier(), VLMChangedPerspectiveIdentifier);
    // Although stored as a perspective object like "Chores", this one reports its own area rather
    // than the general custom one.
    EXPECT_EQ(legacy->appAreaIdentifier()->value(), VLMAppAreaIdentifier::Changed);
    // A legacy identifier resolves through the database's contents, so knowing the identifier
    // isn't enough: without the matching perspective the lookup yields null.
    EXPECT_FALSE(controller.perspectiveForIdentifier(VLMLegacyCompletedPerspectiveIdentifier)) << "this database has no Completed perspective";
    EXPECT_FALSE(controller.perspectiveForIdentifier(QString()));
    // This identifier belongs to an existing task. The lookup must not hand back an object of
    // another entity.
    EXPECT_FALSE(controller.perspectiveForIdentifier(db.draft->persistentIdentifier()));

    // Name lookup ignores case and covers tabs as well as custom perspectives, but it needs the
    // whole name: "Chore" doesn't find "Chores".
    EXPECT_EQ(controller.perspectiveForName(QStringLiteral("chores")), custom);
    EXPECT_EQ(controller.perspectiveForName(QStringLiteral("TAGS")), controller.perspectiveForIdentifier(VLMSidebarTabIdentifierTags));
    EXPECT_FALSE(controller.perspectiveForName(QStringLiteral("Chore")));

    // The wrapper's key-value form of a custom perspective is its settings dictionary.
    db.step([&] { EXPECT_TRUE(wrapper->setObjectForKey(QVariantMap{{VLMPerspectiveSearchFilterKey, QStringLiteral("x")}}, chores->identifier())); });
    EXPECT_EQ(wrapper->objectForKey(chores->identifier()).toMap(), chores->settings());
    EXPECT_EQ(chores->v2SearchFilter(), QStringLiteral("x"));
    // Custom perspectives have no default settings to fall back on, which the wrapper reports as
    // an invalid variant.
    EXPECT_FALSE(wrapper->defaultObjectForKey(chores->identifier()).isValid());
}

TEST(PerspectivesController, NewPerspectivesGetTheFirstFreeName)
{
    Database db;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
    VLMPerspective *first = nullptr, *second = nullptr, *named = nullptr;
    db.step([&] {
        // Both unnamed perspectives are made within one step, so the second call must already see
        // the name the first has taken.
        first = wrapper->makeCustomPerspective();
        second = wrapper->makeCustomPerspective();
        named = wrapper->makeCustomPerspective(QStringLiteral("Mine"));
    });
    EXPECT_EQ(first->name(), QStringLiteral("New Perspective"));
    EXPECT_EQ(second->name(), QStringLiteral("New Perspective 2"));
    EXPECT_EQ(named->name(), QStringLiteral("Mine"));
    EXPECT_TRUE(first->settings().isEmpty());
    EXPECT_NE(first->identifier(), second->identifier());
    // Deleting the first leaves "New Perspective 2" in place. The next name is the unnumbered one
    // again, so naming fills the lowest gap instead of counting on to 3.
    db.step([&] { db.context.deleteObject(first); });
    EXPECT_EQ(wrapper->initialNameForNewPerspective(), QStringLiteral("New Perspective"));
}

TEST(PerspectivesController, FavouritesAreAnOrderedPreference)
{
    // Declared first so that it is destroyed last, restoring the default after the controller and
    // the database are gone.
    FavouritesReset reset;
    Database db;
    VLMPerspective* chores = nullptr;
    db.step([&] { chores = db.perspective(QStringLiteral("Chores"), {}); });
    VLMPerspectivesController controller(&db.context);
    VLPreference* preference = VLMPerspectivesController::favoritesPreference();
    ASSERT_EQ(preference, VLPreference::preferenceForKey(VLMFavoritePerspectivesPreferenceKey));

    // The default favourites are the tabs in list order without Nearby.
    const QStringList defaults{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                               VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierReview};
    EXPECT_EQ(controller.orderedFavoritePerspectiveIdentifiers(), defaults);
    EXPECT_TRUE(controller.isFavoritePerspective(VLMSidebarTabIdentifierReview));
    EXPECT_FALSE(controller.isFavoritePerspective(VLMSidebarTabIdentifierNearbyItems));

    int heard = 0;
    platform::ObservationToken token = VLPreference::addObserverForPreference(preference, [&](VLPreference*) { ++heard; });
    EXPECT_TRUE(controller.setFavoritePerspective(chores->identifier(), true));
    EXPECT_TRUE(controller.setFavoritePerspective(VLMSidebarTabIdentifierInbox, false));
    // A new favourite goes to the end and a removed one closes its gap: Inbox drops out, the other
    // five keep their order and "Chores" follows. mid() returns a copy, so the defaults stay
    // intact for later comparisons.
    EXPECT_EQ(controller.orderedFavoritePerspectiveIdentifiers(), defaults.mid(1) << chores->identifier());
    EXPECT_TRUE(controller.isFavoritePerspective(chores->identifier()));
    EXPECT_GE(heard, 2);
    // Search can be looked up by identifier, yet it is refused as a favourite, so being findable
    // isn't the criterion.
    EXPECT_FALSE(controller.setFavoritePerspective(VLMSidebarTabIdentifierSearch, true)) << "reserved";
    EXPECT_FALSE(controller.setFavoritePerspective(QStringLiteral("nothing"), true));

    // Another database's favourites stay in the preference but are not this database's.
    QVariantList stored = preference->arrayValue();
    // These edits touch a local copy; the preference changes when the array is set back.
    stored.prepend(QStringLiteral("otherDbPersp"));
    stored.append(VLMSidebarTabIdentifierProjects); // twice: once counts
    preference->setArrayValue(stored);
    // The foreign identifier is filtered out on reading, and the repeated Projects keeps its first
    // position, so the result equals the one before the preference was altered.
    EXPECT_EQ(controller.orderedFavoritePerspectiveIdentifiers(), defaults.mid(1) << chores->identifier());
    // Removing a favourite has to edit the raw stored array. Writing back the filtered list would
    // erase the entries that belong to other databases.
    EXPECT_TRUE(controller.setFavoritePerspective(chores->identifier(), false));
    EXPECT_TRUE(preference->arrayValue().contains(QStringLiteral("otherDbPersp")));
    // A deleted perspective is no favourite of this database.
    EXPECT_TRUE(controller.setFavoritePerspective(chores->identifier(), true));
    db.step([&] { db.context.deleteObject(chores); });
    EXPECT_FALSE(controller.isFavoritePerspective(chores->identifier()));
}

// Uses a real store to check two things: closing empties the controller at once, and a saved order
// and tab setting survive reopening. The package is declared first because both the original and
// the reopened store live in it.
TEST(PerspectivesController, FollowsTheStoreUntilItCloses)
{
    storetest::Package package;
    auto store = package.create();
    VLMEditingContext* context = store->editingContext();
    VLMPerspective* p = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->makeCustomPerspective(QStringLiteral("Mine"));
    VLMBuiltinPerspective* tags = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierTags);
    VLMBuiltinPerspectiveSettings s = tags->cachedSettings();
    ASSERT_TRUE(s.setValueForKey(QStringLiteral("none"), VLMBuiltinPerspectiveCollationIdentifierKey));
    // The settings are held by value, so the changed collation reaches the tab through this call.
    tags->setCachedSettings(s);
    context->processPendingChanges();
    {
        // The inner scope destroys this controller before the store is closed and released.
        VLMPerspectivesController controller(store.get());
        ASSERT_TRUE(controller.movePerspective(p->identifier(), 0));
        platform::Error error;
        // The save has to come before the closing notification, as the reopened database is
        // expected to contain the move made just above.
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        store->postWillCloseNotification();
        // The store object still exists here; the notification alone must make the controller let
        // go. Even the built-in tabs can't be found afterwards, because lookups go through the
        // wrapper of the open database.
        EXPECT_TRUE(controller.perspectives().empty());
        EXPECT_FALSE(controller.perspectiveWrapper());
        EXPECT_FALSE(controller.perspectiveForIdentifier(VLMSidebarTabIdentifierInbox));
    }
    store->documentClosed();
    // The context, perspective and tab pointers taken from this store aren't used past this point.
    // The reopened database is checked by name and identifier instead.
    store.reset();

    // The order and the tab's change are the database's: they come back with it.
    auto reopened = package.open();
    ASSERT_TRUE(reopened);
    VLMPerspectivesController controller(reopened.get());
    EXPECT_EQ(controller.perspectives().front()->name(), QStringLiteral("Mine"));
    EXPECT_TRUE(controller.userHasCustomizedPerspectiveOrder());
    auto* tab = static_cast<VLMBuiltinPerspective*>(controller.perspectiveForIdentifier(VLMSidebarTabIdentifierTags));
    EXPECT_EQ(tab->cachedSettings().collationIdentifier(), QStringLiteral("none"));
}

// Here the context is destroyed with no closing notification from a store, so the controller must
// notice the loss by itself.
TEST(PerspectivesController, OutlivingItsDatabaseListsNothing)
{
    // Held by pointer so that it can be destroyed while the controller, a later local, is still
    // alive.
    auto db = std::make_unique<Database>();
    db->step([&] { db->perspective(QStringLiteral("Mine"), {}); });
    VLMPerspectivesController controller(&db->context);
    // Seven tabs and "Mine" make eight, which proves the list was filled before it is expected to
    // become empty.
    ASSERT_EQ(controller.perspectives().size(), size_t(tabs.size() + 1));
    db.reset();
    EXPECT_TRUE(controller.perspectives().empty());
    EXPECT_FALSE(controller.perspectiveWrapper());
    EXPECT_FALSE(controller.perspectiveForIdentifier(VLMSidebarTabIdentifierInbox));
    // Lookups answer null instead of reaching into the destroyed context. The controller's own
    // destructor also runs after this, with the database already gone.
    EXPECT_FALSE(controller.perspectiveForName(QStringLiteral("Mine")));
}
