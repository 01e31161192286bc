// The font registry: the interface fonts derived from the base font by the
// sizes and weights of the table, whatever the base; the set is swapped
// between the will-change and the did-change, each client told once, with a
// new identifier every time; accessors sharing a field share the font.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/VLILayoutConstraintConstants.h"
#include "Platform/NotificationCenter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

using namespace themetest;

namespace {

// Starts from the system's general font, so the family exists on whatever machine runs the tests
// and the sizes and weights are all that varies.
TAFontDescriptor systemBase(double size, int weight = QFont::Normal)
{
    return TAFontDescriptor(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).newFontDescriptorWithSize(size).newFontDescriptorWithWeight(weight);
}

TEST(FontSets, DerivedSizesFollowTheBaseAndTheSystemFontsStayAsTheyAre)
{
    // Title is twice the base and subtitle one point below it in every row. Metadata is two points
    // below up to 24 but five below at 48, where it meets the note size of 43, so a fixed step
    // does not describe it.
    const struct {
        double s;
        double title, subtitle, note, action, major, metadata;
    } cases[] = {
        {9, 18, 8, 8, 9, 11, 7},
        {13, 26, 12, 12, 13, 17, 11},
        {16, 32, 14, 15, 16, 20, 14},
        {24, 48, 22, 23, 24, 29, 22},
        {48, 96, 43, 47, 48, 58, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        // Built straight from a descriptor, without the shared registry, so these cases leave the
        // application's fonts alone.
        const VLIFontRegistryFontSet set = VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(systemBase(c.s));
        EXPECT_EQ(set.perspectiveBarTitleFont.pointSizeF(), c.title);
        EXPECT_EQ(set.perspectiveBarSubtitleFont.pointSizeF(), c.subtitle);
        EXPECT_EQ(set.noteFont.pointSizeF(), c.note);
        EXPECT_EQ(set.actionFont.pointSizeF(), c.action);
        EXPECT_EQ(set.actionGroupFont.pointSizeF(), c.action);
        EXPECT_EQ(set.minorCollationGroupFont.pointSizeF(), c.action);
        EXPECT_EQ(set.majorCollationGroupFont.pointSizeF(), c.major);
        EXPECT_EQ(set.metadataFont.pointSizeF(), c.metadata);
        EXPECT_EQ(set.inheritedMetadataFont.pointSizeF(), c.metadata);
        // QFontInfo reports the face that was really matched, so this checks that an italic is
        // found and not just asked for.
        EXPECT_TRUE(QFontInfo(set.inheritedMetadataFont).italic());
        EXPECT_FALSE(set.metadataFont.italic());

        // The same numbers are expected for bases from 9 to 48, which shows that these fonts take
        // nothing from the base size.
        EXPECT_EQ(set.forecastSidebarMiniLabelFont.pointSizeF(), 10);
        EXPECT_EQ(set.forecastSidebarLabelFont.pointSizeF(), 15);
        EXPECT_EQ(set.noContentTitleFont.pointSizeF(), 27);
        EXPECT_EQ(set.noContentNoteFont.pointSizeF(), 16);
        EXPECT_EQ(set.forecastSidebarLabelFont.weight(), QFont::Medium);
        EXPECT_EQ(set.noContentTitleFont.weight(), QFont::Light);

        // With a normal base these are the table's own weights; the next test shows that they act
        // as lower limits.
        EXPECT_EQ(set.actionFont.weight(), QFont::Normal);
        EXPECT_EQ(set.actionGroupFont.weight(), QFont::DemiBold);
        EXPECT_EQ(set.minorCollationGroupFont.weight(), QFont::Bold);
        EXPECT_EQ(set.majorCollationGroupFont.weight(), QFont::Bold);
        EXPECT_EQ(set.perspectiveBarTitleFont.weight(), QFont::Bold);
        EXPECT_EQ(set.perspectiveBarSubtitleFont.weight(), QFont::Medium);
    }
}

TEST(FontSets, WeightsAreOnlyRaisedAndAMissingFaceBecomesTheSystemFont)
{
    // The action font's limit is Normal and the subtitle's Medium, both below the base's Bold, so
    // Bold stays.
    const VLIFontRegistryFontSet bold = VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(systemBase(13, QFont::Bold));
    EXPECT_EQ(bold.actionFont.weight(), QFont::Bold) << "a bold base gives bold titles";
    EXPECT_EQ(bold.noteFont.weight(), QFont::Bold);
    EXPECT_EQ(bold.perspectiveBarSubtitleFont.weight(), QFont::Bold);

    const VLIFontRegistryFontSet missing =
        VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(TAFontDescriptor(QStringLiteral("No Such Family Anywhere"), 15));
    // A QFont keeps the family it was asked for even when that is missing, so the comparison goes
    // through QFontInfo, which names the one in use.
    EXPECT_EQ(QFontInfo(missing.actionFont).family(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
    // The replacement changes the family but keeps the requested 15 points, and metadata is still
    // derived from it: 15 - 2 = 13.
    EXPECT_EQ(missing.actionFont.pointSizeF(), 15);
    EXPECT_EQ(missing.metadataFont.pointSizeF(), 13);
}

// The fixture is itself the registry client, so client callbacks and notifications land in one
// journal and their order can be compared as a single text.
class Registry : public ThemeFixture, public VLIFontRegistryClient {
protected:
    void fontRegistryWillChange(VLIFontRegistry* registry) override
    {
        // The size is read from the registry during the call, so each entry also records which
        // font set was active at that moment.
        journal.append(QStringLiteral("client will %1").arg(registry->actionTitleFont().pointSizeF()));
        // Kept for a check after the change: the constants are looked up while the registry still
        // has its old fonts.
        constantsDuringWillChange = VLILayoutConstraintConstants::constantsForContentBaseFont();
    }
    void fontRegistryDidChange(VLIFontRegistry* registry) override
    {
        journal.append(QStringLiteral("client did %1").arg(registry->actionTitleFont().pointSizeF()));
    }
    void observeNotifications()
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        // Observes the shared registry as sender. The tokens go into a member because they have to
        // outlast this function for the observations to be there when a test changes the font.
        for (const QString& name : {VLIFontRegistryConfigurationWillChangeNotification, VLIFontRegistryConfigurationDidChangeNotification})
            tokens.push_back(center.addObserver(name, VLIFontRegistry::sharedFontRegistry(), [this](const platform::Notification& n) {
                journal.append(n.name.contains(QLatin1String("Will")) ? QStringLiteral("will notice") : QStringLiteral("did notice"));
            }));
    }

    QStringList journal;
    const VLILayoutConstraintConstants* constantsDuringWillChange = nullptr;
    std::vector<platform::ObservationToken> tokens;
};

TEST_F(Registry, ANewSetReplacesTheOldBetweenWillAndDidAndEachClientHearsOnce)
{
    VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry();
    EXPECT_EQ(coordinator->fontCollectionDelegate(), registry);
    VLIFontRegistry::addFontRegistryClient(this);
    // Added a second time on purpose; the journal below would have doubled client entries if the
    // registry did not notice.
    VLIFontRegistry::addFontRegistryClient(this);
    observeNotifications();
    // A copy, taken before the change, since the registry's own identifier is about to be
    // replaced.
    const VLIFontRegistryConfigurationIdentifier before = registry->preferredConfigurationIdentifier();
    const TAFontDescriptor start = coordinator->contentBaseFontDescriptor();

    coordinator->setContentBaseFontDescriptor(start.newFontDescriptorWithSize(20));
    const QString old = QString::number(start.size());
    // The calls nest: clients hear the will-change before the notification and the did-change
    // after it. The first entry has the old size and the last has 20, so the swap lies between the
    // two.
    EXPECT_EQ(joined(journal), joined({QStringLiteral("client will ") + old, QStringLiteral("will notice"), QStringLiteral("did notice"),
                                       QStringLiteral("client did 20")}));
    // Comparing pointers works because the constants are kept as one object per base font.
    EXPECT_EQ(constantsDuringWillChange, VLILayoutConstraintConstants::constantsForContentBaseFontDescriptor(start.newFontDescriptorWithSize(20)))
        << "the constants follow the stored descriptor, which is new already while the fonts are still old";
    EXPECT_FALSE(registry->preferredConfigurationIdentifier().isEqualTo(&before));
    // A null identifier is allowed and equals nothing.
    EXPECT_FALSE(before.isEqualTo(nullptr));
    EXPECT_TRUE(before.isEqualTo(&before));

    // Back to the first font: still a new identifier.
    const VLIFontRegistryConfigurationIdentifier twenty = registry->preferredConfigurationIdentifier();
    coordinator->setContentBaseFontDescriptor(start);
    EXPECT_FALSE(registry->preferredConfigurationIdentifier().isEqualTo(&twenty));
    // The identifier stands for a change and not for the fonts: going from the start size to 20
    // and back gives a third one, different from both earlier ones.
    EXPECT_FALSE(registry->preferredConfigurationIdentifier().isEqualTo(&before));
    EXPECT_EQ(registry->actionTitleFont().pointSizeF(), start.size());
    VLIFontRegistry::removeFontRegistryClient(this);
}

TEST_F(Registry, AFreedClientIsSkippedAndAccessorsSharingAFieldShareTheFont)
{
    // Counts are compared with this starting value, as other clients may already be registered in
    // the process.
    const int before = VLIFontRegistryClientRegistry::clientCount();
    {
        // Overrides nothing, so both callbacks must have default bodies. It does not remove itself
        // either; leaving the scope has to take it off the list.
        struct Gone : VLIFontRegistryClient {
        } gone;
        VLIFontRegistry::addFontRegistryClient(&gone);
        EXPECT_EQ(VLIFontRegistryClientRegistry::clientCount(), before + 1);
    }
    EXPECT_EQ(VLIFontRegistryClientRegistry::clientCount(), before);
    // Changing the font makes the registry call its clients, which would reach the destroyed
    // object if its entry were still there.
    coordinator->setContentBaseFontDescriptor(coordinator->contentBaseFontDescriptor().newFontDescriptorWithSize(17));

    VLIFontRegistry* r = VLIFontRegistry::sharedFontRegistry();
    // Addresses are compared, not fonts: two equal fonts in separate fields would pass a
    // comparison by value. The first group shares the action font, and the groups after it share
    // the fields for heavier titles and metadata.
    EXPECT_EQ(&r->actionTitleFont(), &r->sidebarTitleFont());
    EXPECT_EQ(&r->actionTitleFont(), &r->sidebarBadgeCountFont());
    EXPECT_EQ(&r->actionGroupTitleFont(), &r->disclosureTriangleFont());
    EXPECT_EQ(&r->projectTitleFont(), &r->tagTitleFont());
    EXPECT_EQ(&r->projectTitleFont(), &r->collationGroupTitleFont());
    EXPECT_EQ(&r->projectTitleFont(), &r->forecastMinorCollationGroupTitleFont());
    EXPECT_EQ(&r->folderTitleFont(), &r->majorCollationGroupTitleFont());
    EXPECT_EQ(&r->metadataFont(), &r->dateTimeMetadataFont());
    EXPECT_EQ(&r->noteBodyFont(), &r->activeSet().noteFont);
    EXPECT_EQ(&r->inheritedDateTimeMetadataFont(), &r->activeSet().inheritedMetadataFont);
    // The accessors were read after the change to 17, so the shared fields belong to the new set.
    EXPECT_EQ(r->actionTitleFont().pointSizeF(), 17);
}

// ---- layout constants ----------------------------------------------------------------

TEST(LayoutConstants, TheFormulasForMeasuredFonts)
{
    using M = VLILayoutConstraintConstants::Measurements;
    // The measurements are the action font's height and ascent, then the metadata font's height
    // and ascent. For the first row, metadata is 14 + 2 = 16, offset is 14 - 11 = 3 and indent is
    // C + F = 25 + 2 = 27. The third row has a metadata ascent above the action's, so its offset
    // is negative: 8 - 9 = -1.
    const struct {
        M m;
        double C, G, P, T, F, indent, ratio, metadata, interH, interV, offset;
    } cases[] = {
        {{17, 14, 14, 11}, 25, 12, 4, 6, 2, 27, 1.0, 16, 8, 2, 3},
        {{16, 13, 13, 10}, 24, 12, 4, 6, 2, 26, 16.0 / 17, 15, 7, 1, 3},
        {{10, 8, 5, 9}, 16, 8, 3, 5, 2, 18, 10.0 / 17, 7, 3, 0, -1},
        {{27, 22, 21, 17}, 39, 20, 6, 8, 2, 41, 27.0 / 17, 23, 11, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.H);
        // Takes plain numbers, so the formulas are tested without depending on the fonts
        // installed.
        const auto k = VLILayoutConstraintConstants::fromMeasurements(c.m);
        EXPECT_EQ(k.statusCircleHeight(), c.C);
        EXPECT_EQ(k.extraPaddingBelowGroup(), c.G);
        EXPECT_EQ(k.bottomPaddingForActionCells(), c.P);
        EXPECT_EQ(k.bottomPaddingForFolderCells(), c.P);
        EXPECT_EQ(k.bottomPaddingForForecastDaySectionCells(), c.P);
        EXPECT_EQ(k.bottomPaddingForProjectCells(), c.P);
        EXPECT_EQ(k.bottomPaddingForTagCells(), c.P);
        EXPECT_EQ(k.extraPaddingBelowNoteForColumnarActionCells(), c.P);
        EXPECT_EQ(k.verticalSpaceAboveGenericTitleField(), c.T);
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForForecastDaySectionCells(), c.T);
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForTagCells(), c.T);
        // Fluid cells get one point more above the title and column cells one less; for a height
        // of 17 that is 7 and 5 around the generic 6.
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForFluidActionCells(), c.T + 1);
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForFluidProjectCells(), c.T + 1);
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForColumnsActionCells(), c.T - 1);
        EXPECT_EQ(k.verticalSpaceAboveTitleFieldForColumnsProjectCells(), c.T - 1);
        EXPECT_EQ(k.verticalSpaceAboveMetadataColumnsViewForActionCells(), c.T - 1);
        EXPECT_EQ(k.verticalSpaceAboveMetadataColumnsViewForProjectCells(), c.T - 1);
        EXPECT_EQ(k.fluidStatusCircleTopPadding(), c.F);
        EXPECT_EQ(k.outlineIndentSpacing(), c.indent);
        // The ratio is the height divided by 17, so 16 gives a fraction with no exact binary form
        // and needs the tolerant comparison; the other results are whole numbers.
        EXPECT_DOUBLE_EQ(k.widthScalingRatioForMetadataColumns(), c.ratio);
        EXPECT_EQ(k.heightForMetadata(), c.metadata);
        // Half the metadata height, rounded down: 16 gives 8, 15 gives 7, 7 gives 3 and 23 gives
        // 11.
        EXPECT_EQ(k.interFieldHorizontalSpacingForMetadata(), c.interH);
        EXPECT_EQ(k.interFieldVerticalSpacingForMetadata(), c.interV);
        EXPECT_EQ(k.verticalOffsetForTextFieldsInMetadataColumnsView(), c.offset);
        EXPECT_EQ(k.sidebarTypeSymbolWidth(), c.m.H);
        // The fixed ones.
        EXPECT_EQ(k.bottomPaddingForColumnarActionCells(), 0);
        EXPECT_EQ(k.columnStatusCircleLeadingInset(), 0);
        EXPECT_EQ(k.extraPaddingBelowNoteForActionCells(), 0);
        EXPECT_EQ(k.extraPaddingBelowNoteForProjectCells(), 0);
        // These hold for heights from 10 to 27 alike, so a change that made one of them scale with
        // the font would fail here.
        EXPECT_EQ(k.forecastSidebarDateLabelVerticalOffset(), 1);
        EXPECT_EQ(k.forecastSidebarDayBadgeVerticalOffset(), -1);
        EXPECT_EQ(k.noteIconExtraHorizontalClickAreaPadding(), 6);
        EXPECT_EQ(k.sidebarRowVerticalPadding(), 2);
        EXPECT_EQ(k.columnsStatusCircleTopPadding(), 0);
        EXPECT_EQ(k.verticalOffsetForButtonFieldsInMetadataColumnsView(), 0);
        EXPECT_EQ(k.verticalOffsetForTagCollectionViewInMetadataColumnsView(), 0);
        EXPECT_EQ(k.verticalSpaceBelowGenericTitleField(), 0);
        EXPECT_EQ(k.verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells(), 2);
        EXPECT_EQ(k.verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells(), 2);
        EXPECT_EQ(k.verticalSpaceBetweenTitleAndMetadataRowForActionCells(), 2);
        EXPECT_EQ(k.verticalSpaceBetweenTitleAndMetadataRowForProjectCells(), 2);
        EXPECT_EQ(k.verticalSpaceBetweenTitleAndMetadataRowForTagCells(), 2);
        EXPECT_EQ(k.verticalSpaceBetweenTitleAndNoteViewForCellWithNoMetadataRowForProjectCells(), 6);
        EXPECT_EQ(k.verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells(), 6);
    }
    // Static, and so not tied to any measured font.
    EXPECT_EQ(VLILayoutConstraintConstants::textFieldHighlightCornerRadius(), 4);
    EXPECT_EQ(VLILayoutConstraintConstants::textFieldHighlightPadding(), 3);
    EXPECT_EQ(VLILayoutConstraintConstants::intercolumnSpacing(), 8);
}

