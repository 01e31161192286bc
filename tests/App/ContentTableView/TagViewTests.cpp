// A tag chip as a person meets it (offscreen, real events): its size from
// the font, the colours it paints in each state, a long name elided, a click
// that selects and a press that drags, its menu, the keys on a focused chip
// and moving between chips across lines.

#include "TagViewTestSupport.h"

#include "App/ContentTableView/ConditionalImageView.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <QCursor>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

// Equal as painted in 8 bits a channel (premultiplying rounds by one).
bool sameColour(const QColor& a, const QColor& b)
{
    // Alpha is compared as well, so a transparent pixel does not pass for an opaque one of the
    // same colour.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1
           && std::abs(a.alpha() - b.alpha()) <= 1;
}

// The store base supplies the tags, the context and the undo manager; the fixture adds a visible
// host window for the chips to live in.
class TagViewTest : public ::testing::Test, public StoreDatabase {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<RecordingTagHost>();
        // Set before any chip exists, so that a chip finds the delegate from its first event on.
        host_->delegate = &delegate_;
        host_->resize(300, 80);
        appearance_ = TagAppearance::metadataRow();
        host_->show();
        host_->activateWindow();
        // A chip counts as selected while it has the focus, and a widget gets the focus only in
        // the active window, so no test can start before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }
    // The drag performer is static and may capture a test's local variables by reference, so it is
    // taken away before the next test. Deleting the host deletes its chips, and the event loop
    // then runs once more while the store still exists.
    void TearDown() override
    {
        TagView::setDragPerformer(nullptr);
        host_.reset();
        platform::test::runEventLoop();
    }
    // The host owns the chip as its parent. The appearance has to be set before the size is asked
    // for, because font and padding decide it. show() is needed because a child added to a window
    // already on screen stays hidden otherwise.
    TagView* chip(VLMContext* tag, QPoint at = QPoint(0, 0), bool partial = false)
    {
        auto* view = new TagView(Tag{tag, partial}, host_.get());
        view->setTagAppearance(appearance_);
        view->setGeometry(QRect(at, view->sizeHint()));
        view->show();
        return view;
    }
    // The chip as painted, at a point of its fill (between the border and the text).
    QColor fillPixel(TagView* view)
    {
        // Starting from transparent pixels makes an unpainted spot read as alpha 0, which is how
        // the partial tag's missing fill is recognised.
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // the chip alone, no window behind
        return image.pixelColor(3, image.height() / 2);
    }
    // Renames inside an undo group of its own and has the context process the change at once, so
    // the new name is in place when the next line of the test runs.
    void rename(VLMContext* tag, const QString& name)
    {
        undo.beginUndoGrouping();
        tag->setName(name);
        undo.endUndoGrouping();
        context->processPendingChanges();
    }
    // Delivers the event directly and takes fractional positions, which the drag threshold of 4.0
    // against 4.1 pixels needs. The buttons argument is the state after the event, so a release
    // passes NoButton.
    void mouse(TagView* view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    std::unique_ptr<RecordingTagHost> host_;
    // Declared after host_, it would be destroyed before it; TearDown resets the host first, so
    // the host's pointer to it stays valid for as long as the host lives.
    RecordingTagDelegate delegate_;
    TagAppearance appearance_;
};

TEST_F(TagViewTest, AChipShowsTheShortNameAndIsSizedFromTheFont)
{
    TagView* view = chip(phone);
    EXPECT_EQ(str(view->text()), "Phone") << "the unique tail of \"Errands : Phone\"";
    const QFontMetricsF metrics(appearance_.font);
    // The extra 10 is the left and right padding together and the extra 1 the vertical padding;
    // text sizes are rounded up first so that no glyph is cut.
    EXPECT_EQ(view->sizeHint(), QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Phone")))) + 10,
                                      int(std::ceil(metrics.height())) + 1));

