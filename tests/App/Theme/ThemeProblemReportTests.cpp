// The theme problem report: its text section by section, how reports merge,
// what the check of a theme folder reports (missing, unknown and mistyped
// keys; a missing or damaged palette is fatal), and the sheet that shows it,
// whose texts and buttons depend on why the theme is looked at.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/VLIThemeError.h"
#include "App/Theme/VLIThemeErrorConstants.h"
#include "App/Theme/VLIThemeProblemReport.h"
#include "Platform/PropertyList.h"
#include "PlatformUI/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace themetest;

namespace {

// Checks problem reports at three stages: filled by hand, produced from a theme folder on disk,
// and shown in a sheet attached to a window. Texts are compared character for character, so
// headings, bullets and blank lines are all part of what is fixed here, and these two constants
// hold the parts that several expectations share. The folder tests write a palette property list
// into a temporary directory and read the resulting report. The sheet tests press the buttons and
// wait for the completion callback, and a last test fixes the error codes.
const QString MissingKeysHeading = QStringLiteral("No values are defined for the following keys. The default values will be used:");
const QString FatalSummary = QStringLiteral("This is an unrecoverable problem. This style cannot be used.");

TEST(ThemeProblemReports, TheirTextListsEachSectionUnderItsHeading)
{
    VLIThemeProblemReport empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.details(), QString());
    // The flag adds the summary to the text but doesn't count as an entry, so isEmpty alone can't
    // tell whether a style is usable; isFatal has to be asked as well.
    empty.markAsFatal();
    EXPECT_TRUE(empty.isEmpty()) << "being fatal is no entry";
    EXPECT_EQ(empty.details(), FatalSummary + QLatin1Char('\n'));

    VLIThemeProblemReport keys;
    // A section is its heading, one bullet per line and a blank line, which stays even when no
    // other section follows.
    keys.setMissingKeys({QStringLiteral("k1"), QStringLiteral("k2")});
    EXPECT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.details(), MissingKeysHeading + QStringLiteral("\n• k1\n• k2\n\n"));
    EXPECT_EQ(keys.description(), keys.details());

    VLIThemeProblemReport all;
    all.addOtherErrorMessage(QStringLiteral("First."));
    // Replaces the first message in spite of the method's name: a report holds a single message,
    // and "First." is absent from the text below.
    all.addOtherErrorMessage(QStringLiteral("Something else."));
    // Duplicates are kept, so the same font is listed twice.
    all.addMissingFonts({QStringLiteral("Serif Display"), QStringLiteral("Serif Display")});
    all.addUninstantiableTextStyles({QStringLiteral("Heading")});
    // One dictionary carries both kinds of keys, and its two entries are sorted into the missing
    // and the unknown list.
    all.addInvalidKeys({{TAAppearanceMissingKeyKey, QStringList{QStringLiteral("A")}}, {TAAppearanceUnknownKeyKey, QStringList{QStringLiteral("B")}}});
    all.markAsFatal();
    // The sections have a fixed order: message, fonts, text styles, missing keys, unknown keys,
    // and the fatal summary last.
    EXPECT_EQ(all.details(), QStringLiteral("Something else.\n\n"
                                            "The following fonts used by the style are not available:\n• Serif Display\n• Serif Display\n\n"
                                            "The following text styles defined by the style can't be instantiated:\n• Heading\n\n")
                                 + MissingKeysHeading
                                 + QStringLiteral("\n• A\n\n"
                                                  "The following keys are defined in the style but unused by Velloc. Their values will be ignored:\n• B\n\n")
                                 + FatalSummary + QLatin1Char('\n'));
}

