// A row's metadata item (icon and value field) and its icon: the highlight
// and its padding come and go with the display style and with editing; the
// date status is applied once per change; a narrow item cuts its text at the
// tail and never lets the value run past its edge; the keyboard focus goes
// to the value field when it can be edited, else to the icon; the metadata
// line hears when an item must be hidden; the icon is an accessibility
// element only while it has an action, and its hover drives the item's.
#include "ConditionalDisplayTestSupport.h"
#include "RowPiecesTestSupport.h"

#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMetadataItemIconImageView.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// The tests share a due item placed at its preferred size in a window, next to a line edit that
// starts with the focus. The order in SetUp matters: the line edit exists and has the focus before
// the window shows, and the pointer is moved onto it once the window is exposed, so the item
// begins neither edited nor hovered. Expected widths are sums of iconWidth() and textWidth(),
// measured at each call, so they hold for whatever font the platform gives.
class MetadataItemIconTextField : public test::ConditionalDisplayColorsTest {
protected:
    void SetUp() override
    {
        window.resize(300, 40);
        // Takes the focus when the window shows, so the item starts out not edited.
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(200, 5, 90, 30);
        field = VLIMetadataItemIconTextField::makeDueMetadataIconTextField(&window);
        field->valueField()->setText(QStringLiteral("Tomorrow, 5:00 PM"));
        // Sized after the text is set, because the preferred width follows the text.
        field->setGeometry(QRect(QPoint(20, 5), field->sizeHint()));
        elsewhere->setFocus();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The pointer is elsewhere too.
        QTest::mouseMove(elsewhere, QPoint(45, 15));
        // A fatal failure here keeps the test body from running, so each test can take an unedited
        // item for granted.
        ASSERT_FALSE(field->isEditing());
    }
    int iconWidth() const { return field->imageView()->sizeHint().width(); }
    int textWidth() const { return field->valueField()->sizeHint().width(); }

    QWidget window;
    QLineEdit* elsewhere = nullptr;
    VLIMetadataItemIconTextField* field = nullptr;
};

// Widths are compared as sums: icon plus text without a highlight, and 8 more with one, 4 on each
// side. With an icon of 14 and a text of 100 that is 114 and 122.
TEST_F(MetadataItemIconTextField, PadsForItsHighlightExceptWhileEditing)
{
    // The palette's colours highlight a hovered field only.
    field->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false);
    // An invalid colour stands for no highlight, and the width that follows shows that no padding
    // is kept for it either.
    EXPECT_FALSE(field->highlightColor().isValid());
    EXPECT_EQ(field->sizeHint().width(), iconWidth() + textWidth());
    field->setConditionalDisplayStyle(VLIConditionalDisplayStyleHover, false);
    ASSERT_TRUE(field->highlightColor().isValid());
    EXPECT_EQ(field->sizeHint().width(), iconWidth() + textWidth() + 8);
    // The preferred width has just grown, so the item is resized before the icon's position is
    // read.
    field->resize(field->sizeHint());
    EXPECT_EQ(field->imageView()->x(), 4);
    // In opaque colours, the highlight is painted behind icon and text.
    install();
    ASSERT_TRUE(field->highlightColor().isValid());
    // The pixel at x = 1 lies in the 4 points of padding left of the icon, so its colour comes
    // from the highlight and not from a drawing. The highlight has to be opaque for this, or it
    // would mix with the white below it.
    EXPECT_EQ(test::rendered(field, Qt::white).pixelColor(1, field->height() / 2), field->highlightColor());

    // Qt gives a widget the keyboard focus only in an active window; without this step setFocus()
    // would not start the editing.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->valueField()->setFocus();
    ASSERT_TRUE(field->isEditing());
    // The style is still Hover here: editing suppresses the highlight without changing the style.
    EXPECT_FALSE(field->highlightColor().isValid());
    EXPECT_EQ(field->sizeHint().width(), iconWidth() + textWidth());
    // Ending the edit is enough to bring highlight and padding back; the style is not set again.
    field->valueField()->endEditing(VLITextMovement::Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(field->highlightColor().isValid());
    EXPECT_EQ(field->sizeHint().width(), iconWidth() + textWidth() + 8);
}

