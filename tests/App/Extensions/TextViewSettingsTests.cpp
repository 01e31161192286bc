/*
 * Checks the text view settings as a layer over the user defaults, and the spell checker and
 * highlighter that act on them. A setting name leads to a preference key, a change from either
 * side is announced by notification, and the highlighter underlines words only while the setting
 * is on and a dictionary was found. Most spelling tests write their own small dictionaries into a
 * temporary folder; one uses the machine's and is skipped without it. Stored preferences outlive a
 * single test, so the tests that change them restore the defaults.
 */
#include "App/Extensions/TSSpellChecker.h"
#include "App/Extensions/TSTextViewSettings.h"
#include "App/Extensions/VLITextViewSettings.h"
#include "MessageCapture.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TesselFoundation/VLPreference.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// The nine settings, their keys, and what they start as.
struct SettingRow {
    const char* key;
    // A reference may be bound before the global string it names has been constructed, so the
    // table does not depend on the order in which source files initialise their globals. A copy
    // could be taken too early.
    const QString& settingName;
    bool defaultValue;
};
// The order of the rows counts: the names gathered from them are compared with settingNames() as a
// list, not as a set.
const SettingRow settingRows[] = {
    {"VLIContinuousSpellCheckingEnabled", TSTextViewContinuousSpellCheckingEnabledSettingName, true},
    {"VLIGrammarCheckingEnabled", TSTextViewGrammarCheckingEnabledSettingName, false},
    {"VLIAutomaticSpellingCorrectionEnabled", TSTextViewAutomaticSpellingCorrectionEnabledSettingName, false},
    {"VLISmartInsertDeleteEnabled", TSTextViewSmartInsertDeleteEnabledSettingName, true},
    {"VLIAutomaticQuoteSubstitutionEnabled", TSTextViewAutomaticQuoteSubstitutionEnabledSettingName, false},
    {"VLIAutomaticLinkDetectionEnabled", TSTextViewAutomaticLinkDetectionEnabledSettingName, true},
    {"VLIAutomaticDataDetectionEnabled", TSTextViewAutomaticDataDetectionEnabledSettingName, false},
    {"VLIAutomaticDashSubstitutionEnabled", TSTextViewAutomaticDashSubstitutionEnabledSettingName, false},
    {"VLIAutomaticTextReplacementEnabled", TSTextViewAutomaticTextReplacementEnabledSettingName, false},
};

TEST(TextViewSettings, RegisterTheNineSettingsUnderTheApplicationsKeys)
{
    TSTextViewSettings& settings = VLITextViewSettings();
    // Each call must return the same object, since observers register with that object as the
    // sender.
    EXPECT_EQ(&VLITextViewSettings(), &settings);
    QStringList names;
    for (const SettingRow& row : settingRows) {
        names << row.settingName;
        EXPECT_EQ(settings.preferenceKeyForSettingName(row.settingName), QLatin1String(row.key));
        EXPECT_EQ(settings.boolForSettingName(row.settingName), row.defaultValue) << row.key;
    }
    EXPECT_EQ(settings.settingNames(), names);
    EXPECT_TRUE(settings.isContinuousSpellCheckingEnabled());
    EXPECT_FALSE(settings.isAutomaticQuoteSubstitutionEnabled());
    EXPECT_TRUE(settings.isAutomaticLinkDetectionEnabled());
    EXPECT_FALSE(settings.isAutomaticDashSubstitutionEnabled());
    // An unknown name is harmless: it reads as false, and writing to it is refused with false.
    EXPECT_FALSE(settings.boolForSettingName(QStringLiteral("NoSuchSetting")));
    EXPECT_FALSE(settings.setBoolForSettingName(true, QStringLiteral("NoSuchSetting")));
}

