// The themed appearance: clients hear will-change and did-change around a
// style change, once each, a client sent only what it answers; a freed
// client is dropped and a block registration ends with its token; colours and
// metrics come from the shipped theme and follow the style; the shipped
// palettes are complete; theme folders are checked and written.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIDynamicColor.h"
#include "App/Theme/VLIThemeErrorConstants.h"
#include "Platform/PropertyList.h"
#include "TesselAppKit/TAAppearancePropertyListCoder.h"

#include <QFile>
#include <QTemporaryDir>

using namespace themetest;

namespace {

// Changes the interface style through the fixture's coordinator and reads the effect from
// journals, client counts and looked-up colours. A Client writes one line per notification with
// the colour the appearance gives at that moment, so a line shows both who was called and which
// palette was in force. Later tests read the shipped theme folders, then write and check a palette
// in a temporary one. The dynamic colour test at the end needs neither coordinator nor fixture.
// Clients and blocks write into locals of the test, so those locals are declared first and outlive
// them.
class Client : public VLIThemedAppearanceClient {
public:
    explicit Client(QString name, QStringList* journal, bool answersWillChange = true)
        : name_(std::move(name))
        , journal_(journal)
        , answersWillChange_(answersWillChange)
    {
    }
    void themedAppearanceWillChange(VLIThemedAppearance* appearance) override
    {
        // The flag gates only the journal line, so a client built with false shows up in the
        // journal by its did-change alone.
        if (answersWillChange_)
            journal_->append(name_ + QStringLiteral(" will ") + colorOf(appearance));
    }
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override
    {
        // The line goes in before the hook runs, so a hook that frees another client runs when
        // this one is already on record.
        journal_->append(name_ + QStringLiteral(" did ") + colorOf(appearance));
        // Calling an empty std::function throws, so a client without a hook has to skip this.
        if (onDidChange)
            onDidChange();
    }
    // Looks the colour up when called and keeps nothing. That is what lets a will line show the
    // old palette and a did line the new one.
    static QString colorOf(VLIThemedAppearance* appearance)
    {
        return TAColorToString(appearance->colorForKeyPath(QStringLiteral("ContentBackgroundColor")));
    }
    std::function<void()> onDidChange;

private:
    QString name_;
    // Borrowed from the test, which has to keep the list alive longer than the client.
    QStringList* journal_;
    bool answersWillChange_;
};

using ThemedAppearance = ThemeFixture;

TEST_F(ThemedAppearance, ClientsHearTheChangeBeforeAndAfterItOnceEach)
{
    QStringList journal;
    Client both(QStringLiteral("both"), &journal);
    Client didOnly(QStringLiteral("didOnly"), &journal, false);
    VLIThemedAppearance::addThemedAppearanceClient(&both);
    // Registered a second time on purpose. The journal below would hold four lines of this client
    // instead of two if the registration counted double.
    VLIThemedAppearance::addThemedAppearanceClient(&both);
    VLIThemedAppearance::addThemedAppearanceClient(&didOnly);
    QStringList blocks;
    // The token has to be kept in a variable, because the registration ends with it. The empty
    // first argument is the will-change block, left out here.
    auto token = VLIThemedAppearance::addThemedAppearanceWillChangeBlock(
        {}, [&](VLIThemedAppearance* appearance) { blocks.append(QStringLiteral("block did ") + Client::colorOf(appearance)); });

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    // Makes the check independent of the order in which clients are called. It also puts did ahead
    // of will, so before and after are read from the colours: #ffffff is the light palette and
    // #1e1e1e the dark one.
    journal.sort();
    EXPECT_EQ(joined(journal), "both did #1e1e1e | both will #ffffff | didOnly did #1e1e1e")
        << "the old colours before, the new ones after; a client registered twice hears once";
    EXPECT_EQ(joined(blocks), "block did #1e1e1e") << "a block without a will-change part still hears the did-change";

    journal.clear();
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_TRUE(journal.isEmpty()) << "no change, nothing heard";

    // The notification follows the style and not the colours: going from dark to black leaves
    // #1e1e1e in place, yet both calls are still made. The fixture has set the default colour
    // theme, so black has no palette of its own here.
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Black);
    journal.sort();
    EXPECT_EQ(joined(journal), "both did #1e1e1e | both will #1e1e1e | didOnly did #1e1e1e")
        << "black without the black colour theme is the dark palette";
    VLIThemedAppearance::removeThemedAppearanceClient(&both);
    VLIThemedAppearance::removeThemedAppearanceClient(&didOnly);
}

