// Appearance classes read typed values by key path from their property lists:
// the palette first, then the defaults, then the superclass's lists; a value of
// the wrong type or a damaged theme file falls back to the default and is
// reported, never a crash; the coder finds a theme's missing, unknown and
// mistyped keys. Also the colour texts and font descriptors the lists hold.

#include "TesselAppKit/TAAppearance.h"
#include "TesselAppKit/TAAppearancePropertyListCoder.h"
#include "TesselAppKit/TAColor.h"

#include "Platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Writes small property lists into a temporary directory and reads them back through two test
// appearance classes, to check the order of lookup, the fallbacks and the reporting of bad values.
// The two directory strings are globals that the fixture fills before each test and the classes
// return from their overrides, so a test can point a living appearance at another palette. A
// lookup goes through the palette, then the class's own defaults, then the superclass's, and the
// appearance records what it could not read on the way. The tests at the end need no files: they
// check colour texts and font descriptors directly.
QString defaultsDirectory;
QString paletteDirectory;

class TestBaseAppearance : public TAAppearance {
public:
    TestBaseAppearance() : TestBaseAppearance(QStringList()) {}

protected:
    // A subclass passes in its own name and this constructor appends the base name, so the names
    // run from the most derived class to the base. That order is the order of lookup.
    explicit TestBaseAppearance(QStringList names) : TAAppearance(names << QStringLiteral("TestBaseAppearance"))
    {
        // Only these two keys have a declared type; the type of the others is taken from the
        // values in the default lists.
        declareProperties(QStringLiteral("TestBaseAppearance"), {{QStringLiteral("RowHeight"), TAAppearanceValueType::Number},
                                                                 {QStringLiteral("Insets"), TAAppearanceValueType::EdgeInsets}});
    }
    // Both classes share this folder, and the lists in it are told apart by file name, which is
    // the class name.
    QString defaultDirectory() const override { return defaultsDirectory; }
};

class TestThemedAppearance : public TestBaseAppearance {
public:
    TestThemedAppearance() : TestBaseAppearance(QStringList{QStringLiteral("TestThemedAppearance")}) {}
    // Counts how often the palette folder is asked for; mutable because the override that counts
    // is const.
    mutable int paletteQuestions = 0;

protected:
    QString directoryForSwitchablePropertyList() const override
    {
        ++paletteQuestions;
        return paletteDirectory;
    }
};

// Creates missing folders first, so a test can simply name a new theme folder. A failed ASSERT
// here leaves only this helper; the calling test goes on.
void writeList(const QString& path, const QVariantMap& list)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(platform::PropertyList::writeFile(path, list, platform::PropertyListFormat::XML));
}

// Writes the bytes as they are, for files that the property list writer would not produce.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Turns a list into one text, so a single comparison covers the entries, their order and any
// repeats, and a failure prints readably.
std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

class Appearances : public ::testing::Test {
protected:
    // Fills both globals again for each test, which also undoes a palette change made by the test
    // before. The palette holds one good override, Tint, and one of the wrong type, RowHeight as
    // text, so the same files show both the override and the fallback.
    void SetUp() override
    {
        defaultsDirectory = root.path() + QStringLiteral("/Default");
        paletteDirectory = root.path() + QStringLiteral("/Dark");
        const QVariantMap font{{QStringLiteral("Family"), QStringLiteral("DejaVu Sans")}, {QStringLiteral("Size"), 13.0}};
        writeList(defaultsDirectory + QStringLiteral("/TestBaseAppearance.plist"),
                  {{QStringLiteral("RowHeight"), 24},
                   {QStringLiteral("Insets"), QStringLiteral("{1, 2, 3, 4}")},
                   {QStringLiteral("Disclosure"), QStringLiteral("{13, 11.5}")},
                   {QStringLiteral("ShowsBadges"), true},
                   {QStringLiteral("Label"), QStringLiteral("Hello")},
                   {QStringLiteral("TitleFont"), font},
                   {QStringLiteral("Sidebar"), QVariantMap{{QStringLiteral("default"), QVariantMap{{QStringLiteral("LeftMargin"), 8.5}}}}}});
        // The subclass's defaults hold only Tint and Shade; everything else must come from the
        // superclass's list.
        writeList(defaultsDirectory + QStringLiteral("/TestThemedAppearance.plist"),
                  {{QStringLiteral("Tint"), QStringLiteral("#336699")}, {QStringLiteral("Shade"), QStringLiteral("#10203080")}});
        writeList(paletteDirectory + QStringLiteral("/TestThemedAppearance.plist"),
                  {{QStringLiteral("Tint"), QStringLiteral("#ff0000")}, {QStringLiteral("RowHeight"), QStringLiteral("tall")}});
    }
    QString palettePath() const { return paletteDirectory + QStringLiteral("/TestThemedAppearance.plist"); }

