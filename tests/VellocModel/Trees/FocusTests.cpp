// Focus: the persistent identifiers a window stores for its focus and back,
// the focus binding keeping a window's focused objects equal to what is
// focused as the database changes (deletes, undo, moves), the display names
// following renames, and a tab tree following the window end to end.
#include "TabTreesTestSupport.h"

#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Counts what the window heard, the way its title and bars follow it.
struct Heard {
    int changes = 0;
    platform::ObservationToken token;
    Heard(platform::KeyValueObservable& object, const QString& key)
        : token(object.addObserver(key, 0, [this](const platform::KeyValueChange& c) { changes += c.isPrior ? 0 : 1; }))
    {
    }
};

TEST(Focus, RowsAndObjectsGiveTheIdentifiersOfTheirProjectsAndFoldersAndBack)
{
    Database db;
    VLMProjectsTabTreeController tab(&db.context, nullptr, nullptr);
    tab.setSidebarFilter(VLMProjectsSidebarFilterAll);
    render(tab);
    std::vector<platform::KeyValueObservable*> given;
    for (BKTreeNode* node : tab.rootNode()->childNodes()) // the inbox marker, Work, Home, Finished, Old
        given.push_back(node);
    given.push_back(tab.nodeForObject(db.launch, BKTreeNodeLookupLoadingPath));
    given.push_back(db.launch->task()); // the same project again, by its root action
    given.push_back(db.draft);          // an action: not a project
    given.push_back(db.errands);        // a tag
    const QStringList ids = VLMSmartGroup::persistentIdentifiersForNodes(given);
    EXPECT_EQ(ids, (QStringList{db.work->persistentIdentifier(), db.home->persistentIdentifier(),
                                db.finished->persistentIdentifier(), db.old->persistentIdentifier(),
                                db.launch->persistentIdentifier()}));

    std::vector<TDOObject*> back = VLMSmartGroup::projectsAndFoldersWithPersistentIdentifiers(
        ids + QStringList{QStringLiteral("nothing-has-this"), db.draft->persistentIdentifier()}, &db.context);
    EXPECT_EQ(back, (std::vector<TDOObject*>{db.work, db.home, db.finished, db.old, db.launch}));
    // A deleted project is not found.
    db.step([&] { db.context.deleteObject(db.home); });
    EXPECT_EQ(VLMSmartGroup::projectsAndFoldersWithPersistentIdentifiers(ids, &db.context),
              (std::vector<TDOObject*>{db.work, db.finished, db.old, db.launch}));
}

TEST(Focus, TheBindingKeepsTheWindowOnWhatIsFocusedAsTheDatabaseChanges)
{
    Database db;
    Window window;
    Heard heard(window, EffectiveFocusedObjectsKey);
    // Actions are not focused on; Launch and Home are, in outline order.
    std::unique_ptr<VLMFocusBinding> binding =
        VLMMakeFocusBindingWithProjectsAndFolders(&db.context, {db.home->task(), db.draft, db.launch}, window.point());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(orderedNames(binding->focusedObjects()), (QStringList{"Launch", "Home"}));
    EXPECT_EQ(heard.changes, 0); // nothing until the first value is pushed
    binding->propagateCurrentValue();
    EXPECT_EQ(namesOf(window.focused), (QStringList{"Launch", "Home"}));
    EXPECT_EQ(heard.changes, 1);

    // A rename changes nothing that is focused.
    db.step([&] { db.home->task()->setName(QStringLiteral("House")); });
    EXPECT_EQ(heard.changes, 1);
    // A deleted project leaves the focus, and undo brings it back.
    db.step([&] { db.context.deleteObject(db.home); });
    EXPECT_EQ(namesOf(window.focused), QStringList{"Launch"});
    db.undo.undo();
    db.settle();
    EXPECT_EQ(namesOf(window.focused), (QStringList{"Launch", "House"}));
    // Moved before Work, House comes first: the order is the outline's.
    db.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&db.context, nullptr, db.home, 0)); });
    EXPECT_EQ(namesOf(window.focused), (QStringList{"House", "Launch"}));
    db.undo.undo();
    db.settle();
    EXPECT_EQ(namesOf(window.focused), (QStringList{"Launch", "House"}));
    // A project moved into a focused folder is no longer named by itself.
    binding = VLMMakeFocusBindingWithProjectsAndFolders(&db.context, {db.work, db.home}, window.point());
    binding->propagateCurrentValue();
    EXPECT_EQ(namesOf(window.focused), (QStringList{"Work", "House"}));
    db.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&db.context, db.work, db.home, 0)); });
    EXPECT_EQ(namesOf(window.focused), QStringList{"Work"});
    db.undo.undo();
    db.settle();
    EXPECT_EQ(namesOf(window.focused), (QStringList{"Work", "House"}));

    // Invalidated, it says nothing more.
    const int before = heard.changes;
    binding->invalidate();
    EXPECT_FALSE(binding->isValid());
    db.step([&] { db.context.deleteObject(db.home); });
    EXPECT_EQ(heard.changes, before);

    // No project or folder: no binding, no focus. A callback is a destination too.
    EXPECT_EQ(VLMMakeFocusBindingWithProjectsAndFolders(&db.context, {}, window.point()), nullptr);
    EXPECT_EQ(VLMMakeFocusBindingWithProjectsAndFolders(&db.context, {db.draft, db.errands}, window.point()), nullptr);
    QStringList pushed;
    auto toCallback = VLMMakeFocusBindingWithProjectsAndFolders(
        &db.context, {db.launch}, VLMBindingPoint::callback([&](const QVariant& v) { pushed = namesOf(v); }));
    ASSERT_NE(toCallback, nullptr);
    toCallback->propagateCurrentValue();
    EXPECT_EQ(pushed, QStringList{"Launch"});
}

