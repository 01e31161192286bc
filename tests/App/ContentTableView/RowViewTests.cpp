// Row views: the selection's shape and colours, the editing outline, the
// content row's separator and selection extent, snapshots, and the cache of
// tinted images.

#include "OutlineTestSupport.h"
#include "Theme/ThemeTestSupport.h"

#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/Tabs/SidebarChrome.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "VellocUI/VLUIColor.h"

#include "Platform/RunLoop.h"

#include <QEvent>
#include <cmath>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace outlinetest;

namespace {

// Compares red, green and blue one by one and leaves alpha out. With the default tolerance a
// channel of 100 matches 103 but not 104. A caller passes a wider tolerance where antialiasing may
// blend the pixel it reads.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(RowViewSelection, AdjacentSelectedRowsDrawOneShapeRoundedAtItsEnds)
{
    // Only the rows at either end of a run of selected rows may round their outer corners, so each
    // row's mask depends on the rows next to it as well as on its own state.
    OutlineFixture fixture(6, 0);
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    outline.selectRowIndexes({0, 1, 2, 4}, false);
    // The masks are read after a pass through the event loop, so whatever the selection change
    // posted has been delivered by then.
    QCoreApplication::processEvents();
    // Indexed by row number. Rows 0 to 2 form one run: its first row rounds at the top, its middle
    // row nowhere, its last row at the bottom. Row 3 is not selected and its entry only keeps the
    // places in step. Row 4 stands alone and rounds all four corners.
    const unsigned expected[] = {VLIRoundedCornersTop, 0, VLIRoundedCornersBottom, 0, VLIRoundedCornersAll};
    for (int row : {0, 1, 2, 4}) {
        VLITableRowView* rowView = outline.tableRowViewAtRow(row, false);
        ASSERT_NE(rowView, nullptr);
        EXPECT_EQ(rowView->selectionCornerMask(), row == 4 ? expected[4] : expected[row]) << "row " << row;
    }
}

// A row view placed in an outline's viewport by hand, so its drawing can be read.
struct DrawnRow {
    // The window owns the rest: the layout puts the outline and the line edit into the central
    // widget, and the row is a child of the outline's viewport. The raw pointers are therefore
    // valid exactly as long as the struct lives and must not be deleted.
    QMainWindow window;
    TestOutlineView* outline = new TestOutlineView;
    QLineEdit* elsewhere = new QLineEdit;
    TestRowView* row = nullptr;

    DrawnRow()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(outline);
        layout->addWidget(elsewhere);
        window.setCentralWidget(central);
        window.resize(300, 200);
        // The row is a child of the viewport because its selection colour depends on the focus of
        // the outline around it. The outline did not make this row, so the tests set its selected
        // and neighbour flags themselves.
        row = new TestRowView(outline->viewport());
        row->setGeometry(0, 0, 200, 24);
        window.show();
        window.activateWindow();
        // Waits up to two seconds and ignores the result. A test that depends on the keyboard
        // focus waits for that focus itself and asserts it.
        platform::RunLoop::runUntil([this] { return window.isActiveWindow(); }, 2000);
    }
    // Paints the row and its children as they are now, so each change of state needs a new image.
    // The result is in device pixels, and a point of the row's geometry names the same pixel only
    // at a ratio of 1.
    QImage image() { return row->grab().toImage(); }
};

TEST(RowViewSelection, ALoneRowRoundsAllCornersAndARunsMiddleRowNone)
{
    DrawnRow drawn;
    drawn.row->setSelected(true);
    // The rectangle and the fill are read once and used again for the middle row below, as gaining
    // selected neighbours changes only the corners here.
    const QRect emphasis = drawn.row->emphasisRect();
    QImage lone = drawn.image();
    const QColor fill = drawn.row->selectionColor();
    EXPECT_TRUE(near(lone.pixelColor(emphasis.center()), fill));
    EXPECT_FALSE(near(lone.pixelColor(0, 0), fill)) << "a rounded corner";
    // The right and bottom of a QRect are the last pixels inside it, so this reads the corner
    // pixel itself and not one beyond the shape.
    EXPECT_FALSE(near(lone.pixelColor(emphasis.right(), emphasis.bottom()), fill));

    // There are no real neighbours, so the flags stand in for them. With both set, the top and the
    // bottom edge are joined to the run and all four corners become square.
    drawn.row->setPreviousRowSelected(true);
    drawn.row->setNextRowSelected(true);
    QImage middle = drawn.image();
    EXPECT_TRUE(near(middle.pixelColor(0, 0), fill)) << "square where the run goes on";
    EXPECT_TRUE(near(middle.pixelColor(emphasis.right(), emphasis.bottom()), fill));
}