    // Without an appearance: the text alone, nothing painted.
    auto* bare = new TagView(Tag{phone, false}, host_.get());
    // The font normally comes with the appearance, so it is set by hand here to make the widths
    // comparable.
    bare->setFont(appearance_.font);
    EXPECT_EQ(bare->sizeHint().width(), int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Phone")))));
    EXPECT_FALSE(bare->currentTagColors().has_value());

    TagView* slug = TagView::makeTruncationSlug(host_.get());
    EXPECT_TRUE(slug->isTruncationSlug());
    EXPECT_FALSE(slug->tagValue().has_value());
    EXPECT_EQ(slug->text(), QString(QChar(0x2026)));

    // A renamed tag shows its new name once the field reuses the chip.
    rename(phone, QStringLiteral("Calls"));
    view->setShouldTruncateText(true);
    // Reuse reads the tag's name afresh and also clears the truncation flag set just before, so a
    // chip does not carry the look of its last use into the next.
    view->prepareForReuse();
    EXPECT_EQ(str(view->text()), "Calls");
    EXPECT_FALSE(view->shouldTruncateText());
}

// Selection wins over hovering, and an open menu changes the colours of both selected and
// unselected chips. Inside a table row, hovering counts only when that row is selected.
TEST_F(TagViewTest, ColoursFollowTheChipsState)
{
    TagView* view = chip(errands);
    const TagAppearance& a = appearance_;
    struct Case {
        const char* state;
        bool selected, hovered, menuOpen, inRow, rowSelected;
        // Points into the fixture's appearance_, which must therefore not be replaced while the
        // table is in use.
        const TagColors* expected;
    };
    const Case cases[] = {
        {"at rest", false, false, false, false, false, &a.normalTagColors},
        {"hovered outside a row", false, true, false, false, false, &a.hoveredTagColors},
        {"hovered in an unselected row", false, true, false, true, false, &a.normalTagColors},
        {"hovered in a selected row", false, true, false, true, true, &a.hoveredTagColors},
        {"menu open", false, false, true, false, false, &a.clickedTagColors},
        {"selected", true, false, false, false, false, &a.selectedTagColors},
        {"selected and hovered", true, true, false, true, false, &a.selectedTagColors},
        {"selected with its menu open", true, false, true, false, false, &a.clickedAndSelectedTagColors},
    };
    // Every pass sets or clears each state explicitly, so no row depends on what the one before it
    // left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        host_->inTableRow = c.inRow;
        host_->rowSelected = c.rowSelected;
        if (c.selected)
            view->setFocus(Qt::TabFocusReason);
        else
            host_->setFocus();
        // Entering and leaving are called directly, which keeps the result independent of where
        // the real pointer is.
        if (c.hovered)
            view->mouseTrackerDidEnter();
        else
            view->mouseTrackerDidExit();
        // No menu is needed for this: the two calls alone switch the chip's clicked look on and
        // off.
        if (c.menuOpen)
            view->menuWillOpen(nullptr);
        else
            view->menuDidClose(nullptr);
        ASSERT_EQ(view->isSelected(), c.selected);
        ASSERT_TRUE(view->currentTagColors().has_value());
        EXPECT_TRUE(*view->currentTagColors() == *c.expected);
        EXPECT_TRUE(sameColour(fillPixel(view), c.expected->background.value())) << "what the person sees";
    }
}

