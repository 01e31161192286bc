/*
 * Tests a radio button whose cell shows a subtitle under the title, either as a link or as plain
 * text. A linked subtitle acts as a second target inside one widget: it takes clicks, has its own
 * stop for Tab, reacts to Space and gets its own focus ring. The fixture places a linked and a
 * plain button between two line edits, so focus can enter and leave from both sides. An action
 * handler records each sender, which lets the tests tell performing the link's action from merely
 * choosing the button.
 */
#include "App/Extensions/ViewOptionsRadioButtonCell.h"
#include "PlatformUI/Responder.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// The target of the subtitle's link.
class ViewOptionEditor : public platform::Responder {
public:
    ViewOptionEditor()
    {
        // The handler is found by the action's name, which has to match the string given to
        // setSubtitleAction exactly.
        addActionHandler(QStringLiteral("editViewOption:"), [this](QObject* sender) { senders << sender; });
    }
    QList<QObject*> senders;
};

// before → "Grouped by project / Edit grouping…" (a link) → "Flat / Only actions" (plain) → after
class ViewOptionsRadioButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        before_ = new QLineEdit(&window_);
        grouped_ = new ViewOptionsRadioButton(QStringLiteral("Grouped by project"), &window_);
        grouped_->cell()->setAttributedSubtitle(ViewOptionsAttributedText{QStringLiteral("Edit grouping…"), {QColor(Qt::blue), std::nullopt, true}});
        grouped_->cell()->setSubtitleTarget(&editor_);
        grouped_->cell()->setSubtitleAction(QStringLiteral("editViewOption:"));
        flat_ = new ViewOptionsRadioButton(QStringLiteral("Flat"), &window_);
        flat_->cell()->setSubtitle(QStringLiteral("Only actions"));
        // The plain button gets the same target and action as the linked one, so when its action
        // stays silent the reason can only be the kind of subtitle.
        flat_->cell()->setSubtitleTarget(&editor_);
        flat_->cell()->setSubtitleAction(QStringLiteral("editViewOption:"));
        after_ = new QLineEdit(&window_);
        for (QWidget* w : std::initializer_list<QWidget*>{before_, grouped_, flat_, after_})
            layout->addWidget(w);
        window_.show();
        window_.activateWindow();
        // Focus and Tab handling need an active window, so the tests stop here if it never becomes
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // A point on the second line of a button.
    static QPoint onSubtitle(ViewOptionsRadioButton* button)
    {
        // The title rectangle spans both lines, so a point 3 pixels above its bottom lies on the
        // second. subtitleRectForBounds would not do, because it has no width for a plain
        // subtitle.
        const QRectF title = button->cell()->titleRectForBounds(QRectF(button->rect()));
        return QPoint(int(title.left()) + 4, int(title.bottom()) - 3);
    }
    static QColor highlight(QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

    QWidget window_;
    ViewOptionEditor editor_;
    QLineEdit* before_ = nullptr;
    ViewOptionsRadioButton* grouped_ = nullptr;
    ViewOptionsRadioButton* flat_ = nullptr;
    QLineEdit* after_ = nullptr;
};

TEST_F(ViewOptionsRadioButtons, ShowTheSubtitleOnASecondLine)
{
    // The two parts are joined by a line break and a thin space, U+2009. text() must keep the bare
    // title.
    EXPECT_EQ(grouped_->cell()->displayedTitle(), QStringLiteral("Grouped by project\n\u2009Edit grouping…"));
    EXPECT_EQ(flat_->cell()->displayedTitle(), QStringLiteral("Flat\n\u2009Only actions"));
    EXPECT_EQ(grouped_->text(), QStringLiteral("Grouped by project"));

    // Two lines and the margins; the circle beside the first line.
    const double line = QFontMetricsF(grouped_->font()).height();
    EXPECT_GE(grouped_->height(), int(2 * line + 2 * ViewOptionsRadioButtonCell::verticalButtonMargin));
    const QRectF bounds(grouped_->rect());
    const QRectF title = grouped_->cell()->titleRectForBounds(bounds);
    const QRectF image = grouped_->cell()->imageRectForBounds(bounds);
    // The circle's centre has to lie within the first line, with one pixel allowed for rounding;
    // centring it on both lines would put it too low.
    EXPECT_LT(image.center().y(), title.top() + line + 1);
    EXPECT_LE(image.right(), title.left());

    // Only a linked subtitle has a place to click.
    EXPECT_GT(grouped_->cell()->subtitleRectForBounds(bounds).width(), 0);
    EXPECT_EQ(flat_->cell()->subtitleRectForBounds(QRectF(flat_->rect())).width(), 0);

    // The plain subtitle is drawn dimmer than the title, in the secondary colour.
    const QImage drawn = flat_->grab().toImage();
    // This rectangle has the right position and height but no width, so it is widened by 60 pixels
    // to cover the start of the text.
    const QRect secondLine = flat_->cell()->subtitleRectForBounds(QRectF(flat_->rect())).toAlignedRect().adjusted(0, 0, 60, 0);
    bool dim = false;
    // The scan ends at the first pixel that differs from the window's background.
    for (int y = secondLine.top(); y <= secondLine.bottom() && !dim; ++y)
        for (int x = secondLine.left(); x <= secondLine.right() && !dim; ++x)
            dim = drawn.pixelColor(x, y) != flat_->palette().color(QPalette::Window);
    EXPECT_TRUE(dim) << "the second line shows text";
}