TEST(RowViewSelection, UsesThePrimaryColourOnlyWhileTheOutlineHasTheFocus)
{
    DrawnRow drawn;
    drawn.row->setSelected(true);
    drawn.outline->setFocus();
    // Focus may arrive only after the window system has activated the window, so the test waits
    // for it before it reads any colour.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return drawn.outline->hasFocus(); }, 1000));
    EXPECT_TRUE(drawn.row->shouldDrawSelectionUsingPrimarySelectionColor());
    EXPECT_EQ(drawn.row->selectionColor(), drawn.row->primarySelectionColor());

    // The selection itself is not touched from here on. Only the focus moves, and the colour has
    // to follow it.
    drawn.elsewhere->setFocus();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return drawn.elsewhere->hasFocus(); }, 1000));
    EXPECT_FALSE(drawn.row->shouldDrawSelectionUsingPrimarySelectionColor());
    EXPECT_EQ(drawn.row->selectionColor(), drawn.row->secondarySelectionColor());
    // Without this check the test would also pass if both colours were the same.
    EXPECT_NE(drawn.row->primarySelectionColor(), drawn.row->secondarySelectionColor());
    const QImage image = drawn.image();
    EXPECT_TRUE(near(image.pixelColor(drawn.row->emphasisRect().center()), drawn.row->secondarySelectionColor()));
}

// In light and dark, in the content and in the sidebar, a selection stands
// out most where the keyboard is: unfocused it is a neutral grey nearer the
// pane's background than the focused colour, yet still seen.
using RowSelectionColours = themetest::ThemeFixture;

TEST_F(RowSelectionColours, TheUnfocusedSelectionIsAFainterNeutralGrey)
{
    // The straight-line distance between two colours, with channels from 0 to 1. Black to white is
    // about 1.73. A grey shifted equally in all channels needs 15 of 255 levels to exceed the 0.1
    // asked for below: 15 gives about 0.102, 14 only 0.095.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::hypot(a.redF() - b.redF(), a.greenF() - b.greenF(), a.blueF() - b.blueF());
    };
    // The same two rows serve both styles, so their colours have to be looked up when asked for. A
    // colour kept from construction would fail in the second style.
    VLIContentTableRowView content;
    VLISidebarTableRowView sidebar;
    const struct {
        const char* name;
        VLITableRowView* row;
        QString background;
    } panes[] = {{"content", &content, QStringLiteral("ContentBackgroundColor")},
                 {"sidebar", &sidebar, SidebarBackgroundColorThemeKey}};
    for (auto style : {VellocAppearanceUserInterfaceStyle::Light, VellocAppearanceUserInterfaceStyle::Dark}) {
        // The style is set before any colour is read, so the background and both selection colours
        // come from the same palette.
        coordinator->setUserInterfaceStyle(style);
        for (const auto& pane : panes) {
            SCOPED_TRACE(std::string(style == VellocAppearanceUserInterfaceStyle::Dark ? "dark " : "light ") + pane.name);
            const QColor background = VLIThemedAppearance::appearance()->colorForKeyPath(pane.background);
            // An invalid colour still yields numbers for its channels, so a mistyped key would
            // otherwise lead to distances that mean nothing.
            ASSERT_TRUE(background.isValid());
            const QColor focused = pane.row->primarySelectionColor();
            const QColor unfocused = pane.row->secondarySelectionColor();
            EXPECT_LT(distance(unfocused, background), distance(focused, background));
            EXPECT_GT(distance(unfocused, background), 0.1) << "still seen";
            // Neutral: as far from the background in each channel, no accent mixed in.
            const int dr = unfocused.red() - background.red(), dg = unfocused.green() - background.green(),
                      db = unfocused.blue() - background.blue();
            // A background of 255, 255, 255 with a selection of 220, 220, 220 differs by -35 in
            // each channel and passes. A bluish 200, 220, 250 gives -55 for red and -5 for blue,
            // 50 apart, and fails.
            EXPECT_LE(std::abs(dr - db), 2) << "neutral";
            EXPECT_LE(std::abs(dr - dg), 2) << "neutral";
        }
    }
}

