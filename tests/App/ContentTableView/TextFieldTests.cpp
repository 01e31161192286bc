// The text field of rows and its title field editor, under the offscreen
// platform with real key events: how an edit ends (Return, Tab, Shift+Tab,
// Escape) and what the delegate is told, the editing font and placeholder,
// the width while editing, the highlight, and one title field editor per
// window sharing the spelling settings of every window.

#include "App/ContentTableView/VLITextField.h"
#include "App/ContentTableView/VLITitleTextFieldCustomFieldEditor.h"
#include "App/Extensions/VLITextViewSettings.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"

#include <QAccessible>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace velloc::test {
namespace {

// Turns a QString into a UTF-8 std::string, which gtest prints as readable text when a comparison
// fails.
std::string str(const QString& s) { return s.toStdString(); }

// One object plays both delegate roles, so a test sees everything the field reports in one place.
// The order of editing events goes into the log, while text changes and size invalidations are
// merely counted. Typing therefore adds no log entries, and the exact log comparisons below stay
// short.
class RecordingDelegate : public VLITextFieldDelegate, public VLITextFieldLayoutDelegate {
public:
    // A call with false is logged as "not", so a field that refuses or loses its first responder
    // state unexpectedly would add an entry and break an exact log comparison.
    void textFieldDidBecomeFirstResponder(VLITextField*, bool became) override { log << (became ? "began" : "not"); }
    void textFieldDidChangeText(VLITextField*) override { ++changes; }
    // A single exclamation mark makes the text unacceptable. A test can thus move between a
    // refused and an accepted ending by typing or deleting one character.
    bool textFieldShouldEndEditing(VLITextField* field) override { return !field->text().contains(QLatin1Char('!')); }
    void textFieldDidEndEditing(VLITextField*, VLITextMovement movement) override
    {
        // The movement is logged as its integer value: an edit dropped by Escape reads "ended 23",
        // and one ended by focus moving to another widget reads "ended 0".
        log << QStringLiteral("ended %1").arg(int(movement));
    }
    bool textFieldDidCancelOperation(VLITextField*) override
    {
        log << QStringLiteral("cancel");
        // True claims the Escape for the delegate, and the field then leaves the edit as it is.
        // False, the value a test starts with, lets the field drop the edit itself.
        return handlesCancel;
    }
    void textFieldDidInvalidateIntrinsicContentSize(VLITextField*) override { ++invalidations; }

    QStringList log;
    int changes = 0;
    int invalidations = 0;
    bool handlesCancel = false;
};

// Shows a plain line edit above the field under test in one active window. The line edit holds the
// focus at the start, so a test begins outside editing and starts an edit with setFocus on the
// field. Focusing the line edit again is how a test ends an edit without a key.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unique_ptr owns the window, and the window's layout makes both line edits its
        // children. The raw pointers other_ and field_ are therefore not deleted here and stay
        // valid as long as the window does.
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        other_ = new QLineEdit;
        field_ = new VLITextField;
        field_->setDelegate(&delegate_);
        field_->setLayoutDelegate(&delegate_);
        layout->addWidget(other_);
        layout->addWidget(field_);
        window_->show();
        window_->activateWindow();
        // Focus and key events need an active window. A fatal failure in SetUp makes gtest skip
        // the test body, so no test runs against a window that never got the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        other_->setFocus();
    }
    // The key goes to whichever widget has the focus, as a real one would, and not to field_ by
    // name. Once a key has ended the edit the field has no focus, so a test must focus it again
    // before sending it more keys.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(QApplication::focusWidget(), k, modifiers); }

    std::unique_ptr<QWidget> window_;
    QLineEdit* other_ = nullptr;
    VLITextField* field_ = nullptr;
    RecordingDelegate delegate_;
};

TEST_F(TextFieldTest, EachKeyEndsTheEditWithItsMovement)
{
    // The keypad's Enter must count as Return. Qt reports Shift+Tab as Key_Backtab with the Shift
    // modifier, so that pair stands here and not Key_Tab with Shift.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        VLITextMovement movement;
    } cases[] = {
        {Qt::Key_Return, {}, VLITextMovement::Return},
        {Qt::Key_Enter, Qt::KeypadModifier, VLITextMovement::Return},
        {Qt::Key_Tab, {}, VLITextMovement::Tab},
        {Qt::Key_Backtab, Qt::ShiftModifier, VLITextMovement::Backtab},
        {Qt::Key_Escape, {}, VLITextMovement::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.movement));
        // All rounds use the same field and delegate, so the log has to be emptied for the exact
        // comparison at the end of the round.
        delegate_.log.clear();
        field_->setFocus();
        ASSERT_TRUE(field_->isEditing());
        // The editing state can be read in two ways, directly and through the value object that
        // isFieldEditing returns. Both must change together at the start and at the end of the
        // edit.
        EXPECT_TRUE(field_->isFieldEditing()->value());
        key(c.key, c.modifiers);
        EXPECT_FALSE(field_->isEditing());
        EXPECT_FALSE(field_->isFieldEditing()->value());
        // Ending the edit must also give up the focus. If the field kept it, setFocus in the next
        // round would change nothing and no new edit would begin.
        EXPECT_FALSE(field_->hasFocus());
        EXPECT_EQ(field_->lastTextMovement(), c.movement);
        // Escape has an extra step: the delegate is asked first, declines because handlesCancel is
        // false, and the field then ends the edit with Cancel, whose value is 23. The other keys
        // log the beginning and the end, with nothing between.
        const QStringList expected = c.movement == VLITextMovement::Cancel
                                         ? QStringList{QStringLiteral("began"), QStringLiteral("cancel"), QStringLiteral("ended 23")}
                                         : QStringList{QStringLiteral("began"), QStringLiteral("ended %1").arg(int(c.movement))};
        EXPECT_EQ(delegate_.log, expected);
    }
}