TEST(ThemeProblemReports, MergingAppendsKeepsTheLastMessageAndNeverClearsFatal)
{
    VLIThemeProblemReport report;
    // A dictionary without the entry for missing keys is accepted and leaves that list empty.
    report.addInvalidKeys({{TAAppearanceUnknownKeyKey, QStringList{QStringLiteral("u")}}});
    EXPECT_TRUE(report.missingKeys().isEmpty()) << "only the unknown entry was given";
    EXPECT_EQ(report.unknownKeys(), QStringList{QStringLiteral("u")});

    VLIThemeProblemReport fatal;
    fatal.addOtherErrorMessage(QStringLiteral("Broken."));
    fatal.setMissingKeys({QStringLiteral("m")});
    fatal.markAsFatal();
    // The receiver has neither a message nor the flag yet, so it takes both from the merged
    // report, together with the missing key.
    report.addProblemsFrom(fatal);
    EXPECT_TRUE(report.isFatal());
    EXPECT_EQ(report.otherErrorMessage(), QStringLiteral("Broken."));
    EXPECT_EQ(report.missingKeys(), QStringList{QStringLiteral("m")});

    VLIThemeProblemReport mild;
    // The same key that the receiver already holds: merging appends without looking for
    // duplicates, so "u" ends up there twice.
    mild.setUnknownKeys({QStringLiteral("u")});
    report.addProblemsFrom(mild);
    EXPECT_TRUE(report.isFatal()) << "merging a non-fatal report never clears the flag";
    EXPECT_EQ(report.otherErrorMessage(), QStringLiteral("Broken.")) << "a report without a message keeps this one's";
    EXPECT_EQ(report.unknownKeys(), (QStringList{QStringLiteral("u"), QStringLiteral("u")}));
}

using ThemeFolderReports = ThemeFixture;