TEST(RowViewSelection, WhileAFieldOfTheRowEditsItIsAnOutlineOverATintedFill)
{
    DrawnRow drawn;
    auto* field = new QLineEdit(drawn.row);
    // The field starts at x 150, which leaves the left part of the row free for the pixels read at
    // x 60.
    field->setGeometry(150, 4, 40, 16);
    field->show();
    drawn.row->setSelected(true);
    // A real click gives the field the focus the way a user would. The editing state is asserted
    // afterwards, since the colours below are those of a row being edited.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return field->hasFocus(); }, 1000));
    ASSERT_TRUE(drawn.row->isEditingInRow());

    const QColor selection = drawn.row->selectionColor();
    EXPECT_EQ(selection, drawn.row->primarySelectionColor()) << "the focus is inside the row";
    const QColor base = VLUIColor::contentBackgroundPlatformColor();
    // For a background channel of 1.0 and a selection channel of 0.2 the fill is 1.0 - 0.8 * 0.1 =
    // 0.92. The tolerance of 0.01 leaves room for rounding to 8 bits, where one level is about
    // 0.004.
    const QColor fill = drawn.row->editingFillBackgroundColor();
    // Ten percent of the way from the background to the selection.
    EXPECT_NEAR(fill.redF(), base.redF() + (selection.redF() - base.redF()) * 0.1, 0.01);
    EXPECT_NEAR(fill.blueF(), base.blueF() + (selection.blueF() - base.blueF()) * 0.1, 0.01);

    // Both points lie at x 60, clear of the field and of the corners. y 12 is the middle of the 24
    // point row and y 0 its top edge, where the outline may be blended with what is around it,
    // hence the tolerance of 40.
    const QImage image = drawn.image();
    EXPECT_TRUE(near(image.pixelColor(60, 12), fill)) << "inside: the fill";
    EXPECT_TRUE(near(image.pixelColor(60, 0), selection, 40)) << "the edge: the selection colour";
}

TEST(RowViewSnapshot, FreezesTheVisibleRowUntilReuse)
{
    DrawnRow drawn;
    drawn.row->setSelected(true);
    // Installing is complete when the call returns: the snapshot view exists and the installing
    // flag is down again, with no pass through the event loop between.
    drawn.row->installSnapshotView();
    QWidget* snapshot = drawn.row->snapshotView();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_FALSE(drawn.row->isInstallingSnapshotView());
    // Among sibling widgets the last child is stacked on top. Anywhere else in the list, live
    // content of the row could show above the frozen picture.
    EXPECT_EQ(drawn.row->children().last(), snapshot) << "topmost";
    EXPECT_EQ(snapshot->geometry(), drawn.row->rect());
    auto* label = qobject_cast<QLabel*>(snapshot);
    ASSERT_NE(label, nullptr);
    // The pixmap holds device pixels. A row of 200 by 24 points at a ratio of 2 needs 400 by 48,
    // and a smaller one would look blurred.
    EXPECT_EQ(label->pixmap().size(), drawn.row->size() * drawn.row->devicePixelRatioF());

    // A recycled row must not go on showing the picture of its former content, so reuse removes
    // the snapshot.
    drawn.row->prepareForReuse();
    EXPECT_EQ(drawn.row->snapshotView(), nullptr);

    drawn.row->hide();
    drawn.row->installSnapshotView();
    EXPECT_EQ(drawn.row->snapshotView(), nullptr) << "nothing visible, no snapshot";
}

// ---- the content row ----