// Chips of one size and look share one drawn lozenge: every chip still
// paints as its own lozenge and text drawn straight onto the row would.
TEST_F(TagViewTest, AChipPaintsAsItsLozengeAndTextDrawnDirectly)
{
    TagView* whole = chip(errands);
    TagView* partial = chip(errands, QPoint(0, 30), /*partial*/ true);
    // Draws the expected picture without the chip's own painting code: the lozenge over the whole
    // rectangle, then the text clipped to the area inside the padding. Colours and text are read
    // from the chip at the time of the call, so its state has to be set before.
    const auto reference = [&](TagView* view) {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const TagColors colors = *view->currentTagColors();
        TagAppearance::paintLozenge(&painter, QRectF(image.rect()), appearance_.lozengeForColors(colors));
        const QMarginsF& padding = appearance_.padding;
        const QRectF label = QRectF(image.rect()).adjusted(padding.left(), padding.top(), -padding.right(), -padding.bottom());
        painter.setFont(view->font());
        painter.setPen(colors.text);
        painter.setClipRect(label);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, view->displayedText());
        return image;
    };
    // White and opaque like the reference, so that the half-transparent edge pixels are blended
    // with the same background in both.
    const auto painted = [&](TagView* view) {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // The antialiased edge goes through one more premultiplied step: within
    // two a channel, everywhere.
    const auto same = [&](const QImage& a, const QImage& b) {
        // Checked first because the loops below read both images at the same coordinates.
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                // Red, green and blue are enough, as both images are opaque.
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2
                    || std::abs(p.blue() - q.blue()) > 2)
                    return false;
            }
        return true;
    };
    struct Case {
        const char* state;
        TagView* view;
        bool selected;
    };
    // The same chip goes from rest to selected and back, with a partial one in between. A shared
    // lozenge picked by size alone would show up here as the wrong colours in a later step.
    for (const Case& c : {Case{"at rest", whole, false}, Case{"selected", whole, true}, Case{"partial", partial, false},
                          Case{"at rest again", whole, false}}) {
        SCOPED_TRACE(c.state);
        c.selected ? c.view->setFocus(Qt::TabFocusReason) : host_->setFocus();
        EXPECT_TRUE(same(painted(c.view), reference(c.view)));
    }
    // A longer name, a wider chip: its own lozenge, not a stretched one.
    rename(errands, QStringLiteral("Errands around town"));
    // The host has no layout, so the chip keeps its old width until it is given the size for the
    // new name.
    whole->setGeometry(QRect(QPoint(0, 0), whole->sizeHint()));
    EXPECT_TRUE(same(painted(whole), reference(whole)));
}

TEST_F(TagViewTest, APartialTagIsAnOutlineUnlessSelected)
{
    TagView* view = chip(errands, QPoint(0, 0), /*partial*/ true);
    const TagColors& normal = appearance_.normalTagColors;
    // The fill colour is read below as the expected border, so the test cannot go on without one.
    ASSERT_TRUE(normal.background.has_value());
    for (bool hovered : {false, true}) {
        SCOPED_TRACE(hovered ? "hovered" : "at rest");
        // Hovering must not bring the fill back, so the same checks run with and without it.
        hovered ? view->mouseTrackerDidEnter() : view->mouseTrackerDidExit();
        const TagColors colors = *view->currentTagColors();
        EXPECT_FALSE(colors.background.has_value()) << "no fill";
        EXPECT_EQ(colors.border, *normal.background) << "the border in the chip's fill colour";
        EXPECT_NE(colors.text, normal.text) << "secondary text";
        EXPECT_EQ(fillPixel(view).alpha(), 0) << "nothing painted inside";
    }
    // The focus ends the outline look: a selected partial tag has exactly the colours of any other
    // selected tag.
    view->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(*view->currentTagColors() == appearance_.selectedTagColors);
}

