/*
 * Checks typed preferences layered over user defaults: how stored values and registered defaults
 * combine, how bad stored values are read, and how observers come and go. The fixture builds a
 * private defaults file, a UserDefaults on it and a wrapper on top; the wrapper hands out one
 * preference object per key. Changes made through a preference, through the raw defaults or in the
 * file by someone else reach the same observers. The last test uses the shared wrapper instead,
 * which sits on the standard defaults.
 */
#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "TesselFoundation/VLPreferenceWrapper.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using platform::UserDefaults;

namespace {

class PreferenceTest : public ::testing::Test {
protected:
    // The order of these members matters: path() needs dir, defaults needs path(), and the wrapper
    // is built on *defaults. Destruction runs the other way, so the wrapper goes before the
    // defaults and the directory last.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.plist")); }
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path());
    std::unique_ptr<VLPreferenceWrapper> wrapper = std::make_unique<VLPreferenceWrapper>(*defaults);
};

// The leading 0 is the default value, which also stands in for stored values that match no row.
// The first text of a row is what gets stored: value 2 is kept as "dark".
const VLPreferenceEnumeration interfaceStyles {
    0,
    {{0, QStringLiteral("automatic"), QStringLiteral("Automatic")},
     {1, QStringLiteral("light"), QStringLiteral("Light")},
     {2, QStringLiteral("dark"), QStringLiteral("Dark")},
     {3, QStringLiteral("black"), QStringLiteral("Black")}},
};

} // namespace

TEST_F(PreferenceTest, OneObjectPerKeyWithTypedValuesAndDefaults)
{
    wrapper->registerDefaults({{QStringLiteral("EnableSidebarCounters"), true},
                               {QStringLiteral("Ratio"), 1.5},
                               {QStringLiteral("Count"), 3},
                               {QStringLiteral("Name"), QStringLiteral("Inbox")},
                               {QStringLiteral("VLArchiveLocation"), QByteArray()}});
    VLPreference* counters = wrapper->preferenceForKey(QStringLiteral("EnableSidebarCounters"));
    // Pointer identity is part of the contract: callers may keep the pointer and compare it, as
    // the observer test does.
    EXPECT_EQ(counters, wrapper->preferenceForKey(QStringLiteral("EnableSidebarCounters")));
    EXPECT_NE(counters, wrapper->preferenceForKey(QStringLiteral("Ratio")));
    EXPECT_EQ(counters->key(), QStringLiteral("EnableSidebarCounters"));

    EXPECT_TRUE(counters->isRegistered());
    EXPECT_TRUE(counters->boolValue());
    EXPECT_FALSE(counters->hasPersistentValue());
    EXPECT_DOUBLE_EQ(wrapper->preferenceForKey(QStringLiteral("Ratio"))->doubleValue(), 1.5);
    EXPECT_FLOAT_EQ(wrapper->preferenceForKey(QStringLiteral("Ratio"))->floatValue(), 1.5f);
    EXPECT_EQ(wrapper->preferenceForKey(QStringLiteral("Count"))->integerValue(), 3);
    EXPECT_EQ(wrapper->preferenceForKey(QStringLiteral("Name"))->stringValue(), QStringLiteral("Inbox"));
    EXPECT_TRUE(wrapper->preferenceForKey(QStringLiteral("VLArchiveLocation"))->dataValue().isEmpty());

    counters->setBoolValue(false);
    EXPECT_FALSE(counters->boolValue());
    EXPECT_TRUE(counters->hasPersistentValue());
    // The registered default stays readable while a stored value hides it.
    EXPECT_EQ(counters->defaultObjectValue(), QVariant(true));
    // Restoring removes the stored value instead of writing true over it, so the preference
    // follows the registered default again.
    counters->restoreDefaultValue();
    EXPECT_TRUE(counters->boolValue());
    EXPECT_FALSE(counters->hasPersistentValue());

    // Asking for an unknown key still gives an object, never null here; it is unregistered and its
    // value is an invalid QVariant.
    VLPreference* unregistered = wrapper->preferenceForKey(QStringLiteral("NeverRegistered"));
    EXPECT_FALSE(unregistered->isRegistered());
    EXPECT_FALSE(unregistered->objectValue().isValid());

    // The form with a default registers it once; a later default does not replace it.
    VLPreference* withDefault = wrapper->preferenceForKey(QStringLiteral("ColumnsViewAlwaysShowPlaceholders"), false);
    EXPECT_TRUE(withDefault->isRegistered());
    // The second call asks with true, but false was registered first and stays, so the outcome
    // depends on who asks first.
    EXPECT_EQ(wrapper->preferenceForKey(QStringLiteral("ColumnsViewAlwaysShowPlaceholders"), true), withDefault);
    EXPECT_FALSE(withDefault->boolValue());
}

