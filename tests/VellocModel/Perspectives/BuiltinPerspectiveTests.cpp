// The built-in perspectives: each tab's settings, what each tab lets a person
// change, their storage in the database (only what differs, damaged values
// ignored, revert and undo), and the application's parts handed over at start.
#include "PerspectiveTestSupport.h"

#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <gtest/gtest.h>

using namespace perspectivetest;
using Tree = VLMPerspectiveContentTree;

// Each row goes through two ways of reaching a tab: the static settings looked up by identifier,
// then the object a wrapper hands out for one database. Nothing has been changed in that
// database's tabs, so both have to show the same defaults. The content column is checked by
// running the tab's predicate over the fixture rather than by comparing predicates.
TEST(BuiltinPerspectives, EachTabHasItsSettings)
{
    Database db;
    db.step([&] { db.launch->setNextReviewDate(db.clock.now.addDays(7)); }); // Review lists projects with a review ahead
    struct Row {
        QString id;
        Tree tree;
        const char* title;
        // Empty for Search alone, which is a tab without an app area; the loop checks that absence
        // as well as the values of the others.
        std::optional<VLMAppAreaIdentifier::Value> area;
        const char* filter;
        QString sidebar;
        const char* collation;
        const char* sort;
        // True for Projects alone. Its expected content accordingly holds both names from the
        // Inbox row, Buy milk and Idea.
        bool includesInbox;
        bool reserved;
        // The entity the predicate is written for. Review lists project infos while the other tabs
        // list tasks, so a predicate has to be run against its own row's entity.
        QString entity;
        QStringList content; // what the tab's content predicate accepts in the fixture
    };
    using A = VLMAppAreaIdentifier;
    // The order of the rows matters: row i is compared with entry i of
    // builtInPerspectiveIdentifiers(), so a new tab has to be inserted here at its place in the
    // tab order.
    const Row rows[] = {
        {VLMSidebarTabIdentifierInbox, Tree::Inbox, "Inbox", A::Inbox, "remaining", {}, "none", "manual", false, false,
         VLMTaskEntityName, names({"Buy milk", "Idea"})},
        {VLMSidebarTabIdentifierProjects, Tree::Projects, "Projects", A::Projects, "available", VLMPerspectiveRemainingProjectsSidebarFilter,
         "none", "manual", true, false, VLMTaskEntityName, names({"Draft", "Taxes", "Groceries", "Buy milk", "Idea"})},
        {VLMSidebarTabIdentifierTags, Tree::Tags, "Tags", A::Tags, "available", VLMPerspectiveActiveTagsSidebarFilter, "tag", "manual", false,
         false, VLMTaskEntityName, names({"Draft", "Taxes", "Groceries", "Buy milk", "Idea"})},
        {VLMSidebarTabIdentifierForecast, Tree::Forecast, "Forecast", A::Forecast, "remaining", {}, "dueDate", "dueDate", false, false,
         VLMTaskEntityName, names({"Email", "Taxes"})},
        {VLMSidebarTabIdentifierFlaggedItems, Tree::Flagged, "Flagged", A::Flagged, "available", {}, "none", "dueDate", false, false,
         VLMTaskEntityName, names({"Idea"})},
        {VLMSidebarTabIdentifierNearbyItems, Tree::Nearby, "Nearby", A::Nearby, "available", VLMPerspectiveActiveTagsSidebarFilter, "tag",
         "manual", false, false, VLMTaskEntityName, names({"Draft", "Taxes", "Groceries", "Buy milk", "Idea"})},
        {VLMSidebarTabIdentifierReview, Tree::Review, "Review", A::Review, "remaining", VLMPerspectiveActiveProjectsSidebarFilter,
         "nextReviewDate", "nextReviewDate", false, false, VLMProjectInfoEntityName, names({"Launch"})},
        {VLMSidebarTabIdentifierSearch, Tree::Search, "Search", std::nullopt, "all", {}, "none", "manual", false, true, VLMTaskEntityName,
         [] {
             // The two extra names are appended behind the actions, so the list has to be sorted
             // again before it can equal the result of matching().
             QStringList all = allActions() + names({"Launch", "Home"});
             all.sort();
             return all;
         }()},
    };
    // This has to stop the test on a mismatch, because the loop reads the identifier list at every
    // row index. It also makes a tab that was added without a row here fail.
    ASSERT_EQ(VLMPerspectivesController::builtInPerspectiveIdentifiers().size(), std::size(rows));
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // The checks below are the same lines for all rows, so the trace is what tells which tab a
        // failure belongs to.
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(VLMPerspectivesController::builtInPerspectiveIdentifiers().at(qsizetype(i)), row.id) << "tab order";
        EXPECT_TRUE(VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(row.id));
        EXPECT_EQ(VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(row.id), QString::fromUtf8(row.title));
        const auto s = VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(row.id);
        // The lookup can come back empty, as the last lines of this test show for an unknown
        // identifier, so it is asserted before s is dereferenced.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->identifier(), row.id);
        EXPECT_FALSE(s->isCustom());
        EXPECT_EQ(s->contentTree(), row.tree);
        EXPECT_EQ(s->filterIdentifier(), QString::fromUtf8(row.filter));
        EXPECT_EQ(s->sidebarFilterIdentifier(), row.sidebar);
        EXPECT_EQ(s->collationIdentifier(), QString::fromUtf8(row.collation));
        EXPECT_EQ(s->sortIdentifier(), QString::fromUtf8(row.sort));
        EXPECT_EQ(s->shouldIncludeInbox(), row.includesInbox);
        // The keyed access has to agree with the getter checked above; the stored form of the
        // settings uses these keys.
        EXPECT_EQ(s->valueForKey(VLMBuiltinPerspectiveCollationIdentifierKey), QString::fromUtf8(row.collation));
        EXPECT_EQ(s->contentEntityName(), row.entity);
        // Only names are compared. For Forecast, for example, the predicate has to accept exactly
        // Email and Taxes among all the tasks of the fixture.
        EXPECT_EQ(matching(db.context, row.entity, s->contentPredicate()), row.content);

        // From here on the per-database object is checked. It takes its title from the same table
        // column as tabTitleForBuiltinIdentifier(), so the two may not drift apart.
        VLMBuiltinPerspective* b = wrapper->builtinPerspectiveForIdentifier(row.id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->name(), QString::fromUtf8(row.title));
        EXPECT_EQ(b->isReserved(), row.reserved);
        EXPECT_FALSE(b->isCustom());
        EXPECT_FALSE(b->alwaysOpenInNewWindow());
        EXPECT_EQ(b->keyComboDictionary(), VLMPerspectiveDefaultKeyComboDictionary());
        // Comparing the presence first makes the dereferences below valid: when the row has an
        // area, the perspective is known to have one too.
        ASSERT_EQ(b->appAreaIdentifier().has_value(), row.area.has_value());
        if (row.area) {
            EXPECT_EQ(b->appAreaIdentifier()->value(), *row.area);
            EXPECT_EQ(b->appAreaIdentifier()->builtInPerspectiveIdentifier(), row.id);
            EXPECT_EQ(b->appAreaIdentifier()->localizedName(), QString::fromUtf8(row.title));
        }
    }
    // An identifier that is no tab gives a plain negative answer in each of the three lookups:
    // false, no settings and an empty title.
    EXPECT_FALSE(VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(QStringLiteral("Everything")));
    EXPECT_FALSE(VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(QStringLiteral("Everything")));
    EXPECT_TRUE(VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(QStringLiteral("Everything")).isEmpty());
}