// The pointer comes over a chip and stays still while the chips reflow:
// the chip that moved away is no longer hovered.
TEST_F(TagViewTest, AChipMovedFromUnderAStillPointerIsNoLongerHovered)
{
    TagView* view = chip(errands, QPoint(10, 10));
    // The pointer first rests away from the chip, so that the next move really enters it. Events
    // are processed after each move to let the chip notice.
    QCursor::setPos(host_->mapToGlobal(QPoint(200, 70)));
    QCoreApplication::processEvents();
    QCursor::setPos(view->mapToGlobal(view->rect().center()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->isHovered());
    // The pointer is at the chip's old centre, so a shift of 2 leaves it well inside.
    view->move(12, 10); // still under the pointer
    EXPECT_TRUE(view->isHovered());
    // The pointer itself does not move and no events are processed afterwards, so the chip has to
    // work out its hover state while it is being moved.
    view->move(150, 40);
    EXPECT_FALSE(view->isHovered());
}

// Eliding needs both the flag from the field and too little room. A narrow chip without the flag
// keeps its whole text, and so does a wide one with it.
TEST_F(TagViewTest, ALongNameIsElidedToTheRoomGiven)
{
    rename(errands, QStringLiteral("A rather long tag name that does not fit"));
    TagView* view = chip(errands);
    view->prepareForReuse();
    const int full = view->sizeHint().width();
    // A third of the full width leaves some room for text, but far too little for the whole name.
    view->resize(full / 3, view->sizeHint().height());
    EXPECT_EQ(view->displayedText(), view->text()) << "clipped, not elided, until the field says so";
    view->setShouldTruncateText(true);
    const QString shown = view->displayedText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << str(shown);
    // The 10 is the horizontal padding, so the shortened text, "…" included, has to fit between
    // the paddings.
    EXPECT_LE(QFontMetricsF(appearance_.font).horizontalAdvance(shown), view->width() - 10);
    view->resize(full, view->height());
    // The flag is still set here; the text is whole again because the width alone has changed.
    EXPECT_EQ(view->displayedText(), view->text()) << "with room enough nothing is elided";
}

TEST_F(TagViewTest, AClickSelectsAndAPressThatMovesMoreThanFourPixelsDrags)
{
    std::vector<QStringList> drags;
    // Replaces the real drag, which would run its own event loop, and notes the formats instead.
    // The performer takes over the data, so it has to delete it.
    TagView::setDragPerformer([&](TagView*, QMimeData* data) {
        drags.push_back(data->formats());
        delete data;
    });
    TagView* view = chip(errands);
    host_->setFocus();
    // Moving the focus is itself recorded as selecting or deselecting, so the list is cleared
    // after the focus is where it should be.
    host_->calls.clear();

    // 4.0 pixels: still a click.
    mouse(view, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    // From x 5 to x 9 is exactly 4 pixels, and only more than 4 starts a drag.
    mouse(view, QEvent::MouseMove, QPointF(9, 5), Qt::LeftButton);
    EXPECT_FALSE(view->hasFocus()) << "the chip is selected on release";
    mouse(view, QEvent::MouseButtonRelease, QPointF(9, 5), Qt::NoButton);
    EXPECT_TRUE(drags.empty());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->isSelected());
    EXPECT_EQ(host_->takeCalls(), "select Errands");

    // 4.1 pixels down: a drag of the tag's pasteboard item, no selection.
    host_->setFocus();
    host_->calls.clear();
    mouse(view, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    // From y 5 to y 9.1 is 4.1 pixels, just past the limit; moving straight down shows that both
    // directions count.
    mouse(view, QEvent::MouseMove, QPointF(5, 9.1), Qt::LeftButton);
    // Ends the test if no drag began, as the formats of the first one are read next.
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_TRUE(drags[0].contains(platform::mimeTypeForPasteboardType(tagReferencePasteboardType())));
    mouse(view, QEvent::MouseButtonRelease, QPointF(5, 9.1), Qt::NoButton);
    // The release that ends a drag must not select the chip as the release of a click does.
    EXPECT_FALSE(view->hasFocus());

    // Without a field delegate nothing can be dragged: the press is a click.
    host_->delegate = nullptr;
    mouse(view, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(15, 5), Qt::LeftButton);
    EXPECT_EQ(drags.size(), 1u);
    // No release was sent, so the chip was already selected during the move, as soon as the drag
    // proved impossible.
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(TagViewTest, TheMenuOffersShowAndRemoveAndItsRemoveRemovesTheTag)
{
    TagView* view = chip(phone);
    // The menu is made without a parent here, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(view->makeMenu());
    ASSERT_TRUE(menu);
    auto* items = qobject_cast<platform::Menu*>(menu.get());
    ASSERT_TRUE(items);
    // The items are fetched by index below, so the count has to be right first.
    ASSERT_EQ(items->numberOfItems(), 2);
    // The menu uses the whole path of the tag, while the chip shows only "Phone".
    EXPECT_EQ(str(items->itemAtIndex(0)->title()), "Show “Errands : Phone” in Tags");
    EXPECT_EQ(str(items->itemAtIndex(0)->action()), "gotoTag:");
    EXPECT_EQ(str(items->itemAtIndex(1)->title()), "Remove “Errands : Phone”");
    EXPECT_EQ(str(items->itemAtIndex(1)->action()), "removeTag:");
    for (const platform::test::MenuItemState& state : platform::test::openMenu(items))
        EXPECT_TRUE(state.enabled) << str(state.title);

    // Another chip has the focus: the menu's items still act on this chip's tag.
    TagView* selected = chip(waiting, QPoint(0, 30));
    selected->setFocus(Qt::TabFocusReason);
    host_->calls.clear();
    // Triggered in reverse order, remove before show, and the host records them in just that
    // order. The chip with the focus, Waiting, must appear in neither call.
    items->itemAtIndex(1)->trigger();
    items->itemAtIndex(0)->trigger();
    EXPECT_EQ(host_->takeCalls(), "removeTag Phone previous | gotoTag Phone");

    // A right click opens it where the pointer is, on a chip that was not selected.
    host_->setFocus();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4), view->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(view, &rightClick);
    ASSERT_TRUE(view->openMenu());
    // The menu appears only once the event loop runs, so its visibility is waited for, not checked
    // at once.
    ASSERT_TRUE(platform::test::runUntil([&] { return view->openMenu()->isVisible(); }));
    EXPECT_TRUE(view->isClickedForContextualMenu());
    // The focus was given to the host before the click, so these are the colours for clicked
    // without selected.
    EXPECT_TRUE(*view->currentTagColors() == appearance_.clickedTagColors);
    view->openMenu()->close();
    EXPECT_FALSE(view->isClickedForContextualMenu());

    // The field may name the remove item itself.
    host_->removeTitle = QStringLiteral("Remove from 2 Actions");
    // The title is asked for when a menu is made, so the change needs a new one; reset also
    // deletes the old menu.
    menu.reset(view->makeMenu());
    EXPECT_EQ(str(qobject_cast<platform::Menu*>(menu.get())->itemAtIndex(1)->title()), "Remove from 2 Actions");
}

TEST_F(TagViewTest, SpaceOpensTheMenuBelowTheChipAndTheChipShowsItIsClicked)
{
    // Shift must make no difference, so both passes expect the same menu, place and colours.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "Space" : "Shift+Space");
        TagView* view = chip(errands, QPoint(10, 20));
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Space, modifiers);
        QMenu* menu = view->openMenu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(platform::test::runUntil([&] { return menu->isVisible(); }));
        EXPECT_TRUE(view->isClickedForContextualMenu());
        EXPECT_TRUE(*view->currentTagColors() == appearance_.clickedAndSelectedTagColors);
        // Two pixels either way are allowed for the menu's placement around the chip's lower edge.
        EXPECT_NEAR(menu->geometry().top(), view->mapToGlobal(QPoint(0, view->height())).y(), 2) << "below the chip";
        menu->close();
        EXPECT_FALSE(view->isClickedForContextualMenu());
        EXPECT_TRUE(view->isSelected()) << "the chip stays selected after its menu";
        // The next pass puts a new chip in the same place, so the old one must not stay behind as
        // a second child of the host.
        delete view;
    }
}