TEST_F(ThemeFolderReports, AThemeWithMissingAndMistypedKeysGetsThemReported)
{
    QTemporaryDir folder;
    // Four entries, each for one outcome: a number where a color belongs, a valid color, text
    // where a number belongs, and a key nobody knows. The write is asserted because without the
    // file the report would be the fatal one for a missing palette.
    ASSERT_TRUE(platform::PropertyList::writeFile(folder.path() + QStringLiteral("/VLIThemedAppearance.plist"),
                                                  QVariantMap{{QStringLiteral("ContentBackgroundColor"), 255},
                                                              {QStringLiteral("SidebarBackgroundColor"), QStringLiteral("#202020")},
                                                              {QStringLiteral("ContentDefaultRowHeight"), QStringLiteral("tall")},
                                                              {QStringLiteral("Sparkle"), QStringLiteral("#ffffff")}},
                                                  platform::PropertyListFormat::XML));
    const VLIThemeProblemReport report = VLIThemeProblemReport::reportForThemeURL(QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(report.isFatal()) << "the defaults stand in";
    // A key counts as missing only if it is absent. "ContentBackgroundColor" has an unusable value
    // and is therefore reported by the message further down, not in this list, which comes in
    // alphabetical order.
    EXPECT_EQ(joined(report.missingKeys()),
              "ContentDropIndicatorColor | ContentProjectTopBorderColor | ContentSelectionColor | ContentSelectionDarkenedEdgeColor | "
              "InspectorBackgroundColor | InspectorHeaderSeparatorColor | NoContentTextColor | SidebarDropIndicatorColor | SidebarSelectionColor")
        << "the background colour is there, of the wrong type";
    EXPECT_EQ(joined(report.unknownKeys()), "Sparkle") << "a metric is known to the chain";
    // Both type errors arrive as lines of one message. Added one by one as separate messages, the
    // second would have displaced the first.
    EXPECT_EQ(report.otherErrorMessage(), QStringLiteral("The value of “ContentBackgroundColor” is not a color.\n"
                                                         "The value of “ContentDefaultRowHeight” is not a number."));
    EXPECT_TRUE(report.details().startsWith(*report.otherErrorMessage() + QStringLiteral("\n\n") + MissingKeysHeading));
}

TEST_F(ThemeFolderReports, AMissingOrDamagedPaletteIsFatal)
{
    // The same folder is checked twice, first empty and then with a damaged file, so the two fatal
    // messages can be told apart.
    QTemporaryDir folder;
    VLIThemeProblemReport report = VLIThemeProblemReport::reportForThemeURL(QUrl::fromLocalFile(folder.path()));
    EXPECT_TRUE(report.isFatal());
    EXPECT_EQ(report.otherErrorMessage(), QStringLiteral("Missing color palette property list"));

    QFile file(folder.path() + QStringLiteral("/VLIThemedAppearance.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML breaks off inside a key element: the file can be opened, but not parsed.
    file.write("<plist><dict><key>Unclosed");
    // Closing flushes the buffered text, so the check below reads what was written.
    file.close();
    report = VLIThemeProblemReport::reportForThemeURL(QUrl::fromLocalFile(folder.path()));
    EXPECT_TRUE(report.isFatal());
    EXPECT_EQ(report.otherErrorMessage(), QStringLiteral("The color palette property list of the style cannot be read."));
    platform::Error error;
    // The same damage seen one level down: validation returns false and fills in the error, whose
    // own code says the style file is malformed, while the property list reader's error is kept
    // underneath as the cause.
    EXPECT_FALSE(VLIThemedAppearance::validatePropertyListValuesForThemeURL(QUrl::fromLocalFile(folder.path()), &error));
    EXPECT_EQ(error.code(), VLIThemeErrorConstants::malformedStyleFileErrorCode);
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(platform::CocoaErrorDomain, platform::PropertyListReadCorruptError));
}

// Supplies the window that a sheet needs as its host. The host is created after the base fixture
// is set up and deleted before it is torn down, so it exists only while the theme state does.
class ProblemSheet : public ThemeFixture {
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        host = new platform::Window;
        host->resize(600, 400);
        // If this fails, GoogleTest skips the test body but still calls TearDown, so the window is
        // deleted in that case too.
        ASSERT_TRUE(platform::test::makeKey(host));
    }
    void TearDown() override
    {
        delete host;
        ThemeFixture::TearDown();
    }
    // Owned by the fixture through a plain pointer. It is null until SetUp creates the window, and
    // deleting null does nothing.
    platform::Window* host = nullptr;
};

TEST_F(ProblemSheet, ShowsTheTextsOfItsContextAndEndsWithTheButtonPressed)
{
    using Kind = VLIThemeProblemReportContext::Kind;
    // A null secondary button means that the context offers no second choice. Here only the custom
    // font collection has one, to delete the style.
    const struct {
        Kind kind;
        const char* message;
        const char* information;
        const char* defaultButton;
        const char* secondaryButton;
    } cases[] = {
        {Kind::ImportedSuspectStyle,
         "The imported style has some problems. It may still be usable, but you may notice that some parts of the interface use unexpected fonts or colors.",
         "Please see the detailed report below for a description of the problems found in the style “Autumn”.", "OK", nullptr},
        {Kind::ImportedUnusableStyle, "The imported style has serious problems that prevent it from being used.",
         "The style “Autumn” cannot be imported. Please see the detailed report below for a description of the problems found. To use this style you can "
         "either correct the problems or ask the author of the style for an updated version.",
         "Cancel Import", nullptr},
        {Kind::SelectedInvalidBuiltInFontCollection, "The built-in style has problems that prevent it from being used.",
         "The built-in style “Autumn” has problems that prevent it from being used. Typically this is because a font that came with your system is "
         "disabled or not installed. Please see the detailed report below for a description of the problems found in the style.",
         "OK", nullptr},
        {Kind::SelectedInvalidCustomFontCollection,
         "The custom style has problems that prevent it from being used. You can choose to permanently delete this custom style. Do you want to delete "
         "this style?",
         "The custom style “Autumn” has problems that prevent it from being used. You may be able to fix these by installing or enabling additional fonts "
         "on your computer. Please see the detailed report below for a description of the problems found in the style.",
         "Cancel Selection", "Delete Custom Style"},
    };
    // One report serves all contexts, so any difference in the message, information and buttons
    // comes from the kind alone, while the details stay the same.
    VLIThemeProblemReport report;
    report.addMissingFonts({QStringLiteral("Autumn Serif")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultButton);
        // A press ends the sheet, so each button needs a sheet of its own. The three contexts with
        // one button run once and the last one twice, which makes five sheets.
        for (const bool pressSecondary : {false, true}) {
            if (pressSecondary && !c.secondaryButton)
                continue;
            // Empty until the callback runs, so a sheet that never reports back can't be mistaken
            // for one that returned some code.
            std::optional<int> returned;
            QDialog* sheet = VLIBeginThemeProblemReportSheet(report, {c.kind, QStringLiteral("Autumn")}, host, [&](int code) { returned = code; });
            // The sheet need not be visible when the call returns, so the event loop runs until it
            // is.
            ASSERT_TRUE(platform::test::runUntil([&] { return sheet->isVisible(); }));
            EXPECT_EQ(host->attachedSheet(), sheet);
            // The widgets are looked up by object name, so renaming one in the sheet breaks this
            // test. The expected texts hold curly quotes and are decoded as UTF-8.
            EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("messageTextField"))->text(), QString::fromUtf8(c.message));
            EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("informationTextField"))->text(), QString::fromUtf8(c.information));
            EXPECT_EQ(sheet->findChild<QPlainTextEdit*>(QStringLiteral("problemDetailsTextView"))->toPlainText(), report.details());
            auto* defaultButton = sheet->findChild<QPushButton*>(QStringLiteral("defaultButton"));
            auto* secondaryButton = sheet->findChild<QPushButton*>(QStringLiteral("secondaryButton"));
            EXPECT_EQ(defaultButton->text(), QString::fromUtf8(c.defaultButton));
            // The second button exists in every context and is merely hidden when unused, so the
            // lookup above finds it each time.
            EXPECT_EQ(secondaryButton->isVisible(), c.secondaryButton != nullptr);
            if (c.secondaryButton) {
                EXPECT_EQ(secondaryButton->text(), QString::fromUtf8(c.secondaryButton));
            }
            QTest::mouseClick(pressSecondary ? secondaryButton : defaultButton, Qt::LeftButton);
            ASSERT_TRUE(platform::test::runUntil([&] { return returned.has_value(); }));
            // The code tells which button was pressed, not what its label says: "OK", "Cancel
            // Import" and "Cancel Selection" all return 1. The caller has to read it together with
            // the kind; -1000 stands for the deletion.
            EXPECT_EQ(*returned, pressSecondary ? -1000 : 1);
            EXPECT_FALSE(host->hasAttachedSheet());
        }
    }
}

