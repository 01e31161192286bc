// Accessory buttons under real mouse and key events: a click fires only when
// released inside the button's shape, once; a press that ends outside or
// whose tracking is cut off fires nothing; presses outside the shape reach
// the view below; Space clicks, Tab moves on unless the delegate takes it,
// other keys beep; the click's action goes up the responder chain from the
// button. Also the images a button draws, its reactive configuration, its
// size and its say in the metadata line.
#include "ConditionalDisplayTestSupport.h"
#include "RowPiecesTestSupport.h"

#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Responder.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace velloc {
namespace {

using test::square;

// Records the presses that reach it.
class Backdrop : public QWidget {
public:
    // Qt hands a mouse press on to the parent widget when the child ignores it, so this counts the
    // presses a button inside the window turned down.
    int presses = 0;

protected:
    // Does not call the base class, which would ignore the event; the press stays accepted and
    // ends here.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Both buttons are children of `window`, which deletes them. `window` is declared first and so
// destroyed last, and a test that takes a button out of it has to put it back or the button has no
// owner.
class AccessoryButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two 20 by 20 buttons cover x 10 to 29 and 50 to 69 of the window, so they never
        // overlap and a point beyond one is not on the other by accident.
        window.resize(120, 60);
        button = new VLIAccessoryButton(&window);
        button->setImage(square(Qt::black));
        button->setGeometry(10, 10, 20, 20);
        other = new VLIAccessoryButton(&window);
        other->setImage(square(Qt::black));
        other->setGeometry(50, 10, 20, 20);
        // Connected for `button` only; a click on `other` leaves `clicks` alone.
        QObject::connect(button, &VLIAccessoryButton::accessoryButtonClicked, [this] { ++clicks; });
        window.show();
        // Mouse events need a window that is really on screen. A failed assertion here makes the
        // framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Shapes the button as the ellipse that fills its size. At 20 by 20 that is a circle of radius
    // 10 around (10, 10); the point (1, 1) lies about 12.7 from the centre, so it is in the
    // widget's rectangle but outside the shape.
    void circular()
    {
        button->setBoundsChecker(std::make_shared<VLIBoundsChecker>([](const QSizeF& size) {
            QPainterPath path;
            path.addEllipse(QRectF(QPointF(0, 0), size));
            return path;
        }));
    }
    // The counter belongs to the shared application and is not reset between tests, so compare a
    // reading from before with one from after.
    int beeps() const { return platform::Application::shared()->beepCount(); }