    // Each test gets a fixture of its own, and its folder is removed with all files when the
    // fixture is destroyed.
    QTemporaryDir root;
};

TEST_F(Appearances, EachTypeIsReadAlongTheChainAndTheFirstValueOfTheRightTypeWins)
{
    TestThemedAppearance appearance;
    EXPECT_EQ(joined(appearance.classNames()), "TestThemedAppearance | TestBaseAppearance");
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0xff, 0, 0)) << "the palette before the defaults";
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Shade")), QColor(0x10, 0x20, 0x30, 0x80)) << "alpha last";
    // The lookup meets "tall" in the palette, finds no RowHeight in the subclass's defaults and
    // takes 24 from the superclass's list.
    EXPECT_EQ(appearance.CGFloatForKeyPath(QStringLiteral("RowHeight")), 24) << "the palette's text is no number: the default applies";
    // Each dot steps into a nested dictionary.
    EXPECT_EQ(appearance.CGFloatForKeyPath(QStringLiteral("Sidebar.default.LeftMargin")), 8.5);
    EXPECT_EQ(appearance.edgeInsetsForKeyPath(QStringLiteral("Insets")), (TAEdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(appearance.sizeForKeyPath(QStringLiteral("Disclosure")), QSizeF(13, 11.5));
    EXPECT_TRUE(appearance.boolForKeyPath(QStringLiteral("ShowsBadges")));
    EXPECT_EQ(appearance.stringForKeyPath(QStringLiteral("Label")), QStringLiteral("Hello"));
    EXPECT_EQ(appearance.fontDescriptorForKeyPath(QStringLiteral("TitleFont")), TAFontDescriptor(QStringLiteral("DejaVu Sans"), 13));

    // A key path nobody has, or a value asked for as another type, reads as the empty value.
    EXPECT_EQ(appearance.CGFloatForKeyPath(QStringLiteral("Nowhere")), 0);
    // Asked a second time on purpose: the problem list below must still name this key path only
    // once.
    EXPECT_EQ(appearance.CGFloatForKeyPath(QStringLiteral("Nowhere")), 0);
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Label")), QColor(Qt::transparent));
    EXPECT_EQ(appearance.sizeForKeyPath(QStringLiteral("Sidebar.default")), QSizeF(0, 0));

    const TAAppearance::Problems problems = appearance.problems();
    // RowHeight is not listed here, because a usable value was found further along the chain.
    // Label and Sidebar.default count as missing as well as mistyped, because no list had them in
    // the type asked for.
    EXPECT_EQ(joined(problems.missingKeyPaths), "Nowhere | Label | Sidebar.default") << "each once";
    const QString base = defaultsDirectory + QStringLiteral("/TestBaseAppearance.plist");
    EXPECT_EQ(joined(problems.mistypedKeyPaths),
              joined({QStringLiteral("RowHeight in ") + palettePath(), QStringLiteral("Label in ") + base, QStringLiteral("Sidebar.default in ") + base}));
    EXPECT_TRUE(problems.unreadableFiles.isEmpty());

    // The declared type decides, so the text in the palette does not turn this key into a string.
    EXPECT_EQ(appearance.typeForKeyPath(QStringLiteral("RowHeight")), TAAppearanceValueType::Number) << "declared";
    EXPECT_EQ(appearance.typeForKeyPath(QStringLiteral("Tint")), TAAppearanceValueType::Color) << "as the defaults have it";
    EXPECT_EQ(appearance.typeForKeyPath(QStringLiteral("Disclosure")), TAAppearanceValueType::Size);
    EXPECT_EQ(appearance.typeForKeyPath(QStringLiteral("TitleFont")), TAAppearanceValueType::FontDescriptor);
    EXPECT_EQ(appearance.typeForKeyPath(QStringLiteral("Nowhere")), std::nullopt);
}

TEST_F(Appearances, ThePaletteFolderIsAskedForAgainOnlyAfterAnInvalidation)
{
    TestThemedAppearance appearance;
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0xff, 0, 0));
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Shade")), QColor(0x10, 0x20, 0x30, 0x80));
    // Two reads have caused a single question, so the folder is remembered after the first.
    EXPECT_EQ(appearance.paletteQuestions, 1);

    writeList(root.path() + QStringLiteral("/Black/TestThemedAppearance.plist"), {{QStringLiteral("Tint"), QStringLiteral("#000000")}});
    paletteDirectory = root.path() + QStringLiteral("/Black");
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0xff, 0, 0)) << "still the palette it found";
    // Drops the remembered folder together with the values read from it: Tint goes from #ff0000 to
    // #000000, and the second question is counted.
    appearance.invalidateDirectoryURLForSwitchablePlist();
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0, 0, 0));
    EXPECT_EQ(appearance.paletteQuestions, 2);
    paletteDirectory.clear();
    appearance.invalidateDirectoryURLForSwitchablePlist();
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0x33, 0x66, 0x99)) << "no palette: the defaults";
}