TEST_F(PreferenceTest, ValuesSurviveARestart)
{
    wrapper->registerDefaults({{QStringLiteral("TitleTextFoldingForColumns"), true}});
    wrapper->preferenceForKey(QStringLiteral("TitleTextFoldingForColumns"))->setBoolValue(false);
    wrapper->preferenceForKey(QStringLiteral("RestorableState"))->setDictionaryValue({{QStringLiteral("sidebar"), 240}});
    // The wrapper is built on the defaults object, so it has to go before that object is destroyed
    // below.
    wrapper.reset();
    defaults.reset(); // writes what is pending

    // A second set of objects on the same file plays the next launch.
    UserDefaults again(path());
    VLPreferenceWrapper wrapperAgain(again);
    // Defaults are registered again because each launch has to supply them. The stored false must
    // win over the registered true; had it been lost, the check below would read true.
    wrapperAgain.registerDefaults({{QStringLiteral("TitleTextFoldingForColumns"), true}});
    EXPECT_FALSE(wrapperAgain.preferenceForKey(QStringLiteral("TitleTextFoldingForColumns"))->boolValue());
    EXPECT_EQ(wrapperAgain.dictionaryForKey(QStringLiteral("RestorableState")).value(QStringLiteral("sidebar")).toLongLong(), 240);
}

TEST_F(PreferenceTest, MalformedStoredValuesFallBackToTheDefault)
{
    // The file is written past the UserDefaults object, and each value has the wrong form for its
    // reader: a list for a bool, a word for a double, a number for a dictionary, and an unknown
    // name for an enumeration.
    ASSERT_TRUE(platform::AtomicFile::write(path(), *platform::PropertyList::write(
                                                         QVariantMap{{QStringLiteral("Flag"), QVariantList{1}},
                                                                     {QStringLiteral("Size"), QStringLiteral("huge")},
                                                                     {QStringLiteral("Font"), qint64(12)},
                                                                     {QStringLiteral("UserInterfaceStyle"), QStringLiteral("purple")}},
                                                         platform::PropertyListFormat::XML)));
    // Without this call the object might still hold what it read when it was built, before the
    // file existed.
    defaults->reloadFromDisk();
    wrapper->registerDefaults({{QStringLiteral("Flag"), true}, {QStringLiteral("Size"), 13.0},
                               {QStringLiteral("Font"), QVariantMap{{QStringLiteral("family"), QStringLiteral("Sans")}}}});
    EXPECT_TRUE(wrapper->preferenceForKey(QStringLiteral("Flag"))->boolValue());
    EXPECT_DOUBLE_EQ(wrapper->preferenceForKey(QStringLiteral("Size"))->doubleValue(), 13.0);
    EXPECT_EQ(wrapper->preferenceForKey(QStringLiteral("Font"))->dictionaryValue().value(QStringLiteral("family")).toString(),
              QStringLiteral("Sans"));
    // "purple" is no name in the table, so the table's own default 0 is read.
    EXPECT_EQ(wrapper->preferenceForKey(QStringLiteral("UserInterfaceStyle"), interfaceStyles)->enumeratedValue(), 0);
}

TEST_F(PreferenceTest, EnumerationsAreStoredByNameAndReadTolerantly)
{
    VLPreference* style = wrapper->preferenceForKey(QStringLiteral("UserInterfaceStyle"), interfaceStyles);
    EXPECT_EQ(style->enumeratedValue(), 0);
    // The default appears in its stored form, the name "automatic", not as the number 0.
    EXPECT_EQ(style->defaultObjectValue(), QVariant(QStringLiteral("automatic")));
    ASSERT_TRUE(style->setEnumeratedValue(2));
    EXPECT_EQ(style->objectValue(), QVariant(QStringLiteral("dark")));
    EXPECT_EQ(style->enumeratedValue(), 2);

    EXPECT_FALSE(style->setEnumeratedValue(9)); // not in the table: refused, value kept
    EXPECT_EQ(style->enumeratedValue(), 2);

    // setIntegerValue() does not consult the table, so 12 below is stored and only the reading
    // falls back, whereas setEnumeratedValue(9) refuses to store at all.
    style->setIntegerValue(3); // a number that is in the table is accepted on read
    EXPECT_EQ(style->enumeratedValue(), 3);
    style->setIntegerValue(12); // one that is not reads as the default
    EXPECT_EQ(style->enumeratedValue(), 0);
}