    Backdrop window;
    VLIAccessoryButton* button = nullptr;
    VLIAccessoryButton* other = nullptr;
    int clicks = 0;
};

TEST_F(AccessoryButtonTest, FiresOnlyOnAReleaseInsideItsShape)
{
    // Points are in the button's own coordinates, not the window's.
    const QPoint center(10, 10);
    const QPoint outside(40, 40);     // beyond the button
    const QPoint corner(1, 1);        // in the rectangle, outside the circle
    struct Case {
        const char* what;
        bool circle;
        QPoint press;
        QPoint release;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", false, center, center, 1},
        {"press inside, release outside", false, center, outside, 0},
        {"circle: press and release inside", true, center, center, 1},
        {"circle: press inside, release in a corner", true, center, corner, 0},
        {"circle: press in a corner", true, corner, center, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One button serves all the cases, so the circle of an earlier case has to go first.
        // Without a checker the whole rectangle counts as the shape.
        button->setBoundsChecker(nullptr);
        if (c.circle)
            circular();
        clicks = 0;
        QTest::mousePress(button, Qt::LeftButton, {}, c.press);
        // The move comes between press and release so that the button's tracking sees the pointer
        // arrive where it is let go.
        QTest::mouseMove(button, c.release);
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(clicks, c.clicks);
        // Checked for every case, including those without a click: a press that came to nothing
        // must not leave the button looking held.
        EXPECT_FALSE(button->isDown());
        EXPECT_FALSE(button->isPressing()->value());
    }
}

TEST_F(AccessoryButtonTest, APressOutsideTheShapeReachesTheViewBelow)
{
    circular();
    // The button must refuse this press for the window to count it; the click at the centre
    // further down is kept by the button, so the count stays at 1.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(window.presses, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccessoryButtonTest, PressingFollowsThePointerInAndOutAndACutOffPressFiresNothing)
{
    circular();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->isPressing()->value());
    // Leaving the circle lowers the pressing value but does not end the press: moving back in to
    // (11, 9) raises it again without a new press.
    QTest::mouseMove(button, QPoint(1, 1));
    EXPECT_FALSE(button->isPressing()->value());
    QTest::mouseMove(button, QPoint(11, 9));
    EXPECT_TRUE(button->isPressing()->value());

    // The button leaves the screen while pressed: its tracking ends there.
    button->hide();
    EXPECT_FALSE(button->isPressing()->value());
    button->show();
    // The pointer returns and is released well inside the shape, so only the tracking cut off by
    // the hide can keep this from counting as a click.
    QTest::mouseMove(button, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressing()->value());

    // Moved out of its window while pressed.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Taking the parent away also hides the widget in Qt, so it needs its own show() once it is
    // back. Only non-fatal checks stand in between, so the button gets its owner back even when
    // one fails.
    button->setParent(nullptr);
    EXPECT_FALSE(button->isPressing()->value());
    button->setParent(&window);
    button->show();
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);

    // The next press is a new one.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The total is exactly 1, so neither of the two cut-off presses left anything behind to fire
    // with this one.
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccessoryButtonTest, SpaceClicksTabMovesOnOtherKeysBeep)
{
    window.activateWindow();
    // A widget reports focus only while its window is active, so the wait has to come before the
    // focus checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());

    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    // Read after the Space key, so the difference counts the beep of the A key alone.
    const int before = beeps();
    QTest::keyClick(button, Qt::Key_A);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(clicks, 1);

    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_Backtab);
    EXPECT_TRUE(button->hasFocus());
}

TEST_F(AccessoryButtonTest, TheDelegateHearsFocusAndMayTakeKeyCommands)
{
    // Writes down what it is told in order, and answers true for Tab only while `takesTab` is set;
    // any other selector is recorded and declined.
    struct Delegate : VLIAccessoryButtonDelegate {
        std::vector<QString> events;
        bool takesTab = true;
        void accessoryButtonDidBecomeFirstResponder(VLIAccessoryButton*, bool accepted) override
        {
            events.push_back(accepted ? QStringLiteral("became") : QStringLiteral("refused"));
        }
        void accessoryButtonDidResignFirstResponder(VLIAccessoryButton*, bool) override { events.push_back(QStringLiteral("resigned")); }
        bool accessoryButtonDoCommandBySelector(VLIAccessoryButton*, const QString& selector) override
        {
            events.push_back(selector);
            return takesTab && selector == QLatin1String("insertTab:");
        }
    } delegate;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is parked on the other button before the delegate is set, so that giving it to
    // `button` is a real change and the record starts with "became".
    other->setFocus();
    button->setDelegate(&delegate);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus()) << "the cell took the Tab";
    delegate.takesTab = false;
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    // The second "insertTab:" stands before "resigned": the delegate is asked first and focus
    // moves only after it declines. The first Tab, which it took, leaves no "resigned" entry.
    EXPECT_EQ(delegate.events, (std::vector<QString>{QStringLiteral("became"), QStringLiteral("insertTab:"),
                                                     QStringLiteral("insertTab:"), QStringLiteral("resigned")}));
    // The delegate is a local and the button lives on until the fixture is destroyed, so the
    // pointer is dropped here.
    button->setDelegate(nullptr);
}