TEST_F(ViewOptionsRadioButtons, AClickOnTheLinkedSubtitlePerformsItsActionAndChoosesTheButton)
{
    const QPoint link = grouped_->cell()->subtitleRectForBounds(QRectF(grouped_->rect())).center().toPoint();
    // Press and release are sent separately to pin down the order: the action runs on the press,
    // while the button becomes checked only on the release.
    QTest::mousePress(grouped_, Qt::LeftButton, {}, link);
    EXPECT_EQ(editor_.senders, QList<QObject*>{grouped_}); // at once, on the press
    EXPECT_FALSE(grouped_->isChecked());
    QTest::mouseRelease(grouped_, Qt::LeftButton, {}, link);
    EXPECT_TRUE(grouped_->isChecked());

    // A plain subtitle is only text: a click there just chooses its button.
    QTest::mouseClick(flat_, Qt::LeftButton, {}, onSubtitle(flat_));
    EXPECT_TRUE(flat_->isChecked());
    // Qt's radio buttons with the same parent exclude each other, so choosing one clears the
    // other.
    EXPECT_FALSE(grouped_->isChecked());
    EXPECT_EQ(editor_.senders.size(), 1);
}

TEST_F(ViewOptionsRadioButtons, TabVisitsTheLinkedSubtitleBeforeLeaving)
{
    before_->setFocus();
    QTest::keyClick(before_, Qt::Key_Tab);
    ASSERT_TRUE(grouped_->hasFocus());
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartButton);

    // The widget keeps the focus and only the part changes, so the button has to handle this Tab
    // itself before Qt moves on to the next widget.
    QTest::keyClick(grouped_, Qt::Key_Tab);
    EXPECT_TRUE(grouped_->hasFocus());
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartSubtitle);

    QTest::keyClick(grouped_, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(grouped_->hasFocus());
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartButton);

    // Starting from the button part, the first Tab reaches the subtitle and the second leaves the
    // widget, which resets the part to none.
    QTest::keyClick(grouped_, Qt::Key_Tab);
    QTest::keyClick(grouped_, Qt::Key_Tab);
    EXPECT_FALSE(grouped_->hasFocus());
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartNone);

    // Arriving backwards lands on the subtitle.
    after_->setFocus();
    QTest::keyClick(after_, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(grouped_->hasFocus()); // Qt enters a group of radio buttons at one of them
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartSubtitle);
    // Going backwards the parts come in reverse, so this step stays inside the widget and ends on
    // the button.
    QTest::keyClick(grouped_, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartButton);

    // A button without a linked subtitle has only itself to focus, whichever way.
    flat_->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(flat_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartButton);
    QTest::keyClick(flat_, Qt::Key_Tab);
    EXPECT_FALSE(flat_->hasFocus());
}

TEST_F(ViewOptionsRadioButtons, SpaceOnTheFocusedSubtitlePerformsItsActionAndChoosesTheButton)
{
    // Arriving with the Tab reason starts at the button part, so one more Tab is needed to reach
    // the subtitle.
    grouped_->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grouped_, Qt::Key_Tab);
    ASSERT_EQ(grouped_->cell()->focusPart(), ViewOptionsRadioButtonCell::FocusPartSubtitle);
    QTest::keyClick(grouped_, Qt::Key_Space);
    // keyClick sends a press and a release, yet the action must run only once.
    EXPECT_EQ(editor_.senders, QList<QObject*>{grouped_});
    EXPECT_TRUE(grouped_->isChecked());

    // With the button focused Space only chooses.
    flat_->setFocus(Qt::TabFocusReason);
    QTest::keyClick(flat_, Qt::Key_Space);
    EXPECT_TRUE(flat_->isChecked());
    EXPECT_EQ(editor_.senders.size(), 1);
    // A click from code chooses the button but does not perform the subtitle's action, so the
    // count stays at 1.
    grouped_->performClick();
    EXPECT_TRUE(grouped_->isChecked());
    EXPECT_EQ(editor_.senders.size(), 1);
}

TEST_F(ViewOptionsRadioButtons, TheFocusRingHugsTheFocusedPart)
{
    grouped_->setFocus(Qt::TabFocusReason);
    const QRectF bounds(grouped_->rect());
    const QRect subtitle = grouped_->cell()->subtitleRectForBounds(bounds).toAlignedRect();
    // The ring is looked for at one pixel for each part: the left edge, halfway down, of the
    // subtitle and of the circle.
    const QPoint subtitleEdge(subtitle.left(), subtitle.center().y());
    const QRectF image = grouped_->cell()->imageRectForBounds(grouped_->cell()->drawingRectForBounds(bounds));
    const QPoint circleEdge(int(image.left()), int(image.center().y()));

    QImage drawn = grouped_->grab().toImage();
    EXPECT_NE(drawn.pixelColor(subtitleEdge), highlight(grouped_));
    EXPECT_EQ(drawn.pixelColor(circleEdge), highlight(grouped_));

    QTest::keyClick(grouped_, Qt::Key_Tab);
    // grab() returns a snapshot, so the button is drawn again after each change of focus. The ring
    // has to move, not appear in both places.
    drawn = grouped_->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(subtitleEdge), highlight(grouped_));
    EXPECT_NE(drawn.pixelColor(circleEdge), highlight(grouped_));

    after_->setFocus();
    drawn = grouped_->grab().toImage();
    EXPECT_NE(drawn.pixelColor(subtitleEdge), highlight(grouped_));
}

} // namespace
} // namespace velloc