TEST_F(TextFieldTest, EscapeGoesToTheDelegateBeforeTheFieldDropsTheEdit)
{
    // Set before the focus arrives, this is the text the edit starts from and the one a dropped
    // edit must return to.
    field_->setText(QStringLiteral("Start"));
    field_->setFocus();
    QTest::keyClicks(field_, QStringLiteral("Typed"));
    delegate_.handlesCancel = true;
    key(Qt::Key_Escape);
    EXPECT_TRUE(field_->isEditing()) << "the delegate took the cancel; the field did nothing itself";
    EXPECT_EQ(str(field_->text()), "StartTyped");
    delegate_.handlesCancel = false;
    // The first Escape left the field editing and focused, so this second one reaches it too. With
    // the delegate now declining, the field falls back to its own handling.
    key(Qt::Key_Escape);
    EXPECT_FALSE(field_->isEditing());
    EXPECT_EQ(str(field_->text()), "Start") << "nobody kept it: the edit is dropped";
}

TEST_F(TextFieldTest, ATextTheDelegateRejectsKeepsTheFieldEditing)
{
    field_->setFocus();
    QTest::keyClicks(field_, QStringLiteral("no!"));
    // The beep count belongs to the shared application and may already be above zero, so the test
    // compares with the value just before the key.
    const int beeps = platform::Application::shared()->beepCount();
    key(Qt::Key_Return);
    EXPECT_TRUE(field_->isEditing());
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps + 1);
    // Deleting the last character turns "no!" into "no", which the delegate accepts. The same
    // Return that was refused now ends the edit, which shows that a refusal leaves the field fully
    // usable.
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    EXPECT_FALSE(field_->isEditing());
}

TEST_F(TextFieldTest, TheWindowLosingTheFocusDoesNotEndTheEdit)
{
    field_->setFocus();
    // The event is sent straight to the field with the reason Qt gives when the whole window loses
    // activation. The application's focus widget does not change, so the field still has the real
    // focus when other_ takes it below.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(field_, &out);
    EXPECT_TRUE(field_->isEditing());
    other_->setFocus();
    EXPECT_FALSE(field_->isEditing()) << "focus moving elsewhere in the window does";
    // No key ended this edit, so the movement is the one with the value 0 and not that of Return,
    // Tab or Escape.
    EXPECT_EQ(delegate_.log.last(), QStringLiteral("ended 0"));
}

TEST_F(TextFieldTest, TheEditingFontAndThePlaceholderFollowTheEdit)
{
    // Both fonts are copies of the field's own and differ in point size alone, 11 for display and
    // 15 for editing, so the size tells which one is in use.
    QFont display = field_->font(), editing = field_->font();
    display.setPointSize(11);
    editing.setPointSize(15);
    field_->setDisplayFont(display, editing);
    field_->setHidesPlaceholderDuringEditing(true);
    field_->setPlaceholder(QStringLiteral("untitled"));
    EXPECT_EQ(field_->font().pointSize(), 11);
    field_->setFocus();
    EXPECT_EQ(field_->font().pointSize(), 15);
    // placeholderText is what the line edit itself would draw. It goes empty during the edit,
    // while the text given to setPlaceholder must be kept somewhere, since it has to be back once
    // the edit ends.
    EXPECT_TRUE(field_->placeholderText().isEmpty());
    // A third size, 12, tells the postponed display font from the old one: returning to 11 after
    // the edit would mean that the change made during editing was lost.
    QFont later = display;
    later.setPointSize(12);
    field_->setDisplayFont(later, editing);
    EXPECT_EQ(field_->font().pointSize(), 15) << "a new display font waits for the end of the edit";
    other_->setFocus();
    EXPECT_EQ(field_->font().pointSize(), 12);
    EXPECT_EQ(str(field_->placeholderText()), "untitled");
}

TEST_F(TextFieldTest, TheWidthFollowsTheTextAndGrowsWhileEditing)
{
    field_->setStringValue(QStringLiteral("Short"));
    const double shortWidth = field_->widthForCurrentEditingMode();
    // Taken after the first text was set, this count serves twice: setting the same text again
    // must leave it as it is, and typing later must raise it.
    const int invalidations = delegate_.invalidations;
    field_->setStringValue(QStringLiteral("Short"));
    EXPECT_EQ(delegate_.invalidations, invalidations) << "the same text again changes nothing";
    field_->setMinimumIntrinsicWidthDuringEditing(300);
    EXPECT_EQ(field_->widthForCurrentEditingMode(), shortWidth) << "the minimum holds only while editing";
    field_->setFocus();
    EXPECT_GE(field_->widthForCurrentEditingMode(), 300);
    // Without the minimum of 300, a greater width can come from the typed text alone.
    field_->setMinimumIntrinsicWidthDuringEditing(0);
    QTest::keyClicks(field_, QStringLiteral(" and then much longer"));
    EXPECT_GT(field_->widthForCurrentEditingMode(), shortWidth);
    EXPECT_GT(delegate_.invalidations, invalidations) << "typing re-measures";
    // The size hint holds whole numbers and cuts the fraction off: a measured width of 120.7 would
    // give a hint of 120.
    EXPECT_EQ(field_->sizeHint().width(), int(field_->widthForCurrentEditingMode()));
}

