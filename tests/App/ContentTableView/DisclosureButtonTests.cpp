// The outline's disclosure button and its cell: images, tint, opacity,
// hiding, and a press that toggles or drags.

#include "OutlineTestSupport.h"

#include "App/ContentTableView/VLITintedImageCache.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "MessageCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace outlinetest;

namespace {

// Checks the disclosure button from the drawing of its cell up to presses in a live outline. The
// cell holds the images, tint and state and works out the image to show; the button passes these
// on to its cell and adds hiding, theme colours and mouse handling. Many image checks use a 10 by
// 10 picture whose left five columns are filled, so pixel (1, 5) reads the colour and pixel (8, 5)
// must stay transparent. The last tests send mouse events and watch the button's signals and the
// outline's rows.
QImage halfFilled(QColor color)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 5, 10, color);
    return image;
}

TEST(DisclosureButtonCell, ACopyKeepsImagesTintAndAlpha)
{
    VLIOutlineViewDisclosureButtonCell cell;
    const QImage collapsed = halfFilled(Qt::red);
    const QImage expanded = halfFilled(Qt::green);
    cell.setCollapsedImage(collapsed);
    cell.setExpandedImage(expanded);
    cell.setTintColor(QColor(10, 20, 200));
    cell.setShowsStateByAlpha(true);
    // State 1 selects the expanded image, which the checks on image() rely on.
    cell.setState(1);

    const VLIOutlineViewDisclosureButtonCell copy = cell;
    // Equal cache keys mean that the copy shares the image data and has not redrawn it.
    EXPECT_EQ(copy.collapsedImage().cacheKey(), collapsed.cacheKey());
    EXPECT_EQ(copy.expandedImage().cacheKey(), expanded.cacheKey());
    EXPECT_EQ(copy.tintColor(), QColor(10, 20, 200));
    EXPECT_TRUE(copy.showsStateByAlpha());
    // The shown image is the expanded one in the tint, its shape kept.
    EXPECT_EQ(copy.image().pixelColor(1, 5), QColor(10, 20, 200));
    // The tint colours only what was filled, so the empty right half stays transparent.
    EXPECT_EQ(copy.image().pixelColor(8, 5).alpha(), 0);
    EXPECT_EQ(expanded.pixelColor(1, 5), QColor(Qt::green)) << "the source image is not changed";
}

TEST(DisclosureButtonCell, DrawsTheStateByOpacityOrDarkensWhilePressed)
{
    struct Case {
        const char* name;
        bool byAlpha;
        bool pressed;
        // On the scale of 0 to 255, 102 is 40 percent opacity and 153 is 60 percent.
        int alpha;   // of a filled pixel over transparency
        int red;     // premultiplied red channel, over white below for darkening
    };
    // A red of -1 means the channel is not checked. Pressing a plain button halves red from 255 to
    // about 128 and leaves its opacity alone, while a button that shows its state by alpha goes
    // from 102 to 153.
    const Case cases[] = {
        {"by alpha, at rest", true, false, 102, -1},
        {"by alpha, pressed", true, true, 153, -1},
        {"plain, at rest", false, false, 255, 255},
        {"plain, pressed", false, true, 255, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLIOutlineViewDisclosureButtonCell cell;
        QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::red);
        cell.setCollapsedImage(source);
        cell.setShowsStateByAlpha(c.byAlpha);
        QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        cell.drawInteriorWithFrame(painter, canvas.rect(), c.pressed);
        // The painter must be finished before the canvas is read.
        painter.end();
        // The tolerance of 2 allows for rounding in the blending.
        EXPECT_NEAR(canvas.pixelColor(4, 4).alpha(), c.alpha, 2);
        if (c.red >= 0) {
            EXPECT_NEAR(canvas.pixelColor(4, 4).red(), c.red, 2);
        }
    }
    // Darkening keeps transparent pixels transparent.
    const QImage darkened = VLIOutlineViewDisclosureButtonCell::darkenedImage(halfFilled(Qt::red));
    EXPECT_EQ(darkened.pixelColor(8, 5).alpha(), 0);
    EXPECT_LT(darkened.pixelColor(1, 5).red(), 200);
}

TEST(DisclosureButton, ForceHiddenKeepsItHiddenUntilReleasedAndShownAgain)
{
    QWidget parent;
    // Owned by the parent, which deletes it at the end of the test.
    auto* button = new VLIOutlineViewDisclosureButton(&parent);
    parent.show();
    button->setVisible(true);
    ASSERT_TRUE(button->isVisible());
    button->setForceHidden(true);
    EXPECT_FALSE(button->isVisible()) << "hidden at once";
    // Both ways of showing a widget are tried, since show() must not get round the forced hiding.
    button->setVisible(true);
    EXPECT_FALSE(button->isVisible());
    button->show();
    EXPECT_FALSE(button->isVisible());
    // Releasing only lifts the block. The requests made meanwhile are not remembered, so the
    // button needs a new setVisible(true).
    button->setForceHidden(false);
    EXPECT_FALSE(button->isVisible()) << "clearing it shows nothing";
    button->setVisible(true);
    EXPECT_TRUE(button->isVisible());
}