TEST_F(Appearances, ADamagedThemeFileCountsAsAbsentAndIsReported)
{
    // Each entry puts one unusable file at the palette path. Where a file does carry a colour, it
    // differs from the default #336699, so accepting it would show in the check.
    const struct {
        const char* what;
        std::function<void(const QString& path)> make;
    } cases[] = {
        {"not a property list", [](const QString& p) { writeBytes(p, "<plist><dict><key>Tint</key>"); }},
        {"entities", [](const QString& p) {
             // The document is well formed, and its entity would expand to #ff0000; it is the
             // entity declaration that has it refused.
             writeBytes(p, "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"#ff0000\">]><plist version=\"1.0\"><dict>"
                           "<key>Tint</key><string>&a;</string></dict></plist>");
         }},
        {"an array at the root", [](const QString& p) { writeBytes(p, "<plist version=\"1.0\"><array/></plist>"); }},
        {"larger than any theme", [](const QString& p) {
             // The filler alone is as long as the limit, so the markup around it pushes the file
             // over.
             writeBytes(p, "<plist version=\"1.0\"><dict><key>Tint</key><string>" + QByteArray(int(TAAppearance::MaximumPropertyListFileSize), 'x')
                               + "</string></dict></plist>");
         }},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"a link", [this](const QString& p) {
             // The target is a valid list with a valid colour, so only the link itself can be the
             // reason for the refusal.
             writeList(root.path() + QStringLiteral("/elsewhere.plist"), {{QStringLiteral("Tint"), QStringLiteral("#00ff00")}});
             ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/elsewhere.plist"), p));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already written a good palette here, and neither mkfifo nor QFile::link
        // replaces an existing file.
        QFile::remove(palettePath());
        c.make(palettePath());
        // A new appearance for each case, so nothing remembered from the previous file can answer.
        TestThemedAppearance appearance;
        // A plain blocking open of the FIFO would wait for a writer that never comes, so in that
        // case a wrong order of checks would hang the test instead of failing it.
        EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Tint")), QColor(0x33, 0x66, 0x99)) << "the default applies";
        EXPECT_EQ(joined(appearance.problems().unreadableFiles), palettePath().toStdString());
        QFile::remove(palettePath());
    }
}

TEST_F(Appearances, TheCoderFindsMissingUnknownAndMistypedKeysOfATheme)
{
    const QString theme = root.path() + QStringLiteral("/Imported");
    // One list with every kind of finding: Tint is a number, Bogus is unknown, LeftMargin is text
    // and Shade is left out, while RowHeight is correct.
    writeList(theme + QStringLiteral("/TestThemedAppearance.plist"),
              {{QStringLiteral("Tint"), 12}, {QStringLiteral("Bogus"), QStringLiteral("#ffffff")},
               {QStringLiteral("Sidebar"), QVariantMap{{QStringLiteral("default"), QVariantMap{{QStringLiteral("LeftMargin"), QStringLiteral("wide")}}}}},
               {QStringLiteral("RowHeight"), 30}});
    platform::Error error;
    // Loading succeeds in spite of the wrong values; judging them is left to the coder.
    auto imported = TAAppearance::appearanceForValidatingPropertyListInDirectory<TestThemedAppearance>(theme, &error);
    ASSERT_TRUE(imported) << error.debugDescription().toStdString();
    EXPECT_EQ(imported->CGFloatForKeyPath(QStringLiteral("RowHeight")), 30);
    EXPECT_EQ(imported->CGFloatForKeyPath(QStringLiteral("Disclosure")), 0) << "only the theme's own list is read";

    const TAAppearancePropertyListCoder coder(imported.get());
    const QVariantMap list = platform::PropertyList::readFile(theme + QStringLiteral("/TestThemedAppearance.plist"))->toMap();
    const QVariantMap invalid = coder.invalidKeysInPropertyList(list);
    EXPECT_EQ(joined(invalid.value(TAAppearanceMissingKeyKey).toStringList()), "Shade") << "the class's own keys; the superclass's are inherited";
    // Sidebar and RowHeight are not in the subclass's own defaults, yet they count as known
    // because the superclass has them.
    EXPECT_EQ(joined(invalid.value(TAAppearanceUnknownKeyKey).toStringList()), "Bogus");

    ASSERT_FALSE(coder.validatePropertyListValuesWithError(&error));
    EXPECT_EQ(error.domain(), TAAppearanceErrorDomain);
    EXPECT_EQ(error.code(), TAAppearanceExpectedTypeError);
    // All failures are gathered into one error, a line for each, sorted by key path.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The value of “Sidebar.default.LeftMargin” is not a number.\n"
                                                           "The value of “Tint” is not a color."));
    EXPECT_EQ(error.userInfoValue(TAAppearanceValidationFailuresErrorKey).toList().size(), 2);
    // With several failures, the single key path in the error is that of the first.
    EXPECT_EQ(error.userInfoValue(TAAppearanceKeyPathErrorKey).toString(), QStringLiteral("Sidebar.default.LeftMargin"));

    // A clean list validates and has nothing missing.
    writeList(theme + QStringLiteral("/TestThemedAppearance.plist"),
              {{QStringLiteral("Tint"), QStringLiteral("#123456")}, {QStringLiteral("Shade"), QStringLiteral("#654321")}});
    // Loads the rewritten file into a new appearance. The coder above was made for the previous
    // one, so new coders are built for the checks that follow.
    imported = TAAppearance::appearanceForValidatingPropertyListInDirectory<TestThemedAppearance>(theme);
    ASSERT_TRUE(imported);
    EXPECT_TRUE(TAAppearancePropertyListCoder(imported.get()).validatePropertyListValuesWithError(&error));
    EXPECT_TRUE(TAAppearancePropertyListCoder(imported.get())
                    .invalidKeysInPropertyList(platform::PropertyList::readFile(theme + QStringLiteral("/TestThemedAppearance.plist"))->toMap())
                    .isEmpty());

    // A folder without the list gives no appearance at all, unlike a list with bad values, and the
    // error says that the file was not found.
    EXPECT_FALSE(TAAppearance::appearanceForValidatingPropertyListInDirectory<TestThemedAppearance>(root.path() + QStringLiteral("/None"), &error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, platform::FileReadNoSuchFileError));
}