TEST_F(PreferenceTest, ObserversHearChangesWhoeverMadeThem)
{
    wrapper->registerDefaults({{QStringLiteral("EnableSidebarCounters"), true}});
    VLPreference* counters = wrapper->preferenceForKey(QStringLiteral("EnableSidebarCounters"));
    QList<bool> seen;
    // The observation lasts as long as the token is held, so the token must be kept; discarding
    // the return value would end it at once.
    auto token = VLPreference::addObserverForPreference(counters, [&](VLPreference* p) {
        EXPECT_EQ(p, counters);
        seen << p->boolValue();
    });

    counters->setBoolValue(false);                                          // through the preference
    defaults->setObjectForKey(true, QStringLiteral("EnableSidebarCounters")); // through the raw defaults
    defaults->setObjectForKey(1, QStringLiteral("Unrelated"));
    // Three writes give two calls: the write to the unrelated key is not reported to this
    // observer.
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    counters->restoreDefaultValue(); // persistent true → default true: no change of value
    EXPECT_EQ(seen.size(), 2);

    // Another process writes the file.
    ASSERT_TRUE(platform::AtomicFile::write(path(), *platform::PropertyList::write(
                                                         QVariantMap{{QStringLiteral("EnableSidebarCounters"), false}},
                                                         platform::PropertyListFormat::XML)));
    // News of the file arrives through the event loop, so the test spins it for up to 3000 ms. The
    // effective value goes from the default true to the stored false, which makes the third call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 3000));
    EXPECT_EQ(seen.last(), false);

    token.reset();
    counters->setBoolValue(true);
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(PreferenceTest, OwnedObserversGoWithTheirOwner)
{
    // The default is an empty dictionary, and the two writes below differ from it and from each
    // other, so each is a real change that observers must hear.
    VLPreference* hotKey = wrapper->preferenceForKey(QStringLiteral("QuickEntryHotKey"), QVariantMap());
    int kept = 0, destroyedCalls = 0, removedCalls = 0;
    QObject keeper;
    auto owner = std::make_unique<QObject>();
    QObject removed;
    // These observers have no token. Each is tied to a QObject and ends when that object is
    // destroyed or is passed to removeObserver().
    VLPreference::addObserver(&keeper, [&](VLPreference*) { ++kept; }, hotKey);
    VLPreference::addObserver(owner.get(), [&](VLPreference*) { ++destroyedCalls; }, hotKey);
    VLPreference::addObserver(&removed, [&](VLPreference*) { ++removedCalls; }, hotKey);

    hotKey->setDictionaryValue({{QStringLiteral("keyCode"), 1}});
    // Shows the observer was live before its owner went; otherwise the unchanged count at the end
    // would prove nothing.
    EXPECT_EQ(destroyedCalls, 1);
    // Destroying the owner is all it takes; no removal call is made for it.
    owner.reset();
    VLPreference::removeObserver(&removed, hotKey);
    hotKey->setDictionaryValue({{QStringLiteral("keyCode"), 2}});
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(destroyedCalls, 1);
    EXPECT_EQ(removedCalls, 1);
}

TEST_F(PreferenceTest, ObserverMayRemoveAnotherOrItselfWhileBeingCalled)
{
    VLPreference* p = wrapper->preferenceForKey(QStringLiteral("NotificationsSoundsEnabled"), true);
    int secondCalls = 0, selfCalls = 0;
    // Declared ahead of the observers so that the lambdas can capture them by reference before
    // they are filled.
    platform::ObservationToken second, self;
    // Runs before the second observer, having been registered first, and drops it in the middle of
    // the same round of notifications.
    auto first = VLPreference::addObserverForPreference(p, [&](VLPreference*) { second.reset(); });
    second = VLPreference::addObserverForPreference(p, [&](VLPreference*) { ++secondCalls; });
    // Counts before it resets: once its own registration is gone, the lambda must not touch its
    // captures.
    self = VLPreference::addObserverForPreference(p, [&](VLPreference*) { ++selfCalls; self.reset(); });
    p->setBoolValue(false);
    p->setBoolValue(true);
    // Both writes change the value, so two rounds run. Zero shows that a removal takes effect
    // within the current round, not from the next one; self is called in the first round and gone
    // by the second.
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(selfCalls, 1);
}

TEST_F(PreferenceTest, TokensOutlivingTheirPreferenceAreHarmless)
{
    VLPreference* p = wrapper->preferenceForKey(QStringLiteral("K"), 1);
    int calls = 0;
    auto token = VLPreference::addObserverForPreference(p, [&](VLPreference*) { ++calls; });
    wrapper.reset(); // the preference objects go
    // The key changes after its preference is gone. Nothing may be delivered to the callback, and
    // the reset that follows must cope with a token whose target no longer exists.
    defaults->setIntegerForKey(5, QStringLiteral("K"));
    token.reset();
    EXPECT_EQ(calls, 0);
}

// Defaults registered by a load action, as owning source files do.
TB_LOAD_ACTION(PreferenceTestsDefaults)
{
    // Runs when the load actions are invoked, not during static initialisation, and registers with
    // the shared wrapper.
    VLPreference::registerDefaults({{QStringLiteral("PreferenceTestsLoadActionKey"), QStringLiteral("from load action")}});
}

TEST(SharedPreferences, UseTheStandardDefaultsAndLoadActionDefaults)
{
    // The action above must have run before the key is read. If another test already invoked the
    // actions this call does no harm, since each runs once.
    TBInvokeRegisteredLoadActions();
    VLPreference* p = VLPreference::preferenceForKey(QStringLiteral("PreferenceTestsLoadActionKey"));
    EXPECT_EQ(&p->wrapper(), &VLPreferenceWrapper::sharedPreferenceWrapper());
    EXPECT_EQ(&p->wrapper().userDefaults(), &UserDefaults::standardUserDefaults());
    EXPECT_TRUE(p->isRegistered());
    EXPECT_EQ(p->stringValue(), QStringLiteral("from load action"));
}