// Walks from an area to its built-in identifier and back again. An identifier that two areas
// shared would break the way back for at least one of them.
TEST(BuiltinPerspectives, AppAreasMapBothWays)
{
    for (const VLMAppAreaIdentifier& area : VLMAppAreaIdentifier::allAreas()) {
        SCOPED_TRACE(area.rawValue().toStdString());
        EXPECT_EQ(VLMAppAreaIdentifierLocalizedName(area), area.localizedName());
        EXPECT_FALSE(area.localizedName().isEmpty());
        // The custom area stands for no particular built-in tab, so it has neither an identifier
        // nor a URL. It must leave the loop here, since the assertions below require both.
        if (area.value() == VLMAppAreaIdentifier::CustomPerspective) {
            EXPECT_TRUE(area.builtInPerspectiveIdentifier().isEmpty());
            EXPECT_FALSE(area.applicationURL());
            continue;
        }
        const auto back = VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(area.builtInPerspectiveIdentifier());
        // The way back is optional because an identifier may belong to no area, so it is asserted
        // before the comparison dereferences it.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, area);
        ASSERT_TRUE(area.applicationURL());
        // Three slashes mean an empty host, so the raw value of the area is the whole path of the
        // URL. Changing a raw value therefore changes the links that open the area.
        EXPECT_EQ(area.applicationURL()->toString(), QStringLiteral("velloc:///") + area.rawValue());
    }
    // The legacy identifiers of Changed and Completed lead to their areas and current identifiers.
    EXPECT_EQ(VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(VLMLegacyChangedPerspectiveIdentifier)->value(), VLMAppAreaIdentifier::Changed);
    EXPECT_EQ(VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(VLMLegacyCompletedPerspectiveIdentifier)->value(), VLMAppAreaIdentifier::Completed);
    // Only the old spellings count as legacy. An identifier in current use, such as the one of
    // Inbox, has to answer false even though it is built in.
    EXPECT_TRUE(VLMPerspectiveWrapper::hasLegacyBuiltinPerspectiveWithID(VLMLegacyChangedPerspectiveIdentifier));
    EXPECT_TRUE(VLMPerspectiveWrapper::hasLegacyBuiltinPerspectiveWithID(VLMLegacyCompletedPerspectiveIdentifier));
    EXPECT_FALSE(VLMPerspectiveWrapper::hasLegacyBuiltinPerspectiveWithID(VLMSidebarTabIdentifierInbox));
    // The translation can be applied to any identifier without asking first: a legacy one is
    // replaced, and one it does not know, like "abc", comes back unchanged.
    EXPECT_EQ(VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(VLMLegacyChangedPerspectiveIdentifier), VLMChangedPerspectiveIdentifier);
    EXPECT_EQ(VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(VLMLegacyCompletedPerspectiveIdentifier), VLMCompletedPerspectiveIdentifier);
    EXPECT_EQ(VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(QStringLiteral("abc")), QStringLiteral("abc"));
    // Search is a tab but has no area, matching the empty area in its row of the first test. An
    // identifier of no built-in tab gives the same empty result.
    EXPECT_FALSE(VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(VLMSidebarTabIdentifierSearch));
    EXPECT_FALSE(VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(QStringLiteral("kY3pQ2mL9xw")));
}