// Connects the formulas to real fonts: the expected values are measured here with Qt's metrics, so
// they hold for whichever system font is present.
TEST(LayoutConstants, AreMeasuredFromTheActionAndMetadataFontsOfEachBaseFont)
{
    // The sizes rise, and each circle must be strictly larger than the one before. Starting at 0
    // makes the first pass ask for a positive height.
    double lastCircle = 0;
    for (double s : {9.0, 13.0, 16.0, 24.0}) {
        SCOPED_TRACE(s);
        const TAFontDescriptor base = systemBase(s);
        const auto* k = VLILayoutConstraintConstants::constantsForContentBaseFontDescriptor(base);
        const VLIFontRegistryFontSet set = VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(base);
        const QFontMetricsF action(set.actionFont), metadata(set.metadataFont);
        EXPECT_EQ(k->sidebarTypeSymbolWidth(), std::ceil(action.height()));
        EXPECT_EQ(k->heightForMetadata(), std::ceil(metadata.height()) + 2);
        // Both ascents are rounded up before the subtraction. For ascents of 12 and 10.5 that
        // gives 12 - 11 = 1, where rounding the difference of 1.5 would give 2.
        EXPECT_EQ(k->verticalOffsetForTextFieldsInMetadataColumnsView(), std::ceil(action.ascent()) - std::ceil(metadata.ascent()));
        EXPECT_GT(k->statusCircleHeight(), lastCircle) << "the spacing grows with the font";
        EXPECT_GT(k->statusCircleHeight(), k->sidebarTypeSymbolWidth());
        lastCircle = k->statusCircleHeight();
    }
}

using LayoutConstantsCache = ThemeFixture;

TEST_F(LayoutConstantsCache, OneObjectPerBaseFontForTheProcess)
{
    // Asks by two different accessors, which must lead to the same object for the current base
    // font.
    const auto* first = VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize();
    EXPECT_EQ(VLILayoutConstraintConstants::constantsForContentBaseFont(), first);
    const TAFontDescriptor start = coordinator->contentBaseFontDescriptor();
    coordinator->setContentBaseFontDescriptor(start.newFontDescriptorWithSize(start.size() + 5));
    const auto* larger = VLILayoutConstraintConstants::constantsForContentBaseFont();
    EXPECT_NE(larger, first);
    EXPECT_GT(larger->statusCircleHeight(), first->statusCircleHeight());
    // The entry for the first font has to survive while another font is in use, so a pointer taken
    // earlier still matches when that font returns. Comparing addresses shows this where comparing
    // values would not.
    coordinator->setContentBaseFontDescriptor(start);
    EXPECT_EQ(VLILayoutConstraintConstants::constantsForContentBaseFont(), first) << "the first object again, not a new one";
}

} // namespace