// Deleting, leaving the chip and plain commands go to the field, while Home and End reorder the
// tag through the field's delegate. In each row one of the two sides is expected to hear nothing.
TEST_F(TagViewTest, KeysOnAFocusedChipBecomeTagCommands)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string host;     // what the field is asked
        std::string delegate; // what the field's delegate is asked
    };
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "removeTag Errands previous", ""},
        {Qt::Key_Delete, Qt::NoModifier, "removeTag Errands next", ""},
        {Qt::Key_Tab, Qt::NoModifier, "startTagEditing atStart", ""},
        {Qt::Key_Backtab, Qt::ShiftModifier, "focusPrevious", ""},
        {Qt::Key_Return, Qt::NoModifier, "cell insertNewline:", ""},
        {Qt::Key_Return, Qt::ControlModifier, "cell noop:", ""},
        {Qt::Key_Up, Qt::NoModifier, "cell moveUp:", ""},
        {Qt::Key_Down, Qt::NoModifier, "cell moveDown:", ""},
        {Qt::Key_Home, Qt::NoModifier, "", "moveTagLeft Errands"},
        {Qt::Key_End, Qt::NoModifier, "", "moveTagRight Errands"},
    };
    TagView* view = chip(errands);
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // The focus comes first and the lists are cleared after it, since taking the focus is
        // recorded as a call too.
        view->setFocus(Qt::TabFocusReason);
        host_->calls.clear();
        delegate_.calls.clear();
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(host_->takeCalls(), c.host);
        // The delegate has no counterpart to takeCalls, so its first entry is compared, or an
        // empty string if there is none.
        EXPECT_EQ(delegate_.calls.empty() ? "" : delegate_.calls.front(), c.delegate);
    }

    // Copy, cut and paste come through the responder chain (the Edit menu).
    delegate_.calls.clear();
    // This is what the delegate will claim to find on the pasteboard when the chip pastes.
    delegate_.pasteboardTags = {waiting};
    EXPECT_TRUE(view->tryToPerform(QStringLiteral("copy:"), nullptr));
    EXPECT_TRUE(view->tryToPerform(QStringLiteral("paste:"), nullptr));
    // Copy and paste are dealt with by now, so whatever the host records from here on comes from
    // cutting.
    host_->calls.clear();
    EXPECT_TRUE(view->tryToPerform(QStringLiteral("cut:"), nullptr));
    // One entry each from copy and paste and one from cut, whose first half is a copy.
    ASSERT_EQ(delegate_.calls.size(), 3u);
    EXPECT_EQ(delegate_.calls[0], "copyTag Errands");
    EXPECT_EQ(delegate_.calls[1], "insertTags Waiting, after Errands");
    EXPECT_EQ(delegate_.calls[2], "copyTag Errands");
    // The second half of cutting is the same request as Backspace makes, selecting the previous
    // chip.
    EXPECT_EQ(host_->takeCalls(), "removeTag Errands previous");
}