TEST_F(ThemedAppearance, AFreedClientIsDroppedAndOneRemovedDuringAPassIsNotCalled)
{
    QStringList journal;
    // Other registrations may already exist in the process, so the checks below compare with this
    // number and not with zero.
    const int before = VLIThemedAppearance::clientCount();
    {
        // Nothing removes this client by hand. The end of the scope is all that takes it off the
        // list.
        Client gone(QStringLiteral("gone"), &journal);
        VLIThemedAppearance::addThemedAppearanceClient(&gone);
        EXPECT_EQ(VLIThemedAppearance::clientCount(), before + 1);
    }
    EXPECT_EQ(VLIThemedAppearance::clientCount(), before) << "dropped when it went away";

    // Whichever hears the change first frees the other, which is then not called.
    auto first = std::make_unique<Client>(QStringLiteral("first"), &journal);
    auto second = std::make_unique<Client>(QStringLiteral("second"), &journal);
    // Either client may be called first, so each frees the other. If first is called first, it
    // writes its did line and destroys second, which leaves one did line and one registered
    // client; the other order gives the same numbers. A hook never frees its own client, since
    // that would destroy the function while it runs.
    first->onDidChange = [&] { second.reset(); };
    second->onDidChange = [&] { first.reset(); };
    VLIThemedAppearance::addThemedAppearanceClient(first.get());
    VLIThemedAppearance::addThemedAppearanceClient(second.get());
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    // The spaces in the filter keep the will lines out. Both clients may have written one of those
    // before either was freed.
    EXPECT_EQ(journal.filter(QStringLiteral(" did ")).size(), 1) << joined(journal);
    EXPECT_EQ(VLIThemedAppearance::clientCount(), before + 1);
    // One of the two pointers is already null here, and reset on a null unique_ptr does nothing.
    first.reset();
    second.reset();
    EXPECT_EQ(VLIThemedAppearance::clientCount(), before);
}

TEST_F(ThemedAppearance, ABlockRegistrationEndsWithItsTokenAndFreesWhatItHolds)
{
    auto captured = std::make_shared<int>(0);
    // Watches the integer without owning it, so it expires as soon as the last block holding a
    // copy of the pointer is destroyed.
    std::weak_ptr<int> watch = captured;
    int calls = 0;
    auto token = VLIThemedAppearance::addThemedAppearanceWillChangeBlock([captured, &calls](VLIThemedAppearance*) { ++calls; },
                                                                          [captured, &calls](VLIThemedAppearance*) { ++calls; });
    // Leaves the two blocks as the only owners. Without this the weak pointer could not expire
    // when the token ends.
    captured.reset();
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    // One call is the will-change block and the other the did-change block, for a single switch.
    EXPECT_EQ(calls, 2);
    token.reset();
    EXPECT_TRUE(watch.expired()) << "what the blocks held is freed";
    // A real change from dark to light, so a block still registered would raise the count above 2.
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    EXPECT_EQ(calls, 2);

    // A block may end its own registration while it runs.
    platform::ObservationToken self;
    int selfCalls = 0;
    // The token is declared empty beforehand because the block captures it by reference and it is
    // assigned only when the registration returns. The block first runs at the switch below, when
    // the token is in place. Ending the registration there must also keep its did-change block
    // from running, so the count stops at 1 and not 2.
    self = VLIThemedAppearance::addThemedAppearanceWillChangeBlock([&](VLIThemedAppearance*) {
        ++selfCalls;
        self.reset();
    }, [&](VLIThemedAppearance*) { ++selfCalls; });
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_EQ(selfCalls, 1);
}

TEST_F(ThemedAppearance, AskingForItAgainKeepsItTheCoordinatorsPaletteDelegate)
{
    VLIThemedAppearance* first = VLIThemedAppearance::appearance();
    EXPECT_EQ(coordinator->colorPaletteDelegate(), first);
    EXPECT_EQ(VLIThemedAppearance::appearance(), first);
    // Checked once more after the second lookup, which must neither replace nor clear the
    // delegate.
    EXPECT_EQ(coordinator->colorPaletteDelegate(), first);
}