TEST_F(TextFieldTest, TheHeightIsTheLineEditsForItsFontFrameMarginsAndStyle)
{
    // The field keeps the line edit's height between texts: after every
    // change, asked again, its size hint must be as tall as a line edit set
    // up the same.
    QFont large = field_->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    // A style of another kind may measure frames and margins differently, which a height kept from
    // the earlier style would miss. The field does not take ownership of it, so this pointer must
    // outlive its use by the field.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    // The steps build on one another: a change stays in force until a later step replaces it, so
    // "with contents margins" is still frameless and has the larger font and the text margins.
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a text", [&] { field_->setStringValue(QStringLiteral("Call Sam")); }},
        {"a larger font", [&] { field_->setDisplayFont(large); }},
        {"another text", [&] { field_->setStringValue(QStringLiteral("Buy milk")); }},
        {"without a frame", [&] { field_->setFrame(false); }},
        {"with text margins", [&] { field_->setTextMargins(0, 3, 0, 5); }},
        {"with contents margins", [&] { field_->setContentsMargins(0, 2, 0, 4); }},
        {"another style", [&] { field_->setStyle(windows.get()); }},
        {"framed again", [&] { field_->setFrame(true); }},
        {"the first font", [&] { field_->setDisplayFont(QApplication::font()); }},
    };
    for (const Step& step : steps) {
        step.change();
        // A new text asks for the size again; the line edit's height may still hold.
        field_->invalidateIntrinsicContentSize();
        // A fresh line edit in each round has no height kept from before. It copies everything
        // from the field that can alter the height, and only heights are compared because the
        // field's width follows its text.
        QLineEdit reference;
        reference.setStyle(field_->style());
        reference.setFont(field_->font());
        reference.setFrame(field_->hasFrame());
        reference.setTextMargins(field_->textMargins());
        reference.setContentsMargins(field_->contentsMargins());
        EXPECT_EQ(field_->sizeHint().height(), reference.sizeHint().height()) << step.what;
    }
    // The style is destroyed when this function returns, but the field lives until the fixture
    // goes. Giving the field its default style back keeps it from using a deleted one.
    field_->setStyle(nullptr);
}

TEST_F(TextFieldTest, AHighlightAtTextSizeHugsTheText)
{
    field_->setStringValue(QStringLiteral("Due"));
    field_->setHighlightUsingTextSize(true);
    // The bounds are wider than the short text, so hugging and filling give clearly different
    // rectangles. With a text 30 wide, the highlight runs from about 170 to 200 when right aligned
    // and from 0 to 30 when left aligned.
    const QRectF bounds(0, 0, 200, 20);
    const double width = field_->widthForCurrentEditingMode();
    field_->setAlignment(Qt::AlignRight);
    const QRectF right = field_->highlightRectForBoundsRect(bounds);
    // The bracket comes to zero, so the expected right edge is 200, the end of the bounds, give or
    // take 1. For a QRectF, right() is left plus width, without the one less that QRect has.
    EXPECT_NEAR(right.right(), 200 - (3.0 - 3.0), 1) << "at the right end";
    EXPECT_NEAR(right.width(), width, 2);
    field_->setAlignment(Qt::AlignLeft);
    const QRectF left = field_->highlightRectForBoundsRect(bounds);
    EXPECT_NEAR(left.left(), 0, 1);
    EXPECT_NEAR(left.width(), width, 2);
    // With hugging off the text no longer matters, and the highlight covers the full 200 of the
    // bounds.
    field_->setHighlightUsingTextSize(false);
    EXPECT_NEAR(field_->highlightRectForBoundsRect(bounds).width(), 200, 1);
}

TEST_F(TextFieldTest, ATextTooWideForTheFieldReadsFromItsStartWithAnEllipsis)
{
    // Frameless, as in rows: the line of text is the field less 2 points a side.
    const QString title = QStringLiteral("Collect the sales figures from the regional offices");
    field_->setFrame(false);
    field_->setFixedSize(140, 22);
    field_->setStringValue(title);
    // What a line edit paints for the elided text itself.
    auto* fitting = new QLineEdit;
    window_->layout()->addWidget(fitting);
    fitting->setFrame(false);
    fitting->setFixedSize(field_->size());
    // The field is 140 wide and loses 2 on each side, so the title is shortened to fit 136.
    // Eliding at another width could keep a different number of letters and make the two images
    // differ.
    const QString elided = QFontMetrics(field_->font()).elidedText(title, Qt::ElideRight, field_->width() - 4);
    // U+2026 is the ellipsis character. If the title fitted in this font, nothing would be
    // shortened and the comparison below would prove nothing about eliding, so the test stops
    // here.
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    fitting->setText(elided);
    // setText leaves the cursor at the end, and a line edit scrolls to keep its cursor in view.
    // Position 0 makes it show the text from the start.
    fitting->setCursorPosition(0);
    // Widgets added to a visible window are shown and laid out through the event loop, so both
    // must have had their turn before they are grabbed.
    QApplication::processEvents();

    EXPECT_EQ(field_->grab().toImage(), fitting->grab().toImage()) << "the start of the title, then an ellipsis";
    EXPECT_EQ(str(field_->text()), str(title)) << "the text itself stays whole";

    // Editing shows the text itself, scrolled to the caret.
    field_->setFocus();
    QApplication::processEvents();
    EXPECT_NE(field_->grab().toImage(), fitting->grab().toImage());
}

// A line edit set up as the field is, showing the field's text or, without
// one, its placeholder (not focused).
QImage lineEditLook(QWidget* window, const VLITextField* field)
{
    // The window's layout makes the line edit a child, but the unique_ptr still owns it. Deleting
    // it on return also takes it out of the window and the layout, so the next call starts with
    // the same window.
    auto reference = std::make_unique<QLineEdit>();
    window->layout()->addWidget(reference.get());
    reference->setFrame(field->hasFrame());
    // A fixed size keeps the layout from stretching the reference, as images of different sizes
    // are never equal.
    reference->setFixedSize(field->size());
    reference->setFont(field->font());
    reference->setPalette(field->palette());
    reference->setAlignment(field->alignment());
    reference->setLayoutDirection(field->layoutDirection());
    reference->setTextMargins(field->textMargins());
    reference->setText(field->text());
    reference->setPlaceholderText(field->placeholderText());
    QApplication::processEvents();
    return reference->grab().toImage();
}