TEST_F(TagViewTest, TheTruncationSlugOpensItsMenuOnceSelectedAndIgnoresTagCommands)
{
    TagView* slug = TagView::makeTruncationSlug(host_.get());
    // As for a normal chip, the appearance has to be there before the size is taken from sizeHint.
    slug->setTagAppearance(appearance_);
    slug->setGeometry(QRect(QPoint(0, 0), slug->sizeHint()));
    slug->show();
    mouse(slug, QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton);
    mouse(slug, QEvent::MouseButtonRelease, QPointF(3, 3), Qt::NoButton);
    EXPECT_TRUE(slug->hasFocus());
    EXPECT_FALSE(slug->openMenu()) << "the first click selects it";
    // With the slug already selected, the press alone opens the menu; no release is sent.
    mouse(slug, QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton);
    ASSERT_TRUE(slug->openMenu());
    EXPECT_EQ(str(slug->openMenu()->actions().value(0)->text()), "Waiting") << "the field's menu of hidden tags";
    slug->openMenu()->close();

    host_->calls.clear();
    delegate_.calls.clear();
    // The slug stands for no single tag, so there is nothing for these commands to act on. It
    // still answers true to each of them, while neither the field nor the delegate hears of it.
    for (const char* command : {"cut:", "copy:", "paste:", "deleteBackward:", "deleteForward:", "moveToBeginningOfLine:"})
        EXPECT_TRUE(slug->doTagCommand(QString::fromLatin1(command))) << command;
    EXPECT_EQ(host_->takeCalls(), "");
    EXPECT_TRUE(delegate_.calls.empty());

    host_->offersTruncationMenu = false;
    // When the field offers no menu of hidden tags, the slug makes none of its own.
    EXPECT_EQ(slug->makeMenu(), nullptr);
}