TEST_F(ThemedAppearance, ColoursAndMetricsComeFromTheShippedThemeAndFollowTheStyle)
{
    VLIAppearance* metrics = VLIAppearance::appearance();
    EXPECT_EQ(metrics->ContentDefaultRowHeight(), 28);
    EXPECT_EQ(metrics->SidebarDisclosureButtonSize(), QSizeF(16, 16));
    // The extra parentheses keep the preprocessor from splitting the braced value into several
    // macro arguments at its commas.
    EXPECT_EQ(metrics->ContentOutlineContentInsets(), (TAEdgeInsets{8, 0, 16, 0}));
    // The dots lead through nested groups of the theme to a single value.
    EXPECT_EQ(metrics->CGFloatForKeyPath(QStringLiteral("SidebarOutline.Tags.IndentationPerLevel")), 14);

    VLIThemedAppearance* themed = VLIThemedAppearance::appearance();
    EXPECT_EQ(themed->InspectorSidebarWidth(), metrics->InspectorSidebarWidth()) << "the themed appearance inherits the metrics";
    const QString key = QStringLiteral("ContentBackgroundColor");
    EXPECT_EQ(themed->colorForKeyPath(key), QColor(0xff, 0xff, 0xff));
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_EQ(themed->colorForKeyPath(key), QColor(0x1e, 0x1e, 0x1e));
    // The pure black background needs both the black colour theme and the black style; with the
    // style alone the first test gets #1e1e1e. The colour theme is set first so that it is in
    // place when the style changes.
    VLUIColor::setCurrentTheme(VLUIColor::darkBlackTheme());
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Black);
    EXPECT_EQ(themed->colorForKeyPath(key), QColor(0, 0, 0));
    EXPECT_TRUE(themed->problems().missingKeyPaths.isEmpty()) << joined(themed->problems().missingKeyPaths);
    EXPECT_TRUE(themed->problems().mistypedKeyPaths.isEmpty()) << joined(themed->problems().mistypedKeyPaths);
}

TEST_F(ThemedAppearance, TheShippedThemeHasEveryKeyOfItsTypeInEveryPalette)
{
    // Every metric declared has a value of its type in the default theme.
    for (const TAAppearanceKeyDeclaration& d : VLIAppearance::declaredMetrics())
        EXPECT_TRUE(VLIAppearance::appearance()->valueForKeyPath(d.keyPath, d.type)) << d.keyPath.toStdString();
    const auto metrics = TAAppearance::appearanceForValidatingPropertyListInDirectory<VLIAppearance>(VLIAppearance::defaultThemeDirectory());
    // The coder below works on this object, so the test has to stop here if the directory could
    // not be loaded.
    ASSERT_TRUE(metrics);
    platform::Error error;
    EXPECT_TRUE(TAAppearancePropertyListCoder(metrics.get()).validatePropertyListValuesWithError(&error))
        << error.localizedDescription().toStdString();

    for (const char* palette : {"Dark", "Black"}) {
        SCOPED_TRACE(palette);
        const QString folder = VLIAppearance::builtInThemesDirectory() + QLatin1Char('/') + QLatin1String(palette);
        EXPECT_TRUE(VLIThemedAppearance::validatePropertyListValuesForThemeURL(QUrl::fromLocalFile(folder), &error))
            << error.localizedDescription().toStdString();
        QFile file(folder + QStringLiteral("/VLIThemedAppearance.plist"));
        // A failed assertion leaves the whole test, so a missing Dark file also keeps Black from
        // being checked.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto list = platform::PropertyList::readDictionary(file.readAll());
        ASSERT_TRUE(list);
        EXPECT_TRUE(VLIThemedAppearance::invalidKeysInPropertyList(*list).isEmpty())
            << joined(VLIThemedAppearance::invalidKeysInPropertyList(*list).value(TAAppearanceMissingKeyKey).toStringList());
        for (const QString& keyPath : list->keys()) {
            if (keyPath.contains(QLatin1String("Background"))) {
                // A value that cannot be read as a colour counts as white, which is not dark, so a
                // broken entry fails here instead of slipping through.
                EXPECT_TRUE(TAColorIsDark(TAColorFromPropertyListValue(list->value(keyPath)).value_or(Qt::white))) << keyPath.toStdString();
            }
        }
    }
}