TEST_F(MetadataItemIconTextField, FollowsItsDateStatusSourceOncePerChange)
{
    // Installed before the source is set, so the status can be read back from the highlight's
    // green part: 20 for overdue, 10 for due soon.
    install();
    auto source = std::make_shared<test::SettableObjectSource>(QVariant(unsigned(VLIConditionalDisplayDateStatusOverdue)));
    field->setConditionalDisplayDateStatusSource(source);
    EXPECT_EQ(field->conditionalDisplayDateStatus(), unsigned(VLIConditionalDisplayDateStatusOverdue));
    EXPECT_EQ(field->valueField()->conditionalDisplayDateStatus(), unsigned(VLIConditionalDisplayDateStatusOverdue));
    // The encoding colours give every style a highlight: green says the status.
    EXPECT_EQ(field->highlightColor().green(), 20);

    // Counted after the first status was applied, so only later changes add to it.
    const int updates = field->conditionalPropertiesUpdateCount();
    source->change(unsigned(VLIConditionalDisplayDateStatusOverdue));
    EXPECT_EQ(field->conditionalPropertiesUpdateCount(), updates) << "the same status again changes nothing";
    source->change(unsigned(VLIConditionalDisplayDateStatusDueSoon));
    EXPECT_EQ(field->conditionalPropertiesUpdateCount(), updates + 1);
    EXPECT_EQ(field->highlightColor().green(), 10);
    // Anything but a number is no status.
    source->change(QStringLiteral("soon"));
    EXPECT_EQ(field->conditionalDisplayDateStatus(), 0u);
    field->setConditionalDisplayDateStatusSource(nullptr);
}

// The widths run from the preferred one down to the icon's alone. With an icon of 14 and a text of
// 100, the last three are 64, 26 and 14, and the 14 leaves the value no room at all.
TEST_F(MetadataItemIconTextField, CutsItsTextAtTheTailWhenNarrow)
{
    const QString full = field->valueField()->text();
    EXPECT_EQ(field->displayedText(), full);
    struct Case {
        int width;
        bool cut;
    };
    for (const Case c : {Case{field->sizeHint().width(), false}, Case{iconWidth() + textWidth() / 2, true},
                         Case{iconWidth() + 12, true}, Case{iconWidth(), true}}) {
        SCOPED_TRACE(c.width);
        field->resize(c.width, field->sizeHint().height());
        // QRect::right() is x + width - 1, so the last column of pixels inside the item is width()
        // - 1.
        EXPECT_LE(field->valueField()->geometry().right(), field->width() - 1) << "never past the edge";
        const QString shown = field->displayedText();
        if (c.cut) {
            EXPECT_NE(shown, full);
            // Nothing at all is accepted too, since the narrowest widths may not even hold the
            // ellipsis.
            EXPECT_TRUE(shown.isEmpty() || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, full);
        }
        // Only the drawing is shortened. If text() were cut as well, reading the value from a
        // narrow row would lose its end.
        EXPECT_EQ(field->valueField()->text(), full) << "the value itself is whole";
    }
}

TEST_F(MetadataItemIconTextField, EachFactoryMakesItsItemsField)
{
    using Factory = VLIMetadataItemIconTextField* (*)(QWidget*);
    // Each factory stands beside the item it must produce, so a factory wired to its neighbour's
    // item fails on the identifier and the labels.
    const std::pair<Factory, OutlineMetadataItem> factories[] = {
        {&VLIMetadataItemIconTextField::makeEstimatedDurationMetadataIconTextField, OutlineMetadataItem::EstimatedDuration},
        {&VLIMetadataItemIconTextField::makeDueMetadataIconTextField, OutlineMetadataItem::Due},
        {&VLIMetadataItemIconTextField::makePlannedMetadataIconTextField, OutlineMetadataItem::Planned},
        {&VLIMetadataItemIconTextField::makeDeferMetadataIconTextField, OutlineMetadataItem::Defer},
        {&VLIMetadataItemIconTextField::makeCompletionDateMetadataIconTextField, OutlineMetadataItem::Completed},
        {&VLIMetadataItemIconTextField::makeAlarmsMetadataIconTextField, OutlineMetadataItem::Notifications},
        {&VLIMetadataItemIconTextField::makeRepeatMetadataIconTextField, OutlineMetadataItem::Repeat},
        {&VLIMetadataItemIconTextField::makeProjectMetadataIconTextField, OutlineMetadataItem::Project},
    };
    for (const auto& [factory, item] : factories) {
        // Made without a parent, so the unique_ptr is the one owner.
        std::unique_ptr<VLIMetadataItemIconTextField> made(factory(nullptr));
        EXPECT_EQ(made->metadataItem(), item);
        EXPECT_EQ(made->identifier(), OutlineMetadataItemModelKey(item));
        // The same label provider gives both texts: form 1 is the placeholder, form 0 the
        // accessible name.
        EXPECT_EQ(made->valueField()->placeholderText(), VLMFieldLabelProvider::label(item, 1));
        EXPECT_EQ(made->valueField()->accessibleName(), VLMFieldLabelProvider::label(item, 0));
        EXPECT_FALSE(made->imageView()->image().isNull());
    }
}