TEST_F(Appearances, ThePropertyListOfAnAppearanceReadsBackAsTheSameValues)
{
    TestThemedAppearance appearance;
    // The list holds the values in force, gathered from all levels: Tint from the palette, Shade
    // from the subclass's defaults, Insets and the nested margin from the superclass.
    const QVariantMap list = TAAppearancePropertyListCoder(&appearance).propertyList();
    EXPECT_EQ(list.value(QStringLiteral("Tint")).toString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(list.value(QStringLiteral("Shade")).toString(), QStringLiteral("#10203080"));
    EXPECT_EQ(list.value(QStringLiteral("Insets")).toString(), QStringLiteral("{1, 2, 3, 4}"));
    EXPECT_EQ(list.value(QStringLiteral("Sidebar")).toMap().value(QStringLiteral("default")).toMap().value(QStringLiteral("LeftMargin")).toDouble(), 8.5);

    const QString exported = root.path() + QStringLiteral("/Exported");
    writeList(exported + QStringLiteral("/TestThemedAppearance.plist"), list);
    // This appearance reads only the exported file, so a value the export had left out could not
    // be filled in from the defaults.
    auto read = TAAppearance::appearanceForValidatingPropertyListInDirectory<TestThemedAppearance>(exported);
    ASSERT_TRUE(read);
    for (const QString& keyPath : appearance.recognisedKeyPaths()) {
        const auto type = appearance.typeForKeyPath(keyPath);
        // Stops before the type is dereferenced below if a recognised key path has none.
        ASSERT_TRUE(type) << keyPath.toStdString();
        EXPECT_EQ(read->valueForKeyPath(keyPath, *type), appearance.valueForKeyPath(keyPath, *type)) << keyPath.toStdString();
    }
}

TEST(ThemeColors, OnlySixOrEightHexDigitsWithAlphaLastAreColors)
{
    // Blanks around the text and capital digits are accepted; a missing hash sign or any other
    // number of digits is not. QColor's own parser would take "#369" and "red", and it reads eight
    // digits with alpha first, so it cannot stand in for this function.
    const struct {
        const char* text;
        std::optional<QColor> color;
    } cases[] = {
        {"#336699", QColor(0x33, 0x66, 0x99)},
        {"#33669980", QColor(0x33, 0x66, 0x99, 0x80)},
        {" #FFFFFF ", QColor(0xff, 0xff, 0xff)},
        {"336699", std::nullopt},
        {"#369", std::nullopt},
        {"#3366990", std::nullopt},
        {"#33669g", std::nullopt},
        {"red", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAColorFromString(QString::fromLatin1(c.text)), c.color) << c.text;
    EXPECT_EQ(TAColorFromPropertyListValue(0x336699), std::nullopt) << "a number is no colour";
    // Alpha is written only when the colour is not opaque, so the first text has six digits and
    // the second eight.
    EXPECT_EQ(TAColorToString(QColor(0x33, 0x66, 0x99)), QStringLiteral("#336699"));
    EXPECT_EQ(TAColorToString(QColor(0x33, 0x66, 0x99, 0x80)), QStringLiteral("#33669980"));
    // One grey near black and one near white; where between them the line is drawn is not tested.
    EXPECT_TRUE(TAColorIsDark(QColor(0x24, 0x24, 0x24)));
    EXPECT_FALSE(TAColorIsDark(QColor(0xf6, 0xf5, 0xf4)));
}

TEST(FontDescriptors, AStoredDescriptorIsReadOnlyWhenItDescribesAFont)
{
    // Uses a fractional size, a weight and italic, so a round trip that lost any of them would
    // fail.
    const TAFontDescriptor d(QStringLiteral("DejaVu Sans"), 13.5, QFont::Bold, true);
    EXPECT_EQ(TAFontDescriptor::fromPropertyList(d.propertyList()), d);
    // Weight and Italic may be left out and then read as normal and upright. The malformed entries
    // below start from this list, so each of those made from it is wrong in one key only.
    const QVariantMap good{{QStringLiteral("Family"), QStringLiteral("DejaVu Sans")}, {QStringLiteral("Size"), 13}};
    EXPECT_EQ(TAFontDescriptor::fromPropertyList(good), TAFontDescriptor(QStringLiteral("DejaVu Sans"), 13, QFont::Normal, false));
    // Returns a copy of the good list with one key changed; an invalid QVariant, written as {} in
    // the table, removes the key instead.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap m = good;
        if (value.isValid())
            m.insert(key, value);
        else
            m.remove(key);
        return QVariant(m);
    };
    // Types are checked strictly: the size "13" is refused as text, although QVariant could
    // convert it. Numbers must also make sense, so zero, negative and enormous sizes and a weight
    // of 400.5 or 5000 are refused, and a family of blanks counts as empty.
    const struct {
        const char* what;
        QVariant value;
    } malformed[] = {
        {"text", QStringLiteral("DejaVu Sans 13")},
        {"a number", 13},
        {"an array", QVariantList{QStringLiteral("DejaVu Sans"), 13}},
        {"no family", with(QStringLiteral("Family"), {})},
        {"an empty family", with(QStringLiteral("Family"), QStringLiteral("  "))},
        {"a family that is a number", with(QStringLiteral("Family"), 7)},
        {"no size", with(QStringLiteral("Size"), {})},
        {"a zero size", with(QStringLiteral("Size"), 0)},
        {"a negative size", with(QStringLiteral("Size"), -12)},
        {"a size as text", with(QStringLiteral("Size"), QStringLiteral("13"))},
        {"an enormous size", with(QStringLiteral("Size"), 1e9)},
        {"a fractional weight", with(QStringLiteral("Weight"), 400.5)},
        {"a weight beyond the scale", with(QStringLiteral("Weight"), 5000)},
        {"italic as text", with(QStringLiteral("Italic"), QStringLiteral("YES"))},
    };
    for (const auto& c : malformed)
        EXPECT_EQ(TAFontDescriptor::fromPropertyList(c.value), std::nullopt) << c.what;
}

TEST(FontDescriptors, AFontIsMadeOnlyOfAnInstalledFamily)
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const TAFontDescriptor fromFont(system);
    EXPECT_TRUE(QFontDatabase::hasFamily(fromFont.family())) << "an alias becomes the family it stands for";
    // Each call returns a new descriptor and leaves the one it is called on alone, so fromFont
    // still has its own size for the hash check below.
    const auto font = fromFont.newFontDescriptorWithSize(17).newFontDescriptorWithWeight(QFont::Bold).font();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSizeF(), 17);
    EXPECT_EQ(font->weight(), QFont::Bold);
    // QFont itself would quietly substitute another family; the descriptor returns no font, so the
    // caller can tell.
    EXPECT_EQ(TAFontDescriptor(QStringLiteral("No Such Family Anywhere"), 13).font(), std::nullopt);
    EXPECT_EQ(TAFontDescriptor().font(), std::nullopt);
    // The two descriptors differ by one point in size only, so the size has to take part in the
    // hash.
    EXPECT_NE(qHash(fromFont), qHash(fromFont.newFontDescriptorWithSize(fromFont.size() + 1)));
}

} // namespace