// Whether a value is accepted depends on the tab, the key and the value together. The return value
// reports the decision, and a refusal has to leave the earlier value in place.
TEST(BuiltinPerspectives, ATabOffersOnlyItsOwnChoices)
{
    struct Row {
        QString id;
        QString key;
        // A variant rather than a string, so that values of a wrong type can be tried too, such as
        // the number 3 for a filter.
        QVariant value;
        bool accepted;
    };
    // The same value can differ between tabs: "next" is refused for Inbox and accepted for
    // Projects, and the active tags filter, which is the default of Tags, is refused for Projects.
    // The last row tries a property that is fixed for the tab: it cannot be set through a key at
    // all.
    const Row rows[] = {
        {VLMSidebarTabIdentifierProjects, VLMBuiltinPerspectiveSidebarFilterIdentifierKey, VLMPerspectiveActiveProjectsSidebarFilter, true},
        {VLMSidebarTabIdentifierProjects, VLMBuiltinPerspectiveSidebarFilterIdentifierKey, VLMPerspectiveActiveTagsSidebarFilter, false},
        {VLMSidebarTabIdentifierTags, VLMBuiltinPerspectiveSidebarFilterIdentifierKey, VLMPerspectiveOnHoldTagsSidebarFilter, true},
        {VLMSidebarTabIdentifierInbox, VLMBuiltinPerspectiveSidebarFilterIdentifierKey, VLMPerspectiveAllProjectsSidebarFilter, false},
        {VLMSidebarTabIdentifierInbox, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("next"), false},
        {VLMSidebarTabIdentifierInbox, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("all"), true},
        {VLMSidebarTabIdentifierProjects, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("next"), true},
        {VLMSidebarTabIdentifierReview, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("incomplete"), true},
        {VLMSidebarTabIdentifierReview, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("available"), false},
        {VLMSidebarTabIdentifierProjects, VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("sometimes"), false},
        {VLMSidebarTabIdentifierTags, VLMBuiltinPerspectiveCollationIdentifierKey, QStringLiteral("none"), true},
        {VLMSidebarTabIdentifierTags, VLMBuiltinPerspectiveCollationIdentifierKey, QStringLiteral("dueDate"), false},
        {VLMSidebarTabIdentifierForecast, VLMBuiltinPerspectiveCollationIdentifierKey, QStringLiteral("plannedDate"), true},
        {VLMSidebarTabIdentifierFlaggedItems, VLMBuiltinPerspectiveSortIdentifierKey, QStringLiteral("name"), true},
        {VLMSidebarTabIdentifierFlaggedItems, VLMBuiltinPerspectiveSortIdentifierKey, QStringLiteral("colour"), false},
        {VLMSidebarTabIdentifierProjects, VLMBuiltinPerspectiveFilterIdentifierKey, 3, false},
        {VLMSidebarTabIdentifierProjects, QStringLiteral("shouldIncludeInbox"), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.id + QLatin1Char(' ') + row.key + QLatin1Char('=') + row.value.toString()).toStdString());
        // A fresh copy of the defaults for each row, so that a value accepted in one row cannot
        // influence the next one.
        auto s = *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(row.id);
        const QVariant before = s.valueForKey(row.key);
        EXPECT_EQ(s.setValueForKey(row.value, row.key), row.accepted);
        // For the refused "sometimes" in Projects, for example, the filter read back is still
        // "available"; for the accepted "next" it is the new value.
        EXPECT_EQ(s.valueForKey(row.key), row.accepted ? row.value : before);
    }
    // The filter decides the content: "next" in Projects is each project's first available action.
    Database db;
    // Under the default filter, "available", the first test expects Groceries here as well.
    // Switching to "next" drops it, while the two inbox actions stay.
    auto projects = *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projects.setValueForKey(QStringLiteral("next"), VLMBuiltinPerspectiveFilterIdentifierKey));
    EXPECT_EQ(matching(db.context, VLMTaskEntityName, projects.contentPredicate()), names({"Draft", "Taxes", "Buy milk", "Idea"}));
}