TEST_F(TextFieldTest, OutsideEditingATextThatFitsLooksAsALineEditShowsIt)
{
    // The field draws its own line outside editing: after every change it
    // must look as a line edit with the same text, font, palette, frame,
    // alignment and direction.
    field_->setFrame(false);
    field_->setFixedSize(160, 22);
    QFont bold = field_->font();
    bold.setBold(true);
    // Changes add up from step to step, and a step that needs a clean start resets what it depends
    // on, as "right to left" does with the alignment. Moving or removing a step can therefore
    // change what the later ones check.
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a short title", [&] { field_->setStringValue(QStringLiteral("Call Sam")); }},
        {"another title", [&] { field_->setStringValue(QStringLiteral("Buy milk and eggs")); }},
        {"right aligned", [&] { field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"centred", [&] { field_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); }},
        {"at the top", [&] { field_->setAlignment(Qt::AlignLeft | Qt::AlignTop); }},
        {"at the bottom", [&] { field_->setAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
        {"right to left", [&] {
             field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             field_->setLayoutDirection(Qt::RightToLeft);
         }},
        {"right to left, right aligned", [&] { field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"a right-to-left text", [&] {
             field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             field_->setStringValue(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"));
         }},
        {"a right-to-left text, left to right", [&] { field_->setLayoutDirection(Qt::LeftToRight); }},
        {"a right-to-left text, centred", [&] { field_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); }},
        {"left to right, bold", [&] {
             field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             field_->setStringValue(QStringLiteral("Buy milk and eggs"));
             field_->setDisplayFont(bold);
         }},
        {"struck through", [&] { field_->setTextStrikethrough(true); }},
        {"in a colour", [&] { field_->setTextColor(QColor(200, 30, 30)); }},
        {"framed", [&] { field_->setFrame(true); }},
        {"with margins", [&] { field_->setTextMargins(6, 0, 4, 0); }},
        {"wider", [&] { field_->setFixedSize(220, 26); }},
        {"as wide as the line, no point left for the caret", [&] {
             field_->setFrame(false);
             field_->setTextMargins(0, 0, 0, 0);
             field_->setStringValue(QStringLiteral("Order bulbs for the spring"));
             // The 4 makes up for the 2 lost on each side, so the line has exactly the width of
             // the text. A text 150 wide gives a field 154 wide, the narrowest at which the text
             // still counts as fitting.
             field_->setFixedSize(QFontMetrics(field_->font()).horizontalAdvance(field_->text()) + 4, 26);
         }},
        {"as wide, right aligned", [&] { field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"a line break and a tab", [&] {
             field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             field_->setFixedSize(220, 26);
             field_->setStringValue(QStringLiteral("Call\nSam\tlater"));
         }},
        // The line is centred by the text's own box: taller than the
        // font's line where a glyph reaches above it, smaller where only
        // fallback glyphs draw it (an odd height shows a box a point taller).
        {"a capital with a ring and an accent", [&] {
             field_->setFixedSize(220, 23);
             field_->setStringValue(QStringLiteral("\u01FAngstr\u00F6m"));
         }},
        {"stacked accents", [&] { field_->setStringValue(QStringLiteral("A\u0301\u0301\u0301 g\u0327\u0328y")); }},
        {"a script the font lacks", [&] { field_->setStringValue(QStringLiteral("\u0915\u094D\u0937\u093F")); }},
        {"the font's text and a lacking script", [&] { field_->setStringValue(QStringLiteral("Call \u0915\u094D\u0937\u093F")); }},
        {"not struck through, plain", [&] {
             field_->setTextStrikethrough(false);
             field_->setDisplayFont(QApplication::font());
             field_->setStringValue(QStringLiteral("Call Sam"));
         }},
        {"on a clear base, as in rows", [&] {
             QPalette clear = field_->palette();
             // With a transparent base the window shows through behind the text, so a field that
             // filled its background with an opaque colour would differ here.
             clear.setColor(QPalette::Base, Qt::transparent);
             field_->setPalette(clear);
         }},
        {"on a clear base, framed", [&] { field_->setFrame(true); }},
        {"on a half-clear base", [&] {
             field_->setFrame(false);
             QPalette half = field_->palette();
             // An alpha of 128 out of 255 covers about half. A background filled twice would cover
             // about three quarters, so this step catches double painting that an opaque or fully
             // clear base would hide.
             half.setColor(QPalette::Base, QColor(0, 120, 0, 128));
             field_->setPalette(half);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        QApplication::processEvents();
        // The field is grabbed first because lineEditLook adds a widget to the same window and
        // runs the event loop.
        const QImage shown = field_->grab().toImage();
        // A text wider than the field less 4 would be elided, which a line edit does not do with
        // its text, so the comparison holds only for texts that fit. Equality is allowed, as the
        // step with the exact width needs it.
        ASSERT_LE(QFontMetrics(field_->font()).horizontalAdvance(field_->text()), field_->width() - 4) << step.what << ": fits";
        EXPECT_EQ(shown, lineEditLook(window_.get(), field_)) << step.what;
    }
}

TEST_F(TextFieldTest, OutsideEditingAnEmptyFieldShowsItsPlaceholderAsALineEditDoes)
{
    // A new action's title: no text, only the placeholder, which the field
    // draws itself outside editing.
    field_->setFrame(false);
    field_->setFixedSize(160, 22);
    // Both the field and the line edit show a placeholder only while the text is empty, so no step
    // here sets a text.
    field_->setStringValue(QString());
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a placeholder", [&] { field_->setPlaceholderText(QStringLiteral("Untitled Action")); }},
        {"right aligned", [&] { field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"centred", [&] { field_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); }},
        {"at the top", [&] { field_->setAlignment(Qt::AlignLeft | Qt::AlignTop); }},
        {"at the bottom", [&] { field_->setAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
        {"right to left", [&] {
             field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             field_->setLayoutDirection(Qt::RightToLeft);
         }},
        {"a right-to-left placeholder", [&] { field_->setPlaceholderText(QStringLiteral("\u05DC\u05DC\u05D0 \u05E9\u05DD")); }},
        {"too long, elided", [&] {
             field_->setLayoutDirection(Qt::LeftToRight);
             // Unlike its text, a placeholder that is too long is elided by the line edit itself,
             // so the same reference works here without being given a shortened string.
             field_->setPlaceholderText(QStringLiteral("A placeholder far too long for this narrow field"));
         }},
        {"framed, with margins", [&] {
             field_->setFrame(true);
             field_->setTextMargins(6, 0, 4, 0);
         }},
        {"on a clear base, as in rows", [&] {
             field_->setFrame(false);
             field_->setTextMargins(0, 0, 0, 0);
             QPalette clear = field_->palette();
             clear.setColor(QPalette::Base, Qt::transparent);
             // A colour of its own for the placeholder role shows a field that draws the
             // placeholder with the ordinary text colour.
             clear.setColor(QPalette::PlaceholderText, QColor(120, 120, 140));
             field_->setPalette(clear);
             field_->setPlaceholderText(QStringLiteral("Untitled Action"));
         }},
    };
    for (const Step& step : steps) {
        step.change();
        QApplication::processEvents();
        EXPECT_EQ(field_->grab().toImage(), lineEditLook(window_.get(), field_)) << step.what;
    }
}

TEST_F(TextFieldTest, EditingShowsTheTextInTheLineEditAndItsEndShowsTheNewText)
{
    // Editing hands the text to the line edit (caret, selection, typing);
    // once it ends, the field shows the edited text as a line edit would.
    field_->setFrame(false);
    field_->setFixedSize(220, 22);
    field_->setStringValue(QStringLiteral("Call Sam"));
    QApplication::processEvents();
    const QImage before = field_->grab().toImage();
    EXPECT_EQ(before, lineEditLook(window_.get(), field_));

    field_->setFocus();
    ASSERT_TRUE(field_->isEditing());
    // Position 4 lies just after "Call". The five characters of " back" go in there and carry the
    // caret to 9, giving "Call back Sam"; a caret reset to either end would give another text.
    field_->setCursorPosition(4);
    QTest::keyClicks(field_, QStringLiteral(" back"));
    EXPECT_EQ(str(field_->text()), "Call back Sam");
    EXPECT_EQ(field_->cursorPosition(), 9) << "typed where the caret was";
    // The selection is left in place when Return ends the edit, so the grab afterwards also proves
    // that no highlight remains visible.
    field_->setSelection(0, 4);
    EXPECT_EQ(str(field_->selectedText()), "Call");
    key(Qt::Key_Return);
    ASSERT_FALSE(field_->isEditing());
    EXPECT_EQ(str(field_->text()), "Call back Sam");
    QApplication::processEvents();
    EXPECT_EQ(field_->grab().toImage(), lineEditLook(window_.get(), field_)) << "the edited text, no caret, no selection";

    // Escape puts the text back as it was when editing began.
    field_->setFocus();
    // This is a second edit, and it began with "Call back Sam". Escape must return to that text
    // and not to "Call Sam", from before the first edit.
    QTest::keyClicks(field_, QStringLiteral(" soon"));
    delegate_.handlesCancel = false;
    key(Qt::Key_Escape);
    ASSERT_FALSE(field_->isEditing());
    EXPECT_EQ(str(field_->text()), "Call back Sam");
    QApplication::processEvents();
    EXPECT_EQ(field_->grab().toImage(), lineEditLook(window_.get(), field_));
}

TEST_F(TextFieldTest, AssistiveTechnologiesReadTheFieldsTextInAndOutOfEditing)
{
    field_->setAccessibleName(QStringLiteral("Due"));
    field_->setStringValue(QStringLiteral("Tomorrow"));
    // Qt keeps this interface and owns it, so the test does not delete it. The text and editable
    // interfaces below are views of the same object and have the same lifetime.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field_);
    ASSERT_TRUE(accessible);
    QAccessibleTextInterface* text = accessible->textInterface();
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    ASSERT_TRUE(text && editable);
    // A screen reader can get the text as the value, as a range of characters or through the
    // count, and all three must agree. qstrlen counts bytes, which equals the characters here
    // because the expected strings are plain ASCII.
    auto reads = [&](const char* expected, const char* when) {
        EXPECT_EQ(str(accessible->text(QAccessible::Value)), expected) << when;
        EXPECT_EQ(str(text->text(0, text->characterCount())), expected) << when;
        EXPECT_EQ(text->characterCount(), int(qstrlen(expected))) << when;
    };
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(str(accessible->text(QAccessible::Name)), "Due");
    EXPECT_TRUE(accessible->state().editable);
    EXPECT_FALSE(accessible->state().passwordEdit) << "the field's text is no secret";
    reads("Tomorrow", "outside editing");
    field_->setStringValue(QStringLiteral("Next week"));
    reads("Next week", "a new value");
    field_->setReadOnly(true);
    EXPECT_TRUE(accessible->state().readOnly);
    field_->setReadOnly(false);

    field_->setFocus();
    ASSERT_TRUE(field_->isEditing());
    // Moves the caret to the end without selecting, so typing appends and replaces nothing. "Next
    // week" has 9 characters and " Monday" 7, which puts the caret at 16 below.
    field_->end(false);
    QTest::keyClicks(field_, QStringLiteral(" Monday"));
    reads("Next week Monday", "while editing");
    EXPECT_EQ(text->cursorPosition(), 16);
    // The arguments are the index of the selection, its start and its end. The end is not
    // included, so 0 to 4 selects the four letters of "Next".
    text->setSelection(0, 0, 4);
    // Starting at -1, a value no selection has, makes the check fail if the interface leaves the
    // outputs unset.
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
    EXPECT_EQ(str(field_->selectedText()), "Next");
    key(Qt::Key_Return);
    reads("Next week Monday", "after the edit");

    // Offsets and rectangles follow the line the field shows.
    const QRect first = text->characterRect(0), second = text->characterRect(1);
    ASSERT_TRUE(first.isValid() && second.isValid());
    EXPECT_LT(first.left(), second.left());
    // A point just inside the left edge of the second character, at half its height, must lead
    // back to offset 1. This checks that the two mappings, offset to rectangle and point to
    // offset, agree.
    EXPECT_EQ(text->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);
    // The edit is over by now, so this replaces characters 0 to 4, "Next", in the field's stored
    // text without an editing session.
    editable->replaceText(0, 4, QStringLiteral("Last"));
    EXPECT_EQ(str(field_->text()), "Last week Monday");
}

TEST_F(TextFieldTest, AnElidedTextFollowsEveryChangeOfTextFontWidthAndDirection)
{
    // The elided line is kept between paints: after each change the field
    // must look as a new field given the same text, font, size and direction.
    field_->setFrame(false);
    const QString sales = QStringLiteral("Collect the sales figures from the regional offices");
    const QString review = QStringLiteral("Review the quarterly budget with the finance department");
    QFont bold = field_->font();
    bold.setBold(true);
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a long title", [&] { field_->setStringValue(sales); }},
        {"painted again unchanged", [] {}},
        {"another long title", [&] { field_->setStringValue(review); }},
        {"narrower", [&] { field_->setFixedSize(120, 22); }},
        {"wider", [&] { field_->setFixedSize(180, 22); }},
        {"bold", [&] { field_->setDisplayFont(bold); }},
        {"struck through", [&] { field_->setTextStrikethrough(true); }},
        {"right to left", [&] { field_->setLayoutDirection(Qt::RightToLeft); }},
        {"left to right and the first title", [&] {
             field_->setLayoutDirection(Qt::LeftToRight);
             field_->setStringValue(sales);
         }},
    };
    // The first step needs a width at which its title is too long. Later steps change the width
    // themselves and leave it in place for those that follow.
    field_->setFixedSize(140, 22);
    for (const Step& step : steps) {
        step.change();
        QApplication::processEvents();
        (void)field_->grab(); // the first paint after the change, which keeps the line
        // The opposite of the check for fitting texts: the text must be wider than the line, or
        // the step would compare whole texts and say nothing about a kept elided line.
        ASSERT_GT(QFontMetrics(field_->font()).horizontalAdvance(field_->text()), field_->width() - 4) << step.what << ": elided";
        // Fields share the lines they shaped: the reference shapes its own.
        VLITextField::dropSharedShapedLines();
        // The reference is new in each round, so it cannot hold a line from an earlier text, font
        // or width. It is deleted at the end of the round, which takes it out of the window again.
        auto reference = std::make_unique<VLITextField>();
        window_->layout()->addWidget(reference.get());
        reference->setFrame(false);
        reference->setFixedSize(field_->size());
        reference->setFont(field_->font());
        reference->setLayoutDirection(field_->layoutDirection());
        reference->setStringValue(field_->text());
        QApplication::processEvents();
        EXPECT_EQ(field_->grab().toImage(), reference->grab().toImage()) << step.what;
    }
}

TEST_F(TextFieldTest, FieldsShowingOneTextShareOnlyTheLineShapedForTheirFontAndWidth)
{
    // Every field showing a text offers its shaped line to the others: each
    // field, painted after the others, must still look as a field that
    // shaped its own line for its text, font and width.
    const QString title = QStringLiteral("Collect the sales figures from the regional offices");
    QFont bold = field_->font();
    bold.setBold(true);
    QFont struck = field_->font();
    struck.setStrikeOut(true);
    // Most rows keep the title and change the font, the width or the direction, so sharing a line
    // while ignoring one of them would give some field a wrong picture. At 140 the title has to be
    // elided, while 420 and 460 are meant to show it whole.
    const struct Look {
        const char* what;
        QString text;
        QFont font;
        int width;
        Qt::LayoutDirection direction;
    } looks[] = {
        {"elided", title, field_->font(), 140, Qt::LeftToRight},
        {"elided narrower", title, field_->font(), 120, Qt::LeftToRight},
        {"elided, bold", title, bold, 140, Qt::LeftToRight},
        {"elided, struck through", title, struck, 140, Qt::LeftToRight},
        {"elided, right to left", title, field_->font(), 140, Qt::RightToLeft},
        {"whole", title, field_->font(), 420, Qt::LeftToRight},
        {"whole, wider", title, field_->font(), 460, Qt::LeftToRight},
        {"whole, bold", title, bold, 420, Qt::LeftToRight},
        {"a shorter text", QStringLiteral("Collect the sales"), field_->font(), 140, Qt::LeftToRight},
    };
    // Fields and references go through the same steps in the same order, so a difference between
    // their images comes from the lines they used and not from their setup. The returned pointer
    // owns the field although the window is its parent.
    auto make = [&](const Look& look) {
        auto* field = new VLITextField;
        window_->layout()->addWidget(field);
        field->setFrame(false);
        field->setFixedSize(look.width, 22);
        field->setDisplayFont(look.font);
        field->setLayoutDirection(look.direction);
        field->setStringValue(look.text);
        return std::unique_ptr<VLITextField>(field);
    };
    std::vector<std::unique_ptr<VLITextField>> fields;
    for (const Look& look : looks)
        fields.push_back(make(look));
    // Painted in turn, then in the other order: each later field finds the lines of the earlier ones.
    QApplication::processEvents();
    for (const auto& field : fields)
        (void)field->grab();
    // In the first pass the earliest fields had few lines to find. Going backwards, they too are
    // painted after all the others have offered theirs.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        (void)(*it)->grab();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Dropped in each round and before the reference exists, so the reference cannot pick up a
        // line from the fields or from the previous reference.
        VLITextField::dropSharedShapedLines();
        const std::unique_ptr<VLITextField> reference = make(looks[i]);
        QApplication::processEvents();
        EXPECT_EQ(fields[i]->grab().toImage(), reference->grab().toImage()) << looks[i].what;
    }
    // A field given a text another field shaped shows that text, not its own earlier one.
    fields[0]->setStringValue(QStringLiteral("Collect the sales"));
    fields[0]->setFixedSize(140, 22);
    QApplication::processEvents();
    EXPECT_EQ(fields[0]->grab().toImage(), fields.back()->grab().toImage()) << "the shorter text, taken from the other field";
}

TEST_F(TextFieldTest, ATextColourOutsideEditingShowsAtTheNextPaintAndYieldsToALaterPalette)
{
    // Outside editing the palette takes the colour before the next display:
    // what the field paints must be what a field given that palette paints.
    field_->setFrame(false);
    field_->setFixedSize(140, 22);
    field_->setStringValue(QStringLiteral("Tomorrow"));
    auto* reference = new VLITextField;
    window_->layout()->addWidget(reference);
    reference->setFrame(false);
    reference->setFixedSize(field_->size());
    reference->setStringValue(field_->text());
    // Gives the reference the colour directly through its palette and reports whether the two
    // fields look the same. Both the text and the placeholder role are set, and the events run
    // first so that a pending colour can reach the field's palette.
    auto looksWithText = [&](const QColor& color) {
        QPalette palette = reference->palette();
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::PlaceholderText, color);
        reference->setPalette(palette);
        QApplication::processEvents();
        return field_->grab().toImage() == reference->grab().toImage();
    };
    const QColor red(200, 30, 30), blue(30, 30, 200), green(30, 160, 30);

    field_->setTextColor(blue);
    field_->setTextColor(red); // the last one before the paint counts
    // The getter must answer with the colour last asked for, even while the palette still holds
    // the old one.
    EXPECT_EQ(field_->textColor(), red) << "asked for, not yet in the palette";
    EXPECT_TRUE(looksWithText(red));

    // A palette set after the colour was asked for wins.
    field_->setTextColor(blue);
    // This copy is taken while blue is still pending. Setting it back with green must also cancel
    // the pending blue, or the next paint would bring blue over the newer palette.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, green);
    field_->setPalette(palette);
    EXPECT_EQ(field_->textColor(), green);
    EXPECT_TRUE(looksWithText(green));

    // Editing paints with the palette: it has the colour when editing begins.
    field_->setTextColor(red);
    // Gaining the focus must bring the pending red into the palette, because the line edit draws
    // the text during the edit and knows nothing of a colour kept aside.
    field_->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field_->isEditing());
    EXPECT_EQ(field_->palette().color(QPalette::Text), red);
    field_->setTextColor(blue);
    EXPECT_EQ(field_->palette().color(QPalette::Text), blue) << "while editing, at once";
}

TEST(InteriorDrawingTextFieldTest, NestedSetUpsBalanceTheCount)
{
    VLIInteriorDrawingTextField field;
    std::vector<int> seen;
    // The count goes to 1 in the outer block and 2 in the inner one. After the inner block it must
    // be back at 1 and not 0, so the field still reports a set-up in progress; after the outer
    // block it is 0.
    field.whileSettingUpFieldEditorPerformBlock([&] {
        seen.push_back(field.fieldEditorSetUpCount());
        field.whileSettingUpFieldEditorPerformBlock([&] { seen.push_back(field.fieldEditorSetUpCount()); });
        EXPECT_TRUE(field.hasOrIsSettingUpFieldEditor());
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(field.fieldEditorSetUpCount(), 0);
    // The exception must pass through to the caller and still bring the count down. A count stuck
    // at 1 would make the field look as if it were being set up from then on.
    EXPECT_THROW(field.whileSettingUpFieldEditorPerformBlock([] { throw std::runtime_error("set-up failed"); }),
                 std::runtime_error);
    EXPECT_EQ(field.fieldEditorSetUpCount(), 0);
}

// ---- the title field editor ----

class TitleFieldEditorTest : public ::testing::Test {
protected:
    // A window with two title fields, so that tests can move an edit within one window or between
    // two. The unique_ptr owns the window, the window owns the central widget, and that owns the
    // fields.
    struct TitleWindow {
        std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
        VLITextField* first = nullptr;
        VLITextField* second = nullptr;
        TitleWindow()
        {
            auto* central = new QWidget;
            auto* layout = new QVBoxLayout(central);
            first = new VLITextField;
            second = new VLITextField;
            for (VLITextField* field : {first, second}) {
                field->setIsTitleTextField(true);
                // As in a row: only an edit command focuses a title.
                field->setFocusPolicy(Qt::ClickFocus);
                layout->addWidget(field);
            }
            window->setCentralWidget(central);
            window->show();
            activate();
        }
        void activate()
        {
            // With two windows open, the one shown last is active. A test that returns to the
            // other must activate it first, because setFocus in an inactive window does not give a
            // widget the keyboard focus.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        // Edits a title field of this window (its window becomes the active one).
        void edit(VLITextField* field)
        {
            activate();
            field->setFocus();
        }
    };
    void TearDown() override
    {
        // The preference is shared by the whole process and meant to be remembered, so a choice
        // made in one test would otherwise carry over into the next.
        VLPreference::preferenceForKey(QStringLiteral("VLIContinuousSpellCheckingEnabled"))->restoreDefaultValue();
        // Lets work put off to the next turn of the run loop, such as dropping the editor of a
        // closed window, finish before another test counts editors.
        platform::RunLoop::runFor(0);
    }
};

TEST_F(TitleFieldEditorTest, OneEditorPerWindowMadeOnTheFirstTitleEdit)
{
    TitleWindow a;
    // Showing a window with title fields makes no editor yet; the first title edit does.
    EXPECT_EQ(VLITitleTextFieldCustomFieldEditor::existingFieldEditorForWindow(a.window.get()), nullptr);
    a.first->setFocus();
    VLITitleTextFieldCustomFieldEditor* editor = a.first->titleFieldEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->attachedField(), a.first);
    // The editor is attached to one field at a time. When the second field takes the focus, the
    // same object moves over and the first field must report none.
    a.second->setFocus();
    EXPECT_EQ(a.second->titleFieldEditor(), editor) << "two title fields of a window share its editor";
    EXPECT_EQ(a.first->titleFieldEditor(), nullptr);

    TitleWindow b;
    b.edit(b.first);
    EXPECT_NE(b.first->titleFieldEditor(), editor) << "another window has its own";

    // Closing the window drops its editor once the closing event is over.
    const int before = VLITitleTextFieldCustomFieldEditor::numberOfFieldEditors();
    a.window->close();
    // Right after close the editor must still exist, as deleting it during the event could pull it
    // away from code that is still using it. One turn of the run loop then removes it.
    EXPECT_NE(VLITitleTextFieldCustomFieldEditor::existingFieldEditorForWindow(a.window.get()), nullptr);
    platform::RunLoop::runFor(0);
    EXPECT_EQ(VLITitleTextFieldCustomFieldEditor::existingFieldEditorForWindow(a.window.get()), nullptr);
    EXPECT_EQ(VLITitleTextFieldCustomFieldEditor::numberOfFieldEditors(), before - 1);
    a.window->show();
    a.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a.window.get()));
    a.first->setFocus();
    EXPECT_NE(VLITitleTextFieldCustomFieldEditor::existingFieldEditorForWindow(a.window.get()), nullptr)
        << "a title edit after reopening makes a new one";
}

TEST_F(TitleFieldEditorTest, SpellingChoicesApplyToEveryWindowAndAreRemembered)
{
    TitleWindow a, b;
    a.edit(a.first);
    VLITitleTextFieldCustomFieldEditor* inA = a.first->titleFieldEditor();
    b.edit(b.first);
    VLITitleTextFieldCustomFieldEditor* inB = b.first->titleFieldEditor();
    ASSERT_TRUE(inA && inB);
    // Setting true first gives a known start whatever was stored before, so the toggle that
    // follows must lead to false.
    inA->setContinuousSpellCheckingEnabled(true);
    EXPECT_TRUE(inB->isContinuousSpellCheckingEnabled());
    inA->toggleContinuousSpellChecking();
    EXPECT_FALSE(inB->isContinuousSpellCheckingEnabled()) << "a choice in one window holds in every window";
    // The settings object is made fresh here, so it can know the choice only from state shared
    // with the title editors and not from a copy of its own.
    EXPECT_FALSE(VLITextViewSettings().isContinuousSpellCheckingEnabled()) << "and for the note editors";
    EXPECT_FALSE(VLPreference::preferenceForKey(QStringLiteral("VLIContinuousSpellCheckingEnabled"))->boolValue())
        << "and after a relaunch";
    EXPECT_EQ(str(VLITitleTextFieldCustomFieldEditor::checkSpellingMenuItemTitle()), "Check Spelling Now");
}

TEST_F(TitleFieldEditorTest, ATitleBeingEditedMarksTheWordsTheDictionaryDoesNotKnow)
{
    // Without a dictionary no word can be marked as unknown, so the test is skipped rather than
    // failed on such a machine.
    if (!VLITextViewSettings().spellChecker().isAvailable())
        GTEST_SKIP() << "no hunspell dictionary on this machine";
    TitleWindow a;
    VLITextViewSettings().setBoolForSettingName(true, TSTextViewContinuousSpellCheckingEnabledSettingName);
    a.first->setText(QStringLiteral("buy xqzzv milk"));
    EXPECT_TRUE(a.first->misspelledRanges().isEmpty()) << "only while editing";
    a.first->setFocus();
    // A range is an offset and a length: "xqzzv" starts at 4, after "buy" and a space, and has 5
    // letters. The two real words must not be marked.
    EXPECT_EQ(a.first->misspelledRanges(), (QList<QPair<int, int>>{{4, 5}}));
    // The field is still being edited, so the marks must go because of the setting alone, without
    // waiting for the edit to end.
    VLITextViewSettings().setBoolForSettingName(false, TSTextViewContinuousSpellCheckingEnabledSettingName);
    EXPECT_TRUE(a.first->misspelledRanges().isEmpty());
    // A plain field is not a title: no editor, no spelling.
    a.first->setIsTitleTextField(false);
    a.second->setIsTitleTextField(false);
    a.second->setFocus();
    EXPECT_EQ(a.second->titleFieldEditor(), nullptr);
}

} // namespace
} // namespace velloc::test