TEST_F(ThemedAppearance, AFolderWithoutAPaletteDoesNotValidateAndAnImportedOneIsWrittenThere)
{
    // Starts empty, which is the case the first validation needs, and is deleted with its contents
    // at the end of the test.
    QTemporaryDir folder;
    const QUrl theme = QUrl::fromLocalFile(folder.path());
    platform::Error error;
    EXPECT_FALSE(VLIThemedAppearance::validatePropertyListValuesForThemeURL(theme, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("org.velloc.velloc.styleImportExport"));
    // The domain is compared with the literal and with the constant, so a change to the constant's
    // text does not go unnoticed.
    EXPECT_EQ(error.domain(), VLIThemeErrorConstants::domain());
    EXPECT_EQ(error.code(), -3);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Missing color palette property list"));

    // One key is enough: the same folder validates further down with only this entry in its
    // palette.
    const QVariantMap imported{{QStringLiteral("ContentBackgroundColor"), QStringLiteral("#102030")}};
    ASSERT_TRUE(VLIThemedAppearance::writeImportedPropertyListRepresentation(imported, theme, &error)) << error.debugDescription().toStdString();
    QFile file(folder.path() + QStringLiteral("/VLIThemedAppearance.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    EXPECT_TRUE(data.startsWith("<?xml")) << "an XML property list";
    platform::PropertyListFormat format;
    // Fills in the format as well as returning the dictionary, so it has to run before the format
    // is checked.
    EXPECT_EQ(platform::PropertyList::readDictionary(data, &format), imported);
    EXPECT_EQ(format, platform::PropertyListFormat::XML);
    EXPECT_TRUE(VLIThemedAppearance::validatePropertyListValuesForThemeURL(theme, &error));

    // A value no property list can hold leaves the file there as it was.
    EXPECT_FALSE(VLIThemedAppearance::writeImportedPropertyListRepresentation({{QStringLiteral("Bad"), QVariant::fromValue(QSizeF(1, 1))}}, theme, &error));
    // The earlier readAll left the position at the end of the file, and reading on from there
    // would give nothing.
    file.seek(0);
    EXPECT_EQ(file.readAll(), data);

    // One map carries the palette and the metrics together. The colour is still the light style's
    // #ffffff, so writing #102030 into a folder did not touch the appearance in use.
    const QVariantMap current = VLIThemedAppearance::currentPropertyListRepresentation();
    EXPECT_EQ(current.value(QStringLiteral("ContentBackgroundColor")).toString(), QStringLiteral("#ffffff"));
    EXPECT_EQ(current.value(QStringLiteral("ContentDefaultRowHeight")).toDouble(), 28);
}

// Replaces the lookup of the current appearance with a plain switch, so the pair can be tested
// without a theme.
class TestDynamicColor : public VLIDynamicColor {
public:
    using VLIDynamicColor::VLIDynamicColor;
    bool dark = false;
    // A side that was not given answers as transparent: a pair with only a dark colour is
    // transparent while the switch is off.
    QColor currentColor() const override { return (dark ? darkColor() : lightColor()).value_or(Qt::transparent); }
};

TEST(DynamicColors, AreEqualByTheirPairsAndAnswerWithTheCurrentColour)
{
    const QColor white(Qt::white), black(Qt::black);
    // Each row holds two pairs and whether they count as equal. A missing side differs from a
    // given one, and the last row shows that the same two colours swapped are not equal.
    const struct {
        std::optional<QColor> l1, d1, l2, d2;
        bool equal;
    } cases[] = {
        {white, std::nullopt, white, std::nullopt, true},
        {white, black, white, black, true},
        {white, black, white, std::nullopt, false},
        {std::nullopt, black, white, black, false},
        {white, black, black, white, false},
    };
    for (const auto& c : cases) {
        const TestDynamicColor a(c.l1, c.d1), b(c.l2, c.d2);
        EXPECT_EQ(a == b, c.equal);
        // Equal values must have equal hashes. Unequal ones may still collide, so nothing is asked
        // of them.
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash());
        }
    }
    TestDynamicColor color(white, black);
    EXPECT_EQ(color.color(), white);
    color.dark = true;
    EXPECT_EQ(color.color(), black);
    // QColor stores alpha in 16 bits, so 0.5 comes back as 32768/65535, slightly more than a half,
    // hence the tolerance.
    EXPECT_NEAR(color.colorWithAlphaComponent(0.5).alphaF(), 0.5, 0.001);
    // A fraction of 1 takes the other colour whole, so black blended this way ends as white.
    EXPECT_EQ(color.blendedColorWithFraction(1, white), white);
    const TestDynamicColor decoded(color.toPropertyList());
    // The switch is on in one and off in the other, yet they are equal, because only the stored
    // pair counts.
    EXPECT_EQ(decoded, color);
    EXPECT_FALSE(VLIDynamicColor::supportsSecureCoding());
}

} // namespace