TEST(Focus, DisplayNamesFollowTheFocusAndRenames)
{
    Database db;
    Window window;
    window.focusOn({db.launch, db.old});
    VLMFocusDisplayNames names(VLMBindingPoint::source(&window, EffectiveFocusedObjectsKey));
    EXPECT_EQ(names.displayNames(), (QStringList{"Launch", "Old"}));
    Heard heard(names, VLMFocusDisplayNamesKey);

    db.step([&] { db.launch->task()->setName(QStringLiteral("Lift-off")); });
    EXPECT_EQ(names.valueForKey(VLMFocusDisplayNamesKey).toStringList(), (QStringList{"Lift-off", "Old"}));
    EXPECT_EQ(heard.changes, 1);
    // A folder without a name reads as one.
    db.step([&] { db.old->setName(QString()); });
    EXPECT_EQ(names.displayNames(), (QStringList{"Lift-off", "Untitled Folder"}));

    // Another focus: the old ones' renames are no longer heard.
    window.focusOn({db.work});
    EXPECT_EQ(names.displayNames(), QStringList{"Work"});
    const int before = heard.changes;
    db.step([&] { db.launch->task()->setName(QStringLiteral("Launch")); });
    EXPECT_EQ(heard.changes, before);
    names.invalidate();
    window.focusOn({db.home});
    EXPECT_EQ(names.displayNames(), QStringList{"Work"});
}

TEST(Focus, ATabTreeFollowsTheWindowTheBindingKeeps)
{
    Database db;
    Window window;
    Owner owner;
    owner.window = &window;
    VLMProjectsTabTreeController tab(&db.context, nullptr, &owner);
    EXPECT_EQ(render(tab), rows({"(Inbox)", "Work", "  Launch", "Home"}));
    QStringList heard;
    auto token = tab.addObserver(VLMTabTreeControllerFocusedObjectsKey, platform::KeyValueObservingOptionNew,
                                 [&](const platform::KeyValueChange& c) { heard << namesOf(c.newValue).join(QLatin1Char(',')); });

    auto binding = VLMMakeFocusBindingWithProjectsAndFolders(&db.context, {db.launch, db.home}, window.point());
    binding->propagateCurrentValue();
    EXPECT_EQ(render(tab), rows({"Launch", "Home"}));
    db.step([&] { db.context.deleteObject(db.home); });
    EXPECT_EQ(render(tab), rows({"Launch"}));
    EXPECT_EQ(heard, (QStringList{"Launch,Home", "Launch"}));
}

} // namespace