// The steps build on one another: change, shortcut, revert, undo, then the wrapper's dictionary
// form. Each one starts from the state the step before it left, so their order cannot be changed
// freely.
TEST(BuiltinPerspectives, ChangesAreStoredAsWhatDiffersAndRevert)
{
    Database db;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
    VLMBuiltinPerspective* projects = wrapper->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierProjects);
    // The name under which this tab's differences lie in the database's settings. Reading it
    // directly shows what is really stored, which the perspective's getters would hide behind the
    // defaults.
    const QString setting = VLMPerspectiveWrapper::settingNameForBuiltinIdentifier(VLMSidebarTabIdentifierProjects);
    VLMSettingWrapper* settings = db.context.settingWrapper();

    int heard = 0;
    platform::ObservationToken token = projects->addObserver(VLMPerspectiveProtocolSettingsKey, 0, [&](const platform::KeyValueChange&) { ++heard; });

    // The changes are made on a copy and reach the perspective in one assignment. That is why two
    // changed values lead to a single notification below.
    VLMBuiltinPerspectiveSettings changed = projects->cachedSettings();
    ASSERT_TRUE(changed.setValueForKey(QStringLiteral("next"), VLMBuiltinPerspectiveFilterIdentifierKey));
    changed.setAlwaysOpenInNewWindow(true);
    db.step([&] { projects->setCachedSettings(changed); });
    EXPECT_EQ(heard, 1);
    // The whole dictionary is compared, so an entry too many would fail. Collation, sort and
    // sidebar filter still equal the defaults of the tab and therefore must not appear.
    EXPECT_EQ(settings->objectForKey(setting).toMap(),
              (QVariantMap{{VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("next")}, {VLMBuiltinPerspectiveAlwaysOpenInNewWindowKey, true}}));
    EXPECT_EQ(projects->cachedSettings().filterIdentifier(), QStringLiteral("next"));
    EXPECT_TRUE(projects->alwaysOpenInNewWindow());
    EXPECT_TRUE(projects->hasChangedSettings());
    // objectForKey() gives the settings in effect, while defaultObjectForKey() keeps giving the
    // built-in ones: "next" against "available" for the same key.
    EXPECT_EQ(wrapper->objectForKey(VLMSidebarTabIdentifierProjects).toMap().value(VLMBuiltinPerspectiveFilterIdentifierKey),
              QStringLiteral("next"));
    EXPECT_EQ(wrapper->defaultObjectForKey(VLMSidebarTabIdentifierProjects).toMap().value(VLMBuiltinPerspectiveFilterIdentifierKey),
              QStringLiteral("available"));
    // The other tabs are untouched.
    EXPECT_FALSE(wrapper->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierTags)->hasChangedSettings());

    // A shortcut is stored the same way; a damaged one is refused.
    QVariantMap combo{{VLMPerspectiveStateKeyComboCharacterString, QStringLiteral("p")}, {VLMPerspectiveStateKeyComboCode, 35},
                      {VLMPerspectiveStateKeyComboFlags, 0x100000}};
    db.step([&] { EXPECT_TRUE(projects->setKeyComboDictionary(combo)); });
    EXPECT_EQ(projects->keyComboDictionary().value(VLMPerspectiveStateKeyComboCode).toLongLong(), 35);
    // 70000 is above the range of key codes, so the call returns false and the code stored before,
    // 35, stays in effect.
    EXPECT_FALSE(projects->setKeyComboDictionary({{VLMPerspectiveStateKeyComboCode, 70000}}));
    EXPECT_EQ(projects->keyComboDictionary().value(VLMPerspectiveStateKeyComboCode).toLongLong(), 35);

    // Setting the defaults back removes the setting: the tab follows its defaults again.
    db.step([&] { projects->revertToDefault(); });
    // The entry has to be gone, not stored as an empty dictionary. Having no entry is what lets
    // the tab follow its defaults.
    EXPECT_FALSE(settings->hasPersistentObjectForKey(setting));
    EXPECT_FALSE(projects->hasChangedSettings());
    EXPECT_EQ(projects->cachedSettings().filterIdentifier(), QStringLiteral("available"));
    EXPECT_EQ(projects->keyComboDictionary(), VLMPerspectiveDefaultKeyComboDictionary());
    // Undo brings the change back, and observers hear it.
    const int before = heard;
    // The undo takes back the revert, not the original change, so the filter is "next" again. It
    // runs outside db.step(), and settle() is called before the counter is read. How many
    // notifications arrive is left open; at least one must.
    db.undo.undo();
    db.settle();
    EXPECT_GT(heard, before);
    EXPECT_EQ(projects->cachedSettings().filterIdentifier(), QStringLiteral("next"));

    // The wrapper's key-value form: an invalid value reverts, a dictionary is taken as far as the tab offers it.
    db.step([&] { EXPECT_TRUE(wrapper->setObjectForKey(QVariant(), VLMSidebarTabIdentifierProjects)); });
    // The undo above had brought the changes back, so this shows that the invalid value really
    // removed something.
    EXPECT_FALSE(projects->hasChangedSettings());
    // Of the three entries only the sort ends up stored. "none" is already the default collation
    // of Projects, and "sometimes" is a filter the tab does not offer. The call still returns
    // true, since a dictionary is accepted as a whole and its unusable entries are dropped.
    db.step([&] {
        EXPECT_TRUE(wrapper->setObjectForKey(QVariantMap{{VLMBuiltinPerspectiveCollationIdentifierKey, QStringLiteral("none")},
                                                         {VLMBuiltinPerspectiveSortIdentifierKey, QStringLiteral("name")},
                                                         {VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("sometimes")}},
                                             VLMSidebarTabIdentifierProjects));
    });
    EXPECT_EQ(settings->objectForKey(setting).toMap(), (QVariantMap{{VLMBuiltinPerspectiveSortIdentifierKey, QStringLiteral("name")}}));
    // Unlike an invalid variant, which means revert, a text is neither a dictionary nor a request
    // to revert, so it is refused. An identifier that is no tab is refused even with a proper
    // dictionary.
    EXPECT_FALSE(wrapper->setObjectForKey(QStringLiteral("next"), VLMSidebarTabIdentifierProjects));
    EXPECT_FALSE(wrapper->setObjectForKey(QVariantMap{}, QStringLiteral("Everything")));
}