TEST(DisclosureButton, FollowsAThemeColourWhileItHasAKey)
{
    const QString key = QStringLiteral("ContentSelectionDarkenedEdgeColor");
    // Created before the count is taken; otherwise its registration could be mistaken for the
    // button's.
    VLITintedImageCache::shared(); // its own theme registration, made once
    const int clients = VLIThemedAppearance::clientCount();
    {
        VLIOutlineViewDisclosureButton button;
        button.setCollapsedImage(halfFilled(Qt::black));
        button.setTintColorThemeKey(key);
        // A button with a theme key counts as exactly one client.
        EXPECT_EQ(VLIThemedAppearance::clientCount(), clients + 1);
        const QColor themed = VLIThemedAppearance::appearance()->colorForKeyPath(key);
        ASSERT_TRUE(themed.isValid());
        EXPECT_EQ(button.tintColor(), themed);
        EXPECT_EQ(button.cell().image().pixelColor(1, 5), themed);

        // Without a key the button drops the theme's tint, shows the source image again and leaves
        // the clients.
        button.setTintColorThemeKey(QString());
        EXPECT_FALSE(button.tintColor().isValid());
        EXPECT_EQ(button.cell().image().pixelColor(1, 5), QColor(Qt::black)) << "the untinted image";
        EXPECT_EQ(VLIThemedAppearance::clientCount(), clients) << "no longer told of theme changes";

        // Registers once more, so that the destructor has a registration to give up when the scope
        // ends.
        button.setTintColorThemeKey(key);
    }
    EXPECT_EQ(VLIThemedAppearance::clientCount(), clients) << "a button that goes away leaves the clients";
}

TEST(DisclosureButton, AReusedButtonHasNoImagesAndNeverTakesTheFocus)
{
    VLIOutlineViewDisclosureButton button;
    button.setCollapsedImage(halfFilled(Qt::red));
    button.setExpandedImage(halfFilled(Qt::green));
    // Reuse must clear the source images and also the image derived from them, or the next row
    // would briefly show the old one.
    button.prepareForReuse();
    EXPECT_TRUE(button.collapsedImage().isNull());
    EXPECT_TRUE(button.expandedImage().isNull());
    EXPECT_TRUE(button.cell().image().isNull());
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.identifier(), platform::OutlineViewDisclosureButtonKey);
}

// Presses the row's disclosure button, moves by `distance` with it held, releases.
void pressMoveRelease(QWidget* button, int distance)
{
    const QPoint start = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, start);
    // The move is purely horizontal, so distance is the whole way travelled from the press.
    const QPoint end = start + QPoint(distance, 0);
    // Built by hand to state that no button changed during the move while the left one is still
    // held.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), button->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, {}, end);
}

TEST(DisclosureButton, ReleasingWithinTenPixelsTogglesAndMovingFartherDragsTheRow)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    BKTreeNode* item0 = bktest::at(*fixture.tree, QStringLiteral("Item 0"));
    BKTreeNode* item2 = bktest::at(*fixture.tree, QStringLiteral("Item 2"));

    VLIOutlineViewDisclosureButton* button = outline.tableRowViewAtRow(0, false)->outlineDisclosureButton();
    ASSERT_NE(button, nullptr);
    QSignalSpy drags(button, &VLIOutlineViewDisclosureButton::dragStarted);
    // 5 pixels is under the limit of ten and 15 further down is over it; exactly ten is not
    // tested.
    pressMoveRelease(button, 5);
    EXPECT_TRUE(outline.isItemExpanded(item0)) << "a click within the hysteresis toggles";
    EXPECT_EQ(drags.count(), 0);
    EXPECT_TRUE(button->isChecked());

    // Looked up only now, because expanding Item 0 has moved the rows below it.
    const int row2 = outline.rowForItem(item2);
    VLIOutlineViewDisclosureButton* other = outline.tableRowViewAtRow(row2, false)->outlineDisclosureButton();
    ASSERT_NE(other, nullptr);
    QSignalSpy otherDrags(other, &VLIOutlineViewDisclosureButton::dragStarted);
    pressMoveRelease(other, 15);
    EXPECT_EQ(otherDrags.count(), 1);
    EXPECT_FALSE(outline.isItemExpanded(item2)) << "a drag does not toggle";
    // The drag also selects the row, as a press on the row itself would.
    EXPECT_EQ(outline.selectedRowIndexes(), platform::IndexSet{row2}) << "the row under the button got the press";
    // The button must not stay pressed after the drag has taken over the mouse.
    EXPECT_FALSE(other->isDown());
}

TEST(DisclosureButton, AClickOutsideAWindowIsIgnored)
{
    VLIOutlineViewDisclosureButton button;
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // Set up before the click, so that the message it logs is caught.
    velloc::test::MessageCapture capture(QtDebugMsg);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, 4));
    // The button has no parent and so belongs to no outline row: the click is dropped with a
    // logged message and no clicked signal.
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
}

} // namespace