TEST(ContentRowView, SeparatorKindsSetTheLine)
{
    const VLIAppearance* appearance = VLIAppearance::appearance();
    struct Case {
        const char* name;
        unsigned type;
        bool selected;
        int height;
        int trailing;
        bool coloured;
    };
    // The expected values come from the appearance, cut to whole pixels, so the test still holds
    // when the appearance's numbers change.
    const int border = int(appearance->ContentProjectTopBorderHeight());
    const int borderInset = int(appearance->ContentProjectTopBorderEdgeInset());
    const int darkened = int(appearance->ContentSelectionDarkenedEdgeWidth());
    // The leading inset always comes from the row's own insets. The trailing one does so only for
    // the plain line, where it is 7. The group kinds take the appearance's edge inset instead.
    // Selection adds the darkened edge's width to either.
    const Case cases[] = {
        {"none", 0, false, 0, 0, false},
        {"plain", 1, false, 1, 7, false},
        {"plain, selected", 1, true, 1, 7 + darkened, false},
        {"group top", 2, false, border, borderInset, true},
        {"group top, selected", 2, true, border, borderInset + darkened, true},
        {"collated group top", 3, false, border, borderInset, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a row of its own, so no frame or colour is carried over from the case
        // before.
        QWidget parent;
        auto* row = new VLIContentTableRowView(&parent);
        row->setGeometry(0, 0, 300, 30);
        row->setSeparatorInsets({0, 5, 0, 7});
        row->setSeparatorType(c.type);
        row->setSelected(c.selected);
        EXPECT_EQ(row->topGridLineFrame().height(), c.height);
        // The parent is never shown, so isVisible() would be false for every case. isVisibleTo()
        // tells whether the line would show if the parent did.
        EXPECT_EQ(row->topGridLineView()->isVisibleTo(&parent), c.height > 0);
        if (c.height > 0) {
            EXPECT_EQ(row->topGridLineFrame().x(), 5);
            // The right of a QRect is its last pixel, hence the extra 1. A line that ends 7 short
            // of 300 has its right at 292, and 300 - 292 - 1 = 7.
            EXPECT_EQ(300 - row->topGridLineFrame().right() - 1, c.trailing);
        }
        // Only the group kinds have a valid grid colour. The plain line keeps its height and its
        // place but is fully transparent.
        EXPECT_EQ(row->gridColor().isValid(), c.coloured);
        if (c.coloured) {
            EXPECT_EQ(row->topGridLineView()->backgroundColor(), VLUIColor::outlineSeparatorPlatformColor());
        } else {
            EXPECT_EQ(row->topGridLineView()->backgroundColor().alpha(), 0);
        }
    }
    // Reuse returns to the plain line; a drag image leaves the line out.
    QWidget parent;
    auto* row = new VLIContentTableRowView(&parent);
    row->setGeometry(0, 0, 300, 30);
    row->setSeparatorType(2);
    row->setShouldDrawForDragging(true);
    // The grab makes the row paint once with the dragging flag set, and the line's colour is read
    // after that. Kind 2 would otherwise have a coloured line.
    row->grab();
    EXPECT_EQ(row->topGridLineView()->backgroundColor().alpha(), 0);
    row->prepareForReuse();
    EXPECT_EQ(row->separatorType(), 1u);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Counts for all the widgets the filter is installed on together. The filter returns false for
    // every event, so the widgets still receive and handle their paints.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(ContentRowView, AShownRowLeftAloneStopsPainting)
{
    QWidget window;
    window.resize(300, 40);
    auto* row = new VLIContentTableRowView(&window);
    row->setGeometry(0, 0, 300, 30);
    row->setSeparatorType(1); // a plain row: its line is see-through, so its paint shows the row beneath
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the paints that come with showing the window finish before counting starts.
    platform::RunLoop::runFor(50);
    PaintCounter counter;
    // The line and the row are both watched, because a loop could run through either: painting one
    // may ask for a paint of the other.
    row->topGridLineView()->installEventFilter(&counter);
    row->installEventFilter(&counter);
    // Nothing is touched during these 200 ms, so any paint counted here was asked for by an
    // earlier paint.
    platform::RunLoop::runFor(200);
    EXPECT_EQ(counter.paints, 0) << "each paint of the row asked for the next";
    // A real change still repaints the line.
    row->topGridLineView()->setBackgroundColor(Qt::red);
    platform::RunLoop::runFor(50);
    // Shows that the counter works and that updates are not simply blocked. The number is left
    // open, since the row may be painted along with its line.
    EXPECT_GT(counter.paints, 0);
}

TEST(ContentRowView, ALoneSelectedLastRowOfAGroupLeavesTheGroupSpacingOut)
{
    QWidget parent;
    auto* row = new VLIContentTableRowView(&parent);
    row->setGeometry(0, 0, 300, 40);
    row->setSeparatorInsets({0, 0, 0, 10});
    const double edge = VLIAppearance::appearance()->ContentEdgePadding();
    // Rounded to the nearest whole number, not cut off, as the height expected below is in whole
    // pixels.
    const int spacing = int(std::lround(
        VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()->extraPaddingBelowGroup()));
    // With a spacing of 0 the shortened height would equal the full one, and the test would prove
    // nothing.
    ASSERT_GT(spacing, 0);

    // The selection starts at the edge padding and ends at the trailing inset. With a padding of 8
    // it would be 300 - 10 - 8 = 282 wide.
    EXPECT_EQ(row->emphasisRect(), QRect(int(edge), 0, 300 - 10 - int(edge), 40));
    row->setNeedsGroupBottomSpacing(true);
    row->setSelected(true);
    // With a spacing of 6 the selection would be 34 high. The row itself keeps its 40, and only
    // the selection stops above the gap.
    EXPECT_EQ(row->emphasisRect().height(), 40 - spacing);
    row->setNextRowSelected(true);
    EXPECT_EQ(row->emphasisRect().height(), 40) << "the selection goes on into the next row";
}

TEST(ContentRowView, AlwaysHasAChevronForEitherState)
{
    VLIContentTableRowView row;
    const QImage collapsed = row.disclosureImageForModelObject(nullptr, 0, false);
    const QImage expanded = row.disclosureImageForModelObject(nullptr, 1, true);
    ASSERT_FALSE(collapsed.isNull());
    ASSERT_FALSE(expanded.isNull());
    EXPECT_NE(collapsed, expanded);
    // The first two calls differ in both arguments, this one only in the last. It gives the
    // collapsed image again, so the number picks the chevron and the flag does not. Equal cache
    // keys mean shared image data, not just equal pixels.
    EXPECT_EQ(row.disclosureImageForModelObject(nullptr, 0, true).cacheKey(), collapsed.cacheKey())
        << "the same tinted image each time";
}

// ---- tinted images ----

class TintedImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is shared by the whole process. It is emptied and given its default bound
        // before and after each test, so entries of other tests are not found here and the small
        // bound set in one test does not outlast it.
        cache.clear();
        cache.setMaximumCost(VLITintedImageCache::DefaultMaximumCost);
    }
    void TearDown() override
    {
        cache.clear();
        cache.setMaximumCost(VLITintedImageCache::DefaultMaximumCost);
    }
    VLITintedImageCache& cache = VLITintedImageCache::shared();
};