// Damage is handled entry by entry: a usable entry next to unusable ones still counts, and each
// unusable one falls back to the default of its own key.
TEST(BuiltinPerspectives, AnotherClientsDamagedSettingLeavesTheDefaults)
{
    Database db;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
    VLMBuiltinPerspective* tags = wrapper->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierTags);
    const QString setting = VLMPerspectiveWrapper::settingNameForBuiltinIdentifier(VLMSidebarTabIdentifierTags);
    // This writes to the settings directly and so goes around the checks in setValueForKey(), the
    // way a value that arrives from elsewhere would. It holds a filter that is not offered, a
    // number as collation, a text in place of the shortcut's dictionary and a key that is not
    // known; only the sort is usable.
    db.step([&] {
        db.context.settingWrapper()->setObjectForKey(
            QVariantMap{{VLMBuiltinPerspectiveFilterIdentifierKey, QStringLiteral("bogus")},
                        {VLMBuiltinPerspectiveCollationIdentifierKey, 7},
                        {VLMBuiltinPerspectiveSortIdentifierKey, QStringLiteral("name")},
                        {VLMBuiltinPerspectiveKeyComboKey, QStringLiteral("ctrl-t")},
                        {QStringLiteral("fromANewerVersion"), true}},
            setting);
    });
    const VLMBuiltinPerspectiveSettings& s = tags->cachedSettings();
    EXPECT_EQ(s.filterIdentifier(), QStringLiteral("available"));
    EXPECT_EQ(s.collationIdentifier(), QStringLiteral("tag"));
    // The one usable entry takes effect although its neighbours were ignored.
    EXPECT_EQ(s.sortIdentifier(), QStringLiteral("name"));
    EXPECT_EQ(s.keyComboDictionary(), VLMPerspectiveDefaultKeyComboDictionary());
    // A stored value that is not a dictionary at all is the defaults.
    db.step([&] { db.context.settingWrapper()->setObjectForKey(QStringLiteral("x"), setting); });
    // The new value replaced the whole dictionary, so the sort "name" that was in effect a moment
    // ago is gone too and nothing differs from the defaults.
    EXPECT_FALSE(tags->hasChangedSettings());
}