TEST_F(AccessoryButtonTest, SendsItsActionUpTheChainFromTheButton)
{
    test::RecordingResponder near({QStringLiteral("toggleFlagState:")});
    test::RecordingResponder far({QStringLiteral("toggleFlagState:")});
    // Stands between the button and the window, which gives the chain a nearer and a farther
    // responder that know the same action.
    auto* row = new QWidget(&window);
    row->setGeometry(0, 0, 120, 60);
    button->setParent(row);
    // Changing the parent hides a widget, and a hidden button could not be clicked.
    button->show();
    near.attachToWidget(row);
    far.attachToWidget(&window);
    button->setAction(QStringLiteral("toggleFlagState:"));

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(near.received.size(), 1u);
    EXPECT_EQ(near.received.front().second, button);
    EXPECT_TRUE(far.received.empty()) << "the nearest responder answers";
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccessoryButtonTest, DrawsThePressingAlternateAndMixedImages)
{
    button->setImage(square(Qt::red));
    EXPECT_EQ(button->imageToDraw(), square(Qt::red));
    // On, with an alternate image and no pressing image: the alternate, pressed or not.
    button->setAlternateImage(square(Qt::green));
    button->setState(platform::ControlState::On);
    // Held down until the release further on, so both image checks in between see a pressed
    // button. They show that a pressing image, once there is one, wins over the alternate.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->imageToDraw(), square(Qt::green));
    button->setPressingImage(square(Qt::blue));
    EXPECT_EQ(button->imageToDraw(), square(Qt::blue));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Mixed without a mixed-state image: the normal image.
    button->setState(platform::ControlState::Mixed);
    // The alternate image set earlier is green; red shows that the mixed state does not borrow it.
    EXPECT_EQ(button->imageToDraw(), square(Qt::red));
    button->setMixedStateImage(square(Qt::yellow));
    EXPECT_EQ(button->imageToDraw(), square(Qt::yellow));

    // A template image is painted in the tint.
    button->setState(platform::ControlState::Off);
    button->setImage(square(Qt::black));
    button->setContentTintColor(QColor(0, 0, 255));
    // Painted over white, so blue at the button's centre can come neither from the black image nor
    // from the background.
    const QImage shown = test::rendered(button, Qt::white);
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 0, 255));
}

TEST_F(AccessoryButtonTest, TakesImageTitleAndAccessibleValueFromItsConfiguration)
{
    auto source = std::make_shared<test::SettableObjectSource>(QVariant(QVariantMap{
        {VLIConditionalConfigurationKeyImage, QVariant::fromValue(square(Qt::red, 10))},
        {VLIConditionalConfigurationKeyTitle, QStringLiteral("3")},
        {VLIConditionalConfigurationKeyAccessibilityValue, QStringLiteral("3 notes")},
    }));
    button->setConditionalConfigurationSource(source);
    // Read with no event loop turn in between: setting the source applies its current value at
    // once.
    EXPECT_EQ(button->image(), square(Qt::red, 10));
    // The configuration has one image key, and it fills the alternate image as well.
    EXPECT_EQ(button->alternateImage(), square(Qt::red, 10));
    EXPECT_EQ(button->text(), QStringLiteral("3"));
    EXPECT_EQ(button->accessibilityValue(), QStringLiteral("3 notes"));
    const int titled = button->sizeHint().width();
    // The 10 of the image plus the advance of the text, with no gap between them.
    EXPECT_EQ(titled, 10 + button->fontMetrics().horizontalAdvance(QStringLiteral("3")));

    // A configuration without a title leaves none; an empty title adds no width.
    source->change(QVariantMap{{VLIConditionalConfigurationKeyImage, QVariant::fromValue(square(Qt::red, 10))}});
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->sizeHint(), QSize(10, 10));
    button->setConditionalConfigurationSource(nullptr);
    // The source still exists and changes, but the button no longer listens; a listener left
    // behind would show up as the title "ignored".
    source->change(QVariantMap{{VLIConditionalConfigurationKeyTitle, QStringLiteral("ignored")}});
    EXPECT_TRUE(button->text().isEmpty());
}