TEST(TextViewSettings, AreStoredInTheUserDefaultsAndHeardWhoeverChangesThem)
{
    TSTextViewSettings& settings = VLITextViewSettings();
    // Names are kept in order of arrival, so the comparison below also shows that each change was
    // announced exactly once.
    QStringList heard;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        TSTextViewSettingsDidChangeNotification, &settings,
        [&](const platform::Notification& n) { heard << n.userInfo.value(TSTextViewSettingsSettingNameKey).toString(); });

    // A change made through the settings lands in the user defaults.
    ASSERT_TRUE(settings.setBoolForSettingName(true, TSTextViewAutomaticQuoteSubstitutionEnabledSettingName));
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLIAutomaticQuoteSubstitutionEnabled")));
    EXPECT_TRUE(settings.isAutomaticQuoteSubstitutionEnabled());

    // One made elsewhere (a preferences pane, another process) is heard too.
    platform::UserDefaults::standardUserDefaults().setBoolForKey(false, QStringLiteral("VLIContinuousSpellCheckingEnabled"));
    EXPECT_FALSE(settings.isContinuousSpellCheckingEnabled());
    EXPECT_FALSE(settings.checksSpellingContinuously());
    EXPECT_EQ(heard, (QStringList{TSTextViewAutomaticQuoteSubstitutionEnabledSettingName, TSTextViewContinuousSpellCheckingEnabledSettingName}));

    // Done only after heard has been compared, because restoring changes the values again. Without
    // it the altered values would stay in the shared defaults, and the test of the starting values
    // could fail if it ran later.
    for (const char* key : {"VLIAutomaticQuoteSubstitutionEnabled", "VLIContinuousSpellCheckingEnabled"})
        VLPreference::preferenceForKey(QLatin1String(key))->restoreDefaultValue();
    EXPECT_TRUE(settings.isContinuousSpellCheckingEnabled());
}