TEST_F(TintedImageCacheTest, IsKeyedByTheImageItselfNotItsName)
{
    QImage full(8, 8, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::black);
    QImage half(8, 8, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement. The key is read only afterwards,
    // because painting into an image changes its key.
    QPainter(&half).fillRect(0, 0, 4, 8, Qt::black);
    const qint64 halfKey = half.cacheKey();

    const QImage a1 = VLITableRowView::imageByTintingImage(full, QColor(Qt::red));
    const QImage a2 = VLITableRowView::imageByTintingImage(full, QColor(Qt::red));
    EXPECT_EQ(a1.cacheKey(), a2.cacheKey()) << "the same image and colour: the same tinted image";
    const QImage b = VLITableRowView::imageByTintingImage(half, QColor(Qt::red));
    EXPECT_NE(b.cacheKey(), a1.cacheKey());
    // Tinting replaces the colour and keeps the alpha: x 6 lies in the transparent right half and
    // stays clear, x 1 in the black left half and turns red.
    EXPECT_EQ(b.pixelColor(6, 4).alpha(), 0) << "another image is never given one of a same-named image";
    EXPECT_EQ(b.pixelColor(1, 4), QColor(Qt::red));

    // The sources are untouched.
    EXPECT_EQ(half.cacheKey(), halfKey);
    EXPECT_EQ(half.pixelColor(1, 4), QColor(Qt::black));
    EXPECT_EQ(full.pixelColor(1, 1), QColor(Qt::black));

    // Changing an image makes it another.
    full.setPixelColor(0, 0, Qt::white);
    // Writing a pixel gives a QImage a new cache key. A lookup by that key misses the old entry,
    // so nobody has to remove it by hand when an image changes.
    const QImage changed = VLITableRowView::imageByTintingImage(full, QColor(Qt::red));
    EXPECT_NE(changed.cacheKey(), a1.cacheKey());
}

TEST_F(TintedImageCacheTest, AnImageAtAnotherScaleIsResampledOnceForTheScreen)
{
    // An icon drawn at twice the points, for a screen of one pixel a point.
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    // The ratio is set before painting, so the painter works in points: the 4 by 8 rectangle
    // covers 8 by 16 of the icon's pixels.
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter(&icon).fillRect(0, 0, 4, 8, Qt::black); // the left half, in points
    EXPECT_EQ(cache.imageForDevicePixelRatio(icon, 2).cacheKey(), icon.cacheKey()) << "already at the screen's scale";

    const QImage shown = cache.imageForDevicePixelRatio(icon, 1);
    // 16 pixels at a ratio of 2 are 8 points, which take 8 pixels at a ratio of 1 and 12 at 1.5.
    EXPECT_EQ(shown.size(), QSize(8, 8));
    EXPECT_EQ(shown.deviceIndependentSize(), icon.deviceIndependentSize()) << "the same size in points";
    EXPECT_EQ(shown.pixelColor(1, 4), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(6, 4).alpha(), 0);
    EXPECT_EQ(cache.imageForDevicePixelRatio(icon, 1).cacheKey(), shown.cacheKey()) << "resampled once";
    EXPECT_EQ(cache.imageForDevicePixelRatio(icon, 1.5).size(), QSize(12, 12));

    // Another image (changed pixels) is resampled anew.
    icon.setPixelColor(15, 15, Qt::black);
    // The key belongs to the pixels, so the entry made before the change cannot be returned for
    // the changed icon.
    EXPECT_NE(cache.imageForDevicePixelRatio(icon, 1).cacheKey(), shown.cacheKey());
}

TEST_F(TintedImageCacheTest, StaysWithinItsBound)
{
    cache.setMaximumCost(64); // KiB
    // 32 * 32 pixels of 4 bytes are 4096 bytes. A bound of 64 KiB therefore has room for 16 such
    // images.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied); // 4 KiB
    image.fill(Qt::black);
    // Each hue makes an entry of its own. Together the 200 would take 800 KiB, so most of them
    // have to be dropped on the way.
    for (int i = 0; i < 200; ++i)
        VLITableRowView::imageByTintingImage(image, QColor::fromHsv(i, 200, 200));
    EXPECT_LE(cache.totalCost(), 64);
    EXPECT_LE(cache.count(), 16);
    // A cache that kept nothing would satisfy both upper bounds, so this asks for at least one
    // entry.
    EXPECT_GT(cache.count(), 0);
    // The latest is still there: asking again gives the same image.
    const QImage last = VLITableRowView::imageByTintingImage(image, QColor::fromHsv(199, 200, 200));
    EXPECT_EQ(VLITableRowView::imageByTintingImage(image, QColor::fromHsv(199, 200, 200)).cacheKey(), last.cacheKey());
}

TEST_F(TintedImageCacheTest, ThemeFollowingEntriesAreMadeAgainAfterAThemeChange)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QColor current = Qt::red;
    // Reads the variable at each call, so a later change of it acts like a theme that now answers
    // with another colour.
    const auto color = [&current] { return current; };
    EXPECT_EQ(VLITableRowView::imageByTintingImage(image, color, QStringLiteral("Accent"), true).pixelColor(1, 1),
              QColor(Qt::red));
    EXPECT_EQ(VLITableRowView::imageByTintingImage(image, color, QStringLiteral("Fixed"), false).pixelColor(1, 1),
              QColor(Qt::red));
    current = Qt::blue;
    // The colour changes first and the notice follows, so an entry made again after the notice
    // gets the new value.
    VLIThemedAppearance::appearance()->themeColorPaletteDidChangeWithTheme(nullptr);
    EXPECT_EQ(VLITableRowView::imageByTintingImage(image, color, QStringLiteral("Accent"), true).pixelColor(1, 1),
              QColor(Qt::blue));
    // The function would answer blue by now. Red shows that an entry still in the cache is
    // returned without asking for the colour again.
    EXPECT_EQ(VLITableRowView::imageByTintingImage(image, color, QStringLiteral("Fixed"), false).pixelColor(1, 1),
              QColor(Qt::red))
        << "an entry that does not follow the theme stays";
}

} // namespace