TEST_F(AccessoryButtonTest, TheStyleTintsAndDimsTheButton)
{
    // Replaces the colours shared by the whole process, so they are put back at the end. The
    // expected colours carry the 7 given here in blue and differ by style in red.
    ConditionalDisplayColors::setShared(std::make_unique<test::EncodingColors>(7));
    button->setConditionalDisplayStyle(VLIConditionalDisplayStyleHover, false);
    EXPECT_EQ(button->contentTintColor(), QColor(20, 0, 7));
    button->setConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued, false);
    EXPECT_EQ(button->contentTintColor(), QColor(10, 0, 7));
    EXPECT_DOUBLE_EQ(button->alphaValue(), VLIConditionalVisibility::opacityForConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued));
    ConditionalDisplayColors::setShared(nullptr);
}

TEST_F(AccessoryButtonTest, TellsItsMetadataLineWhenItMustBeHidden)
{
    struct Line : QWidget, VLIMetadataItemHost {
        std::vector<std::pair<QString, bool>> told;
        int layouts = 0;
        void updateVisibilityForKey(const QString& key, bool visible) override { told.emplace_back(key, visible); }
        void metadataItemNeedsLayout(QWidget*) override { ++layouts; }
    } line;
    // Set before the host, since the host is told this key as soon as it is attached.
    button->setIdentifier(QStringLiteral("flagged"));
    button->setMetadataItemHostView(&line);
    button->setHiddenRegardlessOfSpaceAvailable(true);
    button->setHiddenRegardlessOfSpaceAvailable(true);
    button->setHiddenRegardlessOfSpaceAvailable(false);
    // Attaching tells the line the button is visible, hiding tells it false, and showing tells it
    // true. The repeated call with true changes nothing and adds no entry.
    EXPECT_EQ(line.told, (std::vector<std::pair<QString, bool>>{
                             {QStringLiteral("flagged"), true}, {QStringLiteral("flagged"), false}, {QStringLiteral("flagged"), true}}));
    // Earlier calls may have asked for layouts too, so only the increase counts.
    const int layouts = line.layouts;
    button->setImage(square(Qt::black, 16));
    EXPECT_GT(line.layouts, layouts) << "a new size lays the line out again";
    button->setMetadataItemHostView(nullptr);
}

TEST(AccessoryButtonSize, PaddingWidensAndTheBaselineFollowsTheScaling)
{
    VLIBorderlessPaddedAccessoryButton padded;
    padded.setImage(square(Qt::black, 10));
    EXPECT_EQ(padded.sizeHint(), QSize(10, 10));
    // Left 3 and right 5 widen the 10 of the image to 18; top 4 and bottom 6 are left out of the
    // height.
    padded.setImagePadding(QMargins(3, 4, 5, 6));
    // Vertical padding does not grow the row.
    EXPECT_EQ(padded.sizeHint(), QSize(18, 10));

    using S = VLIImageScaling;
    const QSizeF image(10, 10);
    // The offset is the bottom edge of the drawn image. Unscaled, it is centred: (20 - 10) / 2 +
    // 10 = 15. Stretched or scaled up it fills the height and ends at 20. Scaling down only leaves
    // a small image at 15, but in a height of 8 it shrinks to fit and ends at 8.
    EXPECT_DOUBLE_EQ(VLIAccessoryButton::firstBaselineOffset(image, {20, 20}, {}, S::None), 15);
    EXPECT_DOUBLE_EQ(VLIAccessoryButton::firstBaselineOffset(image, {20, 20}, {}, S::AxesIndependently), 20);
    EXPECT_DOUBLE_EQ(VLIAccessoryButton::firstBaselineOffset(image, {20, 20}, {}, S::ProportionallyDown), 15);
    EXPECT_DOUBLE_EQ(VLIAccessoryButton::firstBaselineOffset(image, {20, 20}, {}, S::ProportionallyUpOrDown), 20);
    EXPECT_DOUBLE_EQ(VLIAccessoryButton::firstBaselineOffset(image, {20, 8}, {}, S::ProportionallyDown), 8);
}

} // namespace
} // namespace velloc