// A small hunspell dictionary of our own, so spelling is tested on any machine.
void writeDictionary(const QString& folder, const QString& name, const QStringList& words)
{
    QDir().mkpath(folder);
    QFile aff(QDir(folder).filePath(name + QStringLiteral(".aff")));
    ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
    // The encoding must match the toUtf8() used for the words, or "café" would not be recognised.
    // The apostrophe is declared a word character for the sake of "don't".
    aff.write("SET UTF-8\nWORDCHARS '\n");
    QFile dic(QDir(folder).filePath(name + QStringLiteral(".dic")));
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    // A hunspell .dic file starts with the number of words and then has one per line, so the
    // single word Haus gives "1\nHaus\n". Both files are flushed and closed when the function
    // returns, before a checker reads them.
    dic.write(QByteArray::number(words.size()) + '\n' + words.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TEST(SpellChecker, ChoosesTheLocalesDictionaryThenItsLanguageThenEnglish)
{
    QTemporaryDir folder;
    writeDictionary(folder.path(), QStringLiteral("de_DE"), {QStringLiteral("Haus")});
    writeDictionary(folder.path(), QStringLiteral("de_CH"), {QStringLiteral("Haus")});
    writeDictionary(folder.path(), QStringLiteral("en_US"), {QStringLiteral("house")});
    // de_AT has no dictionary of its own and takes a German one: de_CH, although de_DE was written
    // first. Nothing matches fr_FR or C, so both end at en_US.
    const struct {
        const char* locale;
        const char* dictionary;
    } cases[] = {{"de_CH", "de_CH"}, {"de_AT", "de_CH"}, {"fr_FR", "en_US"}, {"C", "en_US"}};
    for (const auto& c : cases) {
        // The folder list is given explicitly, so dictionaries installed on the machine cannot
        // affect the choice.
        TSSpellChecker checker({folder.path()}, QLocale(QLatin1String(c.locale)));
        EXPECT_TRUE(checker.isAvailable()) << c.locale;
        EXPECT_EQ(checker.dictionaryName(), QLatin1String(c.dictionary)) << c.locale;
    }
}

// A text edit that checks spelling with the given settings, as a person types.
class SpellingInATextEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files go into a subfolder, so a test can name a different one and be sure to find no
        // dictionary there.
        writeDictionary(folder_.path() + QStringLiteral("/dictionaries"), QStringLiteral("en_US"),
                        {QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("don't"), QStringLiteral("café")});
    }
    // Tests here switch the preference off and on; restoring it keeps one test's choice from
    // reaching the next.
    void TearDown() override { VLPreference::preferenceForKey(spellingKey)->restoreDefaultValue(); }

    // The subfolder is appended as plain text and therefore has to begin with a slash. The result
    // is a separate settings object, not the shared one, so that each test can choose its checker.
    std::unique_ptr<TSTextViewSettings> settingsWithDictionaryIn(const QString& subfolder)
    {
        auto checker = std::make_shared<TSSpellChecker>(QStringList{folder_.path() + subfolder}, QLocale(QStringLiteral("en_US")));
        auto settings = std::make_unique<TSTextViewSettings>(checker);
        // The test has a key of its own, so the application's real spelling preference stays
        // untouched. The preference starts as true and is then tied to the setting's name.
        VLPreference::preferenceForKey(spellingKey, true);
        settings->registerPreferenceKey(spellingKey, TSTextViewContinuousSpellCheckingEnabledSettingName);
        return settings;
    }
    // The underlined ranges of the edit's first paragraph.
    static QList<std::pair<int, int>> underlined(QTextEdit& edit)
    {
        QList<std::pair<int, int>> ranges;
        // A syntax highlighter puts its formats on the block's layout and not into the document's
        // character formats, so this is the place to look. One block is enough, as no test types a
        // line break.
        for (const QTextLayout::FormatRange& range : edit.document()->firstBlock().layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                ranges.append({range.start, range.length});
        return ranges;
    }
    void type(QTextEdit& edit, const QString& text)
    {
        edit.show();
        // Key events need a shown, focused edit. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        // Key by key; a letter beyond ASCII comes as its text, as an input method sends it.
        for (QChar c : text) {
            // "é" is U+00E9, or 233, so it takes the second path; the rest of the typed text is
            // ASCII and goes through keyClick.
            if (c.unicode() < 128) {
                QTest::keyClick(&edit, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // sendEvent delivers at once and does not take ownership, so events on the stack are
            // fine here; postEvent would need them on the heap.
            QCoreApplication::sendEvent(&edit, &press);
            QCoreApplication::sendEvent(&edit, &release);
        }
        // The ranges checked later are positions in this text, so a lost key must stop things
        // here.
        ASSERT_EQ(edit.toPlainText(), text);
    }

    const QString spellingKey = QStringLiteral("SpellingTestsContinuousSpellChecking");
    QTemporaryDir folder_;
};

TEST_F(SpellingInATextEdit, UnderlinesTheWordsTheDictionaryDoesNotKnow)
{
    auto settings = settingsWithDictionaryIn(QStringLiteral("/dictionaries"));
    ASSERT_TRUE(settings->checksSpellingContinuously());
    QTextEdit edit;
    // Declared after the settings and the edit, and so destroyed before both of them.
    TSSpellCheckingHighlighter highlighter(edit.document(), *settings);
    type(edit, QStringLiteral("hello wrold, don't café 42 caffe"));
    // "wrold" starts at 6, after "hello" and a space, and its length of 5 leaves out the comma.
    // "caffe" starts at 27. The number 42 is not treated as a misspelled word.
    EXPECT_EQ(underlined(edit), (QList<std::pair<int, int>>{{6, 5}, {27, 5}}));

    // Turned off (here or in the preferences): the underlines go; back on, they return.
    VLPreference::preferenceForKey(spellingKey)->setBoolValue(false);
    EXPECT_TRUE(underlined(edit).isEmpty());
    settings->setBoolForSettingName(true, TSTextViewContinuousSpellCheckingEnabledSettingName);
    EXPECT_EQ(underlined(edit).size(), 2);
}

TEST_F(SpellingInATextEdit, IsQuietlyOffWithoutADictionary)
{
    // Capturing starts before the checker is made, so a complaint about the missing folder would
    // be caught as well.
    test::MessageCapture capture;
    auto settings = settingsWithDictionaryIn(QStringLiteral("/nothing-here"));
    // The person's choice stays on; only the effective answer, checksSpellingContinuously(),
    // becomes false. With no dictionary each word passes as correct, even "wrold", so nothing gets
    // underlined.
    EXPECT_TRUE(settings->isContinuousSpellCheckingEnabled());
    EXPECT_FALSE(settings->spellChecker().isAvailable());
    EXPECT_FALSE(settings->checksSpellingContinuously());
    EXPECT_TRUE(settings->spellChecker().isWordCorrect(QStringLiteral("wrold")));
    QTextEdit edit;
    TSSpellCheckingHighlighter highlighter(edit.document(), *settings);
    type(edit, QStringLiteral("hello wrold"));
    EXPECT_TRUE(underlined(edit).isEmpty());
    EXPECT_TRUE(capture.messages.isEmpty()) << capture.messages.join(QLatin1Char('\n')).toStdString();
}

TEST(SpellChecker, TheMachinesDictionaryFindsAMisspelledWord)
{
    TSSpellChecker checker(TSSpellChecker::defaultDictionaryFolders(), QLocale(QStringLiteral("en_US")));
    if (!checker.isAvailable())
        GTEST_SKIP() << "no English hunspell dictionary is installed (scripts/debian-packages lists hunspell-en-us)";
    // Only the language is fixed: another English dictionary may serve when en_US itself is not
    // installed.
    EXPECT_TRUE(checker.dictionaryName().startsWith(QLatin1String("en_"))) << checker.dictionaryName().toStdString();
    // "recieve" begins at 3, after "We" and a space, and has 7 letters.
    EXPECT_EQ(checker.misspelledWordRanges(QStringLiteral("We recieve the parcel")), (QList<TSSpellChecker::WordRange>{{3, 7}}));
    EXPECT_TRUE(checker.isWordCorrect(QStringLiteral("receive")));
}

} // namespace
} // namespace velloc