// The codes are fixed as numbers, so renumbering a case fails here: a missing key gives 0, a wrong
// type 1 and a failed export 9. The malformed file code, -3, belongs to the separate set of
// constants.
TEST(ThemeErrors, ConvertByTheirCaseAndCarryWhatTheyName)
{
    EXPECT_EQ(VLIThemeErrorConstants::domain(), QStringLiteral("org.velloc.velloc.styleImportExport"));
    EXPECT_EQ(VLIThemeErrorConstants::malformedStyleFileErrorCode, -3);
    const VLIThemeError wrongType = VLIThemeError::wrongType(QStringLiteral("Tint"), QStringLiteral("color"));
    EXPECT_EQ(wrongType.key(), QStringLiteral("Tint"));
    EXPECT_EQ(wrongType.expectedType(), QStringLiteral("color"));
    EXPECT_EQ(wrongType.toError().code(), 1);
    EXPECT_EQ(VLIThemeError::missingKey(QStringLiteral("k")).toError().code(), 0);
    EXPECT_EQ(VLIThemeError::exportError().toError().code(), 9);
    EXPECT_EQ(VLIThemeError::userCancelled().toError().domain(), VLIThemeError::domain());
    // Cancelling names nothing, so its error carries no details for a caller to show.
    EXPECT_TRUE(VLIThemeError::userCancelled().toError().userInfo().isEmpty());
    // The report travels inside the error with its flag, so whoever receives a validation failure
    // can still see that the problem is fatal.
    VLIThemeProblemReport problem;
    problem.markAsFatal();
    EXPECT_TRUE(VLIThemeError::validationFailure(problem).problem().isFatal());
}

} // namespace