TEST_F(TagViewTest, LeftAndRightMoveBetweenChipsAcrossLines)
{
    // Two lines: Errands Phone / Waiting, then the slug on the second line.
    TagView* first = chip(errands, QPoint(0, 0));
    // QRect's right() is the last pixel inside, left + width − 1, so adding 3 leaves a gap of 2: a
    // chip 50 wide at 0 ends at pixel 49 and the next starts at 52.
    TagView* second = chip(phone, QPoint(first->geometry().right() + 3, 0));
    // The second line begins below the first with the same gap of 2, so no chip of one line
    // overlaps the other in height.
    const int lineTwo = first->height() + 2;
    TagView* third = chip(waiting, QPoint(0, lineTwo));
    struct Case {
        TagView* from;
        Qt::Key key;
        TagView* to;          // none: the field is asked
        std::string hostCall; // …for this
    };
    // Left and Right follow reading order across the line break. Only at the two ends is the field
    // asked, with Left before the first chip and Right after the last, where the editor takes
    // over.
    const std::vector<Case> cases = {
        {first, Qt::Key_Right, second, ""},
        {second, Qt::Key_Left, first, ""},
        {third, Qt::Key_Left, second, ""}, // the last chip of the line above
        {second, Qt::Key_Right, third, ""}, // the first chip of the line below
        {first, Qt::Key_Left, nullptr, "cell moveLeft:"},
        {third, Qt::Key_Right, nullptr, "startTagEditing atStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->text().toStdString() + (c.key == Qt::Key_Left ? " left" : " right"));
        c.from->setFocus(Qt::TabFocusReason);
        host_->calls.clear();
        QTest::keyClick(c.from, c.key);
        if (c.to) {
            EXPECT_TRUE(c.to->hasFocus());
        } else {
            // The host only records the request, so the focus has to stay on the chip it came
            // from.
            EXPECT_TRUE(c.from->hasFocus());
            EXPECT_EQ(host_->takeCalls(), c.hostCall);
        }
    }
    // With the slug shown after the last chip, Right selects it first.
    TagView* slug = TagView::makeTruncationSlug(host_.get());
    slug->setTagAppearance(appearance_);
    slug->setGeometry(QRect(QPoint(third->geometry().right() + 3, lineTwo), slug->sizeHint()));
    slug->show();
    third->setFocus(Qt::TabFocusReason);
    QTest::keyClick(third, Qt::Key_Right);
    EXPECT_TRUE(slug->hasFocus());
}

TEST_F(TagViewTest, TheTagIconOfAnEmptyFieldFollowsItsDisplayStyle)
{
    auto* icon = new ConditionalImageView(host_.get());
    // Twice as small as the view set below, and black all over, so any other colour in the result
    // must come from tinting.
    QImage shape(8, 8, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black); // a template: only its alpha counts
    icon->setImage(shape);
    EXPECT_EQ(icon->sizeHint(), QSize(8, 8));
    icon->setGeometry(0, 0, 16, 16);
    icon->show();
    // Renders the icon alone on a transparent image and reads the middle of the 16 by 16 view, so
    // a hidden icon gives alpha 0.
    const auto centre = [icon] {
        QImage image(icon->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        icon->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(8, 8);
    };
    EXPECT_TRUE(icon->supportsConditionalDisplay());
    icon->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
    EXPECT_TRUE(sameColour(centre(), icon->palette().color(QPalette::WindowText))) << "tinted in the text colour";
    icon->setConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued);
    const int subdued = centre().alpha();
    // Subdued must lie strictly between hidden and fully opaque; the exact strength is left open.
    EXPECT_GT(subdued, 0);
    EXPECT_LT(subdued, 255);
    icon->setConditionalDisplayStyle(VLIConditionalDisplayStyleHidden);
    EXPECT_EQ(centre().alpha(), 0);
    // Once it is no template, the image keeps its own colours and the palette plays no part.
    icon->setTemplate(false);
    icon->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
    EXPECT_TRUE(sameColour(centre(), QColor(Qt::black))) << "a plain image as it is";
}

} // namespace
} // namespace velloc::test