// The parts are registered through a static function and belong to no database. They outlast this
// test's objects, so the registration is taken back at the end to keep it from reaching other
// tests in the same process.
TEST(BuiltinPerspectives, TheApplicationsPartsComeWithTheSettings)
{
    int made = 0;
    std::map<QString, VLMBuiltinPerspectiveExtension> parts;
    parts[VLMSidebarTabIdentifierNearbyItems] = {QStringLiteral("location.circle"), QStringLiteral("NearbySidebarViewController"),
                                                 QStringLiteral("NearbyContentViewController"), nullptr, [&made] {
                                                     // Counting the calls shows when the controller is
                                                     // built: only on request, not when the parts are
                                                     // handed over or the settings are read.
                                                     ++made;
                                                     return std::make_shared<int>(42);
                                                 }};
    parts[QStringLiteral("Everything")] = {QStringLiteral("x"), {}, {}, nullptr, nullptr}; // not a tab: ignored
    // The map also holds a key that is no tab. It has to be skipped without disturbing the entry
    // for Nearby next to it.
    VLMBuiltinPerspective::extendBuiltinPerspectiveSettings(parts);

    Database db;
    VLMBuiltinPerspective* nearby =
        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context)->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierNearbyItems);
    const auto s = VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(VLMSidebarTabIdentifierNearbyItems);
    // Both conditions are needed before the reads below: settings must exist for the tab, and they
    // must carry an extension.
    ASSERT_TRUE(s && s->extension());
    EXPECT_EQ(s->iconName(), QStringLiteral("location.circle"));
    // The settings held by a database's perspective show the same parts as the static ones, so
    // registering once serves both.
    EXPECT_EQ(nearby->cachedSettings().iconName(), QStringLiteral("location.circle"));
    EXPECT_EQ(s->extension()->contentViewControllerClass, QStringLiteral("NearbyContentViewController"));
    // The factory's result is typed as void, so the model needs no knowledge of the controller's
    // class. The cast below is valid because the factory above created an int.
    const std::shared_ptr<void> controller = nearby->cachedSettings().extension()->makeContentViewController();
    EXPECT_EQ(*static_cast<int*>(controller.get()), 42);
    EXPECT_EQ(made, 1);
    // A tab that was not named in the map has no extension, so callers have to check for one
    // before using it.
    EXPECT_FALSE(VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(VLMSidebarTabIdentifierInbox)->extension());

    // Handing over the tab again replaces its parts (here: back to none).
    VLMBuiltinPerspective::extendBuiltinPerspectiveSettings({{VLMSidebarTabIdentifierNearbyItems, {}}});
    // The perspective object was fetched before this second call and still shows its effect. With
    // an empty extension the icon is the tab's own "nearby" again.
    EXPECT_EQ(nearby->cachedSettings().iconName(), QStringLiteral("nearby"));
}