TEST_F(MetadataItemIconTextField, GivesTheFocusToTheValueWhenEditableElseToTheIcon)
{
    EXPECT_EQ(field->viewAcceptingFirstResponder(), field->valueField());
    // While the value can be edited the icon refuses the focus, so an item offers one focus target
    // and not two.
    EXPECT_EQ(field->imageView()->focusPolicy(), Qt::NoFocus);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus is given to the item itself, which hands it on to the view that accepts it.
    field->setFocus();
    EXPECT_TRUE(field->valueField()->hasFocus());
    // The edit ends before the value is made uneditable, so the second half does not start in the
    // middle of one.
    field->valueField()->endEditing(VLITextMovement::Return);

    field->setValueFieldEditable(false);
    EXPECT_EQ(field->viewAcceptingFirstResponder(), field->imageView());
    EXPECT_TRUE(field->imageView()->acceptsFirstResponder());
    field->setFocus();
    EXPECT_TRUE(field->imageView()->hasFocus());
    EXPECT_FALSE(field->valueField()->hasFocus());
}

TEST_F(MetadataItemIconTextField, TellsItsLineWhenItMustBeHidden)
{
    // The line is a widget and a host at once, and records what it is told in order.
    struct Line : QWidget, VLIMetadataItemHost {
        std::vector<std::pair<QString, bool>> told;
        void updateVisibilityForKey(const QString& key, bool visible) override { told.emplace_back(key, visible); }
        void metadataItemNeedsLayout(QWidget*) override {}
    } line;
    field->setMetadataItemHostView(&line);
    field->setHiddenRegardlessOfSpaceAvailable(true);
    ASSERT_FALSE(line.told.empty());
    // The flag is turned round on its way: hidden is true, so the line hears visible as false.
    // Only the last message is compared, so earlier ones do no harm.
    EXPECT_EQ(line.told.back(), std::make_pair(VLMTaskDateDue, false));
    // A field whose identifier names no item has no say.
    line.told.clear();
    field->setObjectName(QStringLiteral("somethingElse"));
    field->setHiddenRegardlessOfSpaceAvailable(false);
    EXPECT_TRUE(line.told.empty());
    // The line is a local and goes before the item does, so the item must let go of it here.
    field->setMetadataItemHostView(nullptr);
}

TEST_F(MetadataItemIconTextField, TheIconIsAccessibleOnlyWithAnActionAndItsHoverIsTheFields)
{
    VLIMetadataItemIconImageView* icon = field->imageView();
    EXPECT_FALSE(icon->isAccessibilityElement());
    // The action is a plain name, and an empty one means no action.
    icon->setAction(QStringLiteral("showDueDatePopover:"));
    EXPECT_TRUE(icon->isAccessibilityElement());
    icon->setAction(QString());
    EXPECT_FALSE(icon->isAccessibilityElement());

    EXPECT_FALSE(field->isMouseOverView()->value());
    // The tracker's methods are called directly, so the hover does not depend on the real pointer.
    icon->mouseTrackerDidEnter();
    EXPECT_TRUE(icon->isMouseOverView()->value());
    EXPECT_TRUE(field->isMouseOverView()->value());
    icon->mouseTrackerDidExit();
    EXPECT_FALSE(field->isMouseOverView()->value());

    // Without an action a click on the icon does nothing; with one it goes up the chain.
    test::RecordingResponder cell({QStringLiteral("showDueDatePopover:")});
    // The responder sits on the window, above the icon, so it receives the action only if the icon
    // sends it upwards.
    cell.attachToWidget(&window);
    const QPoint middle = icon->rect().center();
    QTest::mouseClick(icon, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(cell.received.empty());
    icon->setAction(QStringLiteral("showDueDatePopover:"));
    QTest::mouseClick(icon, Qt::LeftButton, {}, middle);
    ASSERT_EQ(cell.received.size(), 1u);
    // The sender that arrives is the icon, not the item around it.
    EXPECT_EQ(cell.received[0].second, icon);
}

TEST(MetadataItemIconImageView, ShowsAPlainImageAsItIs)
{
    const QImage plain = test::square(Qt::red, 10);
    std::unique_ptr<VLIMetadataItemIconImageView> icon(VLIMetadataItemIconImageView::iconWithImage(plain));
    EXPECT_EQ(icon->image(), plain);
    // The widget takes the picture's own size, with no padding added.
    EXPECT_EQ(icon->size(), QSize(10, 10));
    EXPECT_FALSE(icon->acceptsFirstResponder()) << "not inside an item";
}

} // namespace
} // namespace velloc
