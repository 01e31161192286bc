// Custom perspectives: the entries of their settings dictionary (each setter
// changes only its own entry, equal values change nothing, damaged values read
// as none), the keys observers follow, and settings this version does not
// understand surviving a save and reopen of the database byte for byte.
#include "PerspectiveTestSupport.h"
#include "StoreTestSupport.h"

#include "Platform/PropertyList.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace perspectivetest;

namespace {
// Comparing the written form is stricter than comparing variants, because QVariant can treat an
// integer and a real number as equal while an XML property list writes them as different elements.
// A value that cannot be written gives the marker text, which equals no real property list.
QByteArray xml(const QVariant& value)
{
    return platform::PropertyList::write(value, platform::PropertyListFormat::XML).value_or(QByteArray("(not a property list)"));
}
} // namespace

// All setters work on one shared settings dictionary. The test puts an unknown entry into it
// first, so that a setter that rebuilt the dictionary from the entries it knows would be noticed.
TEST(CustomPerspectives, SettersChangeTheirOwnEntryAndKeepTheRest)
{
    Database db;
    VLMPerspective* p = nullptr;
    const QVariantMap future{{QStringLiteral("layoutOfANewerVersion"), QVariantMap{{QStringLiteral("x"), 1}}}};
    db.step([&] { p = db.perspective(QStringLiteral("Mine"), future); });

    // The setters run one after another in a single step, so each has to start from the dictionary
    // the previous one left; one working from an older copy would lose entries.
    db.step([&] {
        p->setV2SearchFilter(QStringLiteral("milk"));
        p->setV2SidebarFilter(QStringLiteral("active-contexts"));
        p->setPerspectiveMode(VLMPerspectiveModeActions);
        p->setCollationIdentifier(QStringLiteral("tag"));
        p->setSortIdentifier(QStringLiteral("dueDate"));
        p->setAlwaysOpenInNewWindow(true);
        EXPECT_TRUE(p->setIcon(QStringLiteral("cart.fill")));
        EXPECT_TRUE(p->setArchivedTintColor(QStringLiteral("0.2 0.4 0.6 1")));
    });
    EXPECT_EQ(p->v2SearchFilter(), QStringLiteral("milk"));
    EXPECT_TRUE(p->inTagMode());
    EXPECT_EQ(p->perspectiveMode(), int(VLMPerspectiveModeActions));
    EXPECT_EQ(p->collationIdentifier(), QStringLiteral("tag"));
    EXPECT_EQ(p->sortIdentifier(), QStringLiteral("dueDate"));
    EXPECT_TRUE(p->alwaysOpenInNewWindow());
    EXPECT_EQ(p->iconName(), QStringLiteral("cart.fill"));
    // The archived form is text with four numbers separated by spaces, and they are read back in
    // the same order as the components of the colour.
    EXPECT_EQ(p->tintColor(), (VLMPerspectiveTintColor{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(p->settings().value(QStringLiteral("layoutOfANewerVersion")), future.first()) << "an unknown entry is kept";

    // Refused values change nothing.
    EXPECT_FALSE(p->setIcon(QStringLiteral("../../etc/passwd")));
    // Two different reasons to refuse: 1.5 has the right form but is out of range for a component,
    // and "red" is not a list of numbers. Both leave the colour set above in place.
    EXPECT_FALSE(p->setArchivedTintColor(QStringLiteral("1.5 0 0 1")));
    EXPECT_FALSE(p->setArchivedTintColor(QStringLiteral("red")));
    EXPECT_EQ(p->iconName(), QStringLiteral("cart.fill"));
    EXPECT_EQ(p->archivedTintColor(), QStringLiteral("0.2 0.4 0.6 1"));
    platform::Error error;
    // One byte over the limit, with an acceptable file name, so the size alone is the reason for
    // the refusal.
    EXPECT_FALSE(p->setIconAttachmentData(QByteArray(int(VLMPerspectiveIconSizeLimit) + 1, 'x'), QStringLiteral("big.png"), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectiveInvalidValue));
    // Here the data is small and the name is the reason: it has to be a plain file name, without a
    // folder part. Both refusals report the same error code.
    EXPECT_FALSE(p->setIconAttachmentData("png", QStringLiteral("../icon.png"), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectiveInvalidValue));

    // An icon file replaces the named icon, and the other way round.
    db.step([&] { EXPECT_TRUE(p->setIconAttachmentData("\x89PNG", QStringLiteral("cart.png"))); });
    // A perspective has either a named icon or an attached one. Setting the attachment therefore
    // has to remove the name, and perspectiveImage() then carries the file's name and data with an
    // empty icon name.
    EXPECT_TRUE(p->iconName().isEmpty());
    EXPECT_EQ(p->perspectiveImage(), (VLMPerspectiveImage{{}, QStringLiteral("cart.png"), "\x89PNG"}));
    db.step([&] { p->setIcon(QStringLiteral("cart")); });
    // The same rule the other way round: choosing a name drops the attachment, so no unused image
    // data stays in the settings.
    EXPECT_FALSE(p->iconAttachment());
    EXPECT_EQ(p->perspectiveImage(), (VLMPerspectiveImage{QStringLiteral("cart"), {}, {}}));

    // Storing what is stored already is no edit at all.
    db.context.noteChangesSaved();
    const QVariant state = QVariantMap{{QStringLiteral("expanded"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}}};
    db.step([&] { p->setRestorableContentState(state); });
    // This first write shows that hasChanges() does notice the setter, which gives the negative
    // check further down its meaning.
    EXPECT_TRUE(db.context.hasChanges());
    db.context.noteChangesSaved();
    // The state is built anew rather than passed as the variable above, so the setters have to
    // compare contents. The filter and the mode are the values stored at the start of the test.
    db.step([&] {
        p->setRestorableContentState(QVariantMap{{QStringLiteral("expanded"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}}});
        p->setV2SearchFilter(QStringLiteral("milk"));
        p->setPerspectiveMode(VLMPerspectiveModeActions);
    });
    EXPECT_FALSE(db.context.hasChanges());
    EXPECT_EQ(p->restorableContentState(), state);
}

// The dictionary is filled directly, without the setters and their checks, so here the getters
// alone have to cope with values of a wrong type or form.
TEST(CustomPerspectives, DamagedEntriesReadAsNone)
{
    Database db;
    VLMPerspective* p = nullptr;
    db.step([&] {
        // Mode and key code are texts where numbers belong, and the tint is a number where a text
        // belongs. The icon and the attachment's file name have the right type but contain a
        // slash.
        p = db.perspective(QStringLiteral("Damaged"), {{VLMPerspectiveModeKey, QStringLiteral("actions")},
                                                       {VLMPerspectiveIconKey, QStringLiteral("a/b")},
                                                       {VLMPerspectiveTintColorKey, 7},
                                                       {VLMPerspectiveIconAttachmentKey, QVariantMap{{QStringLiteral("name"), QStringLiteral("../x")},
                                                                                                    {QStringLiteral("data"), QByteArray("x")}}},
                                                       {VLMPerspectiveKeyComboKey, QVariantMap{{VLMPerspectiveStateKeyComboCode, QStringLiteral("F5")}}}});
    });
    // The mode has no empty state, so it falls back to projects, while icon, tint and attachment
    // read as absent.
    EXPECT_EQ(p->perspectiveMode(), int(VLMPerspectiveModeProjects));
    EXPECT_TRUE(p->iconName().isEmpty());
    EXPECT_FALSE(p->tintColor());
    EXPECT_FALSE(p->iconAttachment());
    EXPECT_TRUE(p->perspectiveImage().isEmpty());
    EXPECT_EQ(p->keyComboDictionary(), VLMPerspectiveDefaultKeyComboDictionary());
    EXPECT_EQ(p->nameOrEmptyFallback(), QStringLiteral("Damaged"));
    // A name of nothing but spaces counts as empty, so the display name is the fallback title.
    db.step([&] { p->setName(QStringLiteral("  ")); });
    EXPECT_EQ(p->displayName(), QStringLiteral("Untitled Perspective"));
}

// Covers both directions: which shortcuts the setter takes, and that having none leaves no entry
// behind in the settings.
TEST(CustomPerspectives, KeyCombosAreCheckedAndStoredOnlyWhenSet)
{
    struct Row {
        const char* what;
        QVariantMap combo;
        bool accepted;
    };
    // The refused rows each break one rule: 65536 is one above the largest code, flags may not be
    // negative, 17 characters are too many, a code must be a number even if the text would convert
    // to one, and unknown keys are not let through.
    const Row rows[] = {
        {"a full shortcut", {{VLMPerspectiveStateKeyComboCharacterString, QStringLiteral("1")}, {VLMPerspectiveStateKeyComboCode, 18},
                             {VLMPerspectiveStateKeyComboFlags, 0x100000}}, true},
        {"a code alone", {{VLMPerspectiveStateKeyComboCode, 18}}, true},
        {"a code too large", {{VLMPerspectiveStateKeyComboCode, 65536}}, false},
        {"negative flags", {{VLMPerspectiveStateKeyComboFlags, -1}}, false},
        {"a long character string", {{VLMPerspectiveStateKeyComboCharacterString, QString(17, QLatin1Char('x'))}}, false},
        {"a code as a text", {{VLMPerspectiveStateKeyComboCode, QStringLiteral("18")}}, false},
        {"an unknown key", {{QStringLiteral("KeyComboModifier"), 1}}, false},
    };
    Database db;
    VLMPerspective* p = nullptr;
    db.step([&] { p = db.perspective(QStringLiteral("Mine"), {}); });
    // The defaults are written out here instead of using the helper function, so this pins their
    // values: a code of 65535 together with no character and no flags is what no shortcut looks
    // like.
    EXPECT_EQ(p->keyComboDictionary(), (QVariantMap{{VLMPerspectiveStateKeyComboCharacterString, QString()},
                                                    {VLMPerspectiveStateKeyComboCode, qint64(65535)},
                                                    {VLMPerspectiveStateKeyComboFlags, qint64(0)}}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Read anew for each row because the accepted rows leave their shortcut behind. The
        // refused rows are compared with that state, where the code is 18, and not with the
        // defaults.
        const QVariantMap before = p->keyComboDictionary();
        db.step([&] { EXPECT_EQ(p->setKeyComboDictionary(row.combo), row.accepted); });
        // Only the keys given in the row are compared. Everything goes through toLongLong(), since
        // a number may come back in a wider type than it was given in; the character "1" converts
        // to 1 on both sides.
        if (row.accepted)
            for (auto it = row.combo.constBegin(); it != row.combo.constEnd(); ++it)
                EXPECT_EQ(p->keyComboDictionary().value(it.key()).toLongLong(), it.value().toLongLong());
        else
            EXPECT_EQ(p->keyComboDictionary(), before);
    }
    // The rows before have left a shortcut in the settings, so the entry exists until this call.
    // Setting the defaults has to remove it instead of storing them.
    db.step([&] { EXPECT_TRUE(p->setKeyComboDictionary(VLMPerspectiveDefaultKeyComboDictionary())); });
    EXPECT_FALSE(p->settings().contains(VLMPerspectiveKeyComboKey)) << "no shortcut stores nothing";
}

// These keys are derived from the one settings dictionary, so changing that dictionary has to
// notify them with the new derived value.
TEST(CustomPerspectives, ObserversHearTheKeysThatFollowFromTheSettings)
{
    Database db;
    VLMPerspective* p = nullptr;
    db.step([&] { p = db.perspective(QStringLiteral("Mine"), {}); });
    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    // The key is captured by value because the callbacks run after the loop, when the list it
    // comes from no longer exists. The tokens are kept in a vector that lives as long as the test.
    for (const QString& key : {VLMPerspectiveModeKey, VLMPerspectiveIconKey, VLMPerspectiveTintColorKey, VLMPerspectiveKeyComboDictionaryKey})
        tokens.push_back(p->addObserver(key, platform::KeyValueObservingOptionNew,
                                        [&heard, key](const platform::KeyValueChange& c) { heard << key + QLatin1Char('=') + c.newValue.toString(); }));
    db.step([&] { p->setPerspectiveMode(VLMPerspectiveModeActions); });
    // The checks ask whether the list contains an entry instead of comparing all of it, so
    // notifications for the other derived keys are allowed too.
    EXPECT_TRUE(heard.contains(QStringLiteral("perspectiveMode=1")));
    heard.clear();
    db.step([&] { p->setIcon(QStringLiteral("star")); });
    EXPECT_TRUE(heard.contains(QStringLiteral("icon=star")));
    // The undo takes back the icon, so observers hear the key with an empty value. They must have
    // heard it by the time undo() returns, as nothing else runs before the check.
    db.undo.undo();
    EXPECT_TRUE(heard.contains(QStringLiteral("icon=")));

    // The protocol object of the perspective passes the object's changes on.
    VLMCustomPerspective* custom = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context)->customPerspectiveForObject(p);
    // Separate counters, each expected to end at one after one settings edit and one rename. A
    // change reported under the wrong key would make one of them too high.
    int settingsHeard = 0, namesHeard = 0;
    platform::ObservationToken a = custom->addObserver(VLMPerspectiveProtocolSettingsKey, 0, [&](const platform::KeyValueChange&) { ++settingsHeard; });
    platform::ObservationToken b = custom->addObserver(VLMPerspectiveProtocolNameKey, platform::KeyValueObservingOptionNew,
                                                       [&](const platform::KeyValueChange& c) {
                                                           ++namesHeard;
                                                           EXPECT_EQ(c.newValue.toString(), QStringLiteral("Renamed"));
                                                       });
    db.step([&] { p->setV2SearchFilter(QStringLiteral("x")); });
    db.step([&] { p->setName(QStringLiteral("Renamed")); });
    EXPECT_EQ(settingsHeard, 1);
    EXPECT_EQ(namesHeard, 1);
}

// A copy takes over the name and settings but keeps its own identifier and gets no shortcut. The
// URLs checked afterwards are built from that identifier, so they tell a perspective from its copy
// even though the names are equal.
TEST(CustomPerspectives, DuplicatingCopiesAllButTheShortcutAndURLsNameThePerspective)
{
    Database db;
    VLMPerspective *p = nullptr, *copy = nullptr;
    db.step([&] {
        p = db.perspective(QStringLiteral("Mine"), {{VLMPerspectiveSearchFilterKey, QStringLiteral("milk")},
                                                    {VLMPerspectiveRulesKey, QVariantMap{{QStringLiteral("color"), QStringLiteral("red")}}}});
        // The original needs a shortcut of its own here; otherwise its absence in the copy would
        // show nothing.
        p->setKeyComboDictionary({{VLMPerspectiveStateKeyComboCode, 18}});
        copy = db.perspective(QString(), {});
        p->duplicateValuesToPerspective(copy);
    });
    EXPECT_EQ(copy->name(), QStringLiteral("Mine"));
    EXPECT_EQ(copy->v2SearchFilter(), QStringLiteral("milk"));
    EXPECT_EQ(xml(copy->rulesPropertyList()), xml(p->rulesPropertyList()));
    EXPECT_EQ(copy->keyComboDictionary(), VLMPerspectiveDefaultKeyComboDictionary());
    // The identifier is what the URLs and the lookup by persistent identifier go by, so
    // duplicating must not overwrite it.
    EXPECT_NE(copy->identifier(), p->identifier());

    EXPECT_EQ(p->urlInFile().toString(), QStringLiteral("velloc:///perspective/") + p->identifier());
    const QUrl inFile = p->urlInFile(QStringLiteral("/home/me/My Velloc.vldb"));
    // The database file goes into the query, so the path is the same with and without one.
    EXPECT_EQ(inFile.path(), QStringLiteral("/perspective/") + p->identifier());
    // The path contains a space, so it depends on the escaping. Taking the item fully encoded and
    // decoding it once has to give back exactly the path that was passed in.
    EXPECT_EQ(QUrl::fromPercentEncoding(QUrlQuery(inFile).queryItemValue(QStringLiteral("database"), QUrl::FullyEncoded).toUtf8()),
              QStringLiteral("/home/me/My Velloc.vldb"));
}

// The same database is opened twice, once with the cache and once without, so that both ways of
// reading have to keep entries they cannot interpret.
TEST(CustomPerspectives, SettingsThisVersionCannotUseSurviveASaveAndReopenByteForByte)
{
    storetest::Package package;
    // The first rule is understood; the shape of the colour rule and the relation "fortnightly" in
    // the date rule are not. This mix leads to the two problems counted at the end. The fraction
    // and the nested list make a loss of type or structure show up in the XML.
    const QVariantMap rules{
        {QStringLiteral("all"),
         QVariantList{QVariantMap{{QStringLiteral("availability"), QStringLiteral("available")}},
                      QVariantMap{{QStringLiteral("color"), QVariantMap{{QStringLiteral("hue"), 0.25}, {QStringLiteral("names"), QVariantList{QStringLiteral("red")}}}}},
                      QVariantMap{{QStringLiteral("date"), QVariantMap{{QStringLiteral("field"), QStringLiteral("due")},
                                                                       {QStringLiteral("relation"), QStringLiteral("fortnightly")}}}}}}};
    const QVariantMap settings{{VLMPerspectiveRulesKey, rules},
                               {QStringLiteral("windowOfANewerVersion"), QVariantMap{{QStringLiteral("split"), 0.5}}},
                               {VLMPerspectiveModeKey, qint64(VLMPerspectiveModeActions)}};
    // Declared outside the block because the perspective goes away with its store; the identifier
    // is what finds it again after reopening.
    QString identifier;
    {
        auto store = package.create();
        VLMEditingContext* context = store->editingContext();
        auto* p = static_cast<VLMPerspective*>(context->insertNewObjectForEntityForName(VLMPerspectiveEntityName));
        p->setName(QStringLiteral("From a newer version"));
        p->setSettings(settings);
        identifier = p->identifier();
        // An action the known rule alone would show.
        VLMTask::createInboxInEditingContext(context, true)->setName(QStringLiteral("Available"));
        platform::Error error;
        // The rules are saved once before the next edit, so the second transaction concerns a
        // perspective that already exists, and editing its search filter must not disturb them.
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        // An edit of something else leaves the rules as they were.
        p->setV2SearchFilter(QStringLiteral("milk"));
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        store->documentClosed();
    }
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "from the cache" : "from the transactions");
        auto store = package.open(cache);
        ASSERT_TRUE(store);
        auto* p = static_cast<VLMPerspective*>(store->editingContext()->objectWithPersistentIdentifier(VLMPerspectiveEntityName, identifier));
        ASSERT_TRUE(p);
        // Compared as written property lists, so both the nested structure and the number types
        // have to be unchanged.
        EXPECT_EQ(xml(p->rulesPropertyList()), xml(rules));
        EXPECT_EQ(xml(p->settingsValue(QStringLiteral("windowOfANewerVersion"))), xml(settings.value(QStringLiteral("windowOfANewerVersion"))));
        EXPECT_EQ(p->v2SearchFilter(), QStringLiteral("milk"));
        // Reported, and showing nothing.
        const VLMCustomPerspectiveSettings s(p);
        // Two of the three rules cannot be used, and that is enough for none to be applied.
        // Applying just the understood one would show items the full set of rules might exclude.
        EXPECT_FALSE(s.canApplyRules());
        EXPECT_EQ(s.ruleProblems().size(), 2);
        // The parsed rules also keep what they did not understand, so writing them out again gives
        // the original list.
        EXPECT_EQ(xml(s.rules().propertyList()), xml(rules));
        const auto tasks = store->editingContext()->registeredObjects(VLMTaskEntityName);
        ASSERT_EQ(tasks.size(), 1u);
        // The task does satisfy the one understood rule by itself. The refusal on the next line
        // therefore comes from the rules as a whole not being applicable, not from the task.
        EXPECT_TRUE(VLMPerspectiveRule::rule(QStringLiteral("availability"), QStringLiteral("available")).predicate()->evaluateWithObject(tasks.front()));
        EXPECT_FALSE(s.contentPredicate()->evaluateWithObject(tasks.front()));
        store->documentClosed();
    }
}
