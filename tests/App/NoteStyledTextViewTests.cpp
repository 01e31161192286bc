// The note editor: a note's text storage goes into the view and comes back
// unchanged (also through the model's stored note), programmatic contents are
// never reported as edits while typing is, keys become the commands a row's
// note answers, Ctrl-click opens a link, and the caret's exit at the first
// and last lines.

#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "PlatformUI/Pasteboard.h"
#include "../VellocModel/ModelTestSupport.h"

#include "App/VLINoteStyledTextView.h"

#include <QMimeData>
#include <QDropEvent>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace velloc::test {
namespace {

using Storage = VLMNamedObjectNoteTextStorage;

// Puts a storage on one line for a failure message: the quoted text, then a bracket for each run
// with its start and length. Unset optionals print as -1, so that "not set" and "set to false" can
// be told apart. A run of four characters at position 5 that is bold, with italic unset, begins
// [5+4 b1 i-1.
std::string describe(const Storage& storage)
{
    QString text = QStringLiteral("\"%1\"").arg(storage.string());
    for (const Storage::Run& run : storage.runs()) {
        const VLMNoteTextAttributes& a = run.attributes;
        // Each arg call fills the lowest-numbered placeholders still open, one for each string it
        // is given, so the calls must keep the order of the numbers: 9 to 11 take the two colours
        // and the link, 13 and 14 the two strings of the attachment.
        text += QStringLiteral(" [%1+%2 b%3 i%4 u%5 s%6 %7 %8 %9 %10 %11 al%12 att%13%14]")
                    .arg(run.location)
                    .arg(run.length)
                    .arg(a.bold ? int(*a.bold) : -1)
                    .arg(a.italic ? int(*a.italic) : -1)
                    .arg(int(a.underline))
                    .arg(int(a.strikethrough))
                    .arg(a.fontFamily)
                    .arg(a.fontSize)
                    .arg(a.foregroundColor, a.backgroundColor, a.linkURL)
                    .arg(a.alignment ? int(*a.alignment) : -1)
                    .arg(run.attachment.archiveIdentifier, run.attachment.externalURL);
    }
    return text.toStdString();
}

// Hands a default-constructed set of attributes to the lambda, so that a case states just what it
// is about and the rest stays as a new object has it.
VLMNoteTextAttributes attrs(std::function<void(VLMNoteTextAttributes&)> set)
{
    VLMNoteTextAttributes a;
    set(a);
    return a;
}

// The name is more than a label for failures: the model test skips a case by a word in it. The
// storage comes from a function, so that every use builds its own and no test can change what the
// next one gets.
struct RoundTripCase {
    const char* name;
    std::function<Storage()> make;
};

// Shared by the view test and the model test, so a case added here runs through both, unless its
// name contains "file", which the model test leaves out.
std::vector<RoundTripCase> roundTripCases()
{
    return {
        {"plain", [] { Storage s; s.appendText(QStringLiteral("Buy milk")); return s; }},
        {"bold and italic runs",
         [] {
             Storage s;
             s.appendText(QStringLiteral("Call "));
             s.appendText(QStringLiteral("Anna"), attrs([](auto& a) { a.bold = true; }));
             s.appendText(QStringLiteral(" before "));
             s.appendText(QStringLiteral("noon"), attrs([](auto& a) { a.italic = true; }));
             // Both flags on one run, right after an italic one: the italic run has to end where
             // bold joins in, and neither flag may swallow the other.
             s.appendText(QStringLiteral("!"), attrs([](auto& a) { a.bold = true; a.italic = true; }));
             return s;
         }},
        {"links",
         [] {
             Storage s;
             s.appendText(QStringLiteral("See "));
             s.appendText(QStringLiteral("the plan"), attrs([](auto& a) { a.linkURL = QStringLiteral("https://example.org/plan?x=1"); }));
             s.appendText(QStringLiteral(" and "));
             // A link that is also bold: the view draws links with a look of their own, and that
             // must not be confused with the bold the note really has.
             s.appendText(QStringLiteral("mail"), attrs([](auto& a) { a.linkURL = QStringLiteral("mailto:anna@example.org"); a.bold = true; }));
             return s;
         }},
        {"paragraphs, an empty one and a last one",
         [] {
             Storage s;
             // Two breaks in a row make the empty paragraph, which has no characters of its own to
             // carry attributes.
             s.appendText(QStringLiteral("First line\n\nThird "));
             // The bold run covers its paragraph break too: "bold\n" is five characters, so the
             // break between two blocks needs its attributes kept as well as the visible text.
             s.appendText(QStringLiteral("bold\n"), attrs([](auto& a) { a.bold = true; }));
             s.appendText(QStringLiteral("last"));
             return s;
         }},
        {"a trailing paragraph break", [] { Storage s; s.appendText(QStringLiteral("one\n")); return s; }},
        {"underline, strike-through, fonts and colours",
         [] {
             Storage s;
             s.appendText(QStringLiteral("u"), attrs([](auto& a) { a.underline = true; }));
             s.appendText(QStringLiteral("s"), attrs([](auto& a) { a.strikethrough = true; }));
             s.appendText(QStringLiteral("big"), attrs([](auto& a) { a.fontSize = 20; a.fontFamily = QStringLiteral("Serif"); }));
             s.appendText(QStringLiteral("red"), attrs([](auto& a) { a.foregroundColor = QStringLiteral("#cc0000"); }));
             // A colour of eight digits next to the six-digit one above, so that both forms pass
             // through the view.
             s.appendText(QStringLiteral("marked"), attrs([](auto& a) { a.backgroundColor = QStringLiteral("#ffff0080"); }));
             return s;
         }},
        {"aligned paragraphs",
         [] {
             Storage s;
             // Alignment belongs to a whole paragraph in a text document, so the run includes the
             // break that ends the paragraph.
             s.appendText(QStringLiteral("centred\n"), attrs([](auto& a) { a.alignment = VLMNoteTextAlignment::Center; }));
             // No alignment is set here, although the paragraph stands between two aligned ones:
             // it must come back unset, neither taking over a neighbour's alignment nor gaining an
             // explicit one.
             s.appendText(QStringLiteral("natural\n"));
             s.appendText(QStringLiteral("right"), attrs([](auto& a) { a.alignment = VLMNoteTextAlignment::Right; }));
             return s;
         }},
        {"a linked file",
         [] {
             Storage s;
             s.appendText(QStringLiteral("File: "));
             s.appendAttachment(VLMNoteAttachment{QString(), QStringLiteral("file:///tmp/report.pdf")});
             // A second attachment directly after the first, with no text between them: they have
             // to come back as two, each with its own URL.
             s.appendAttachment(VLMNoteAttachment{QString(), QStringLiteral("file:///tmp/other.txt")});
             s.appendText(QStringLiteral(" end"));
             return s;
         }},
    };
}

// Each case goes through a new view, so nothing left from an earlier note, such as a current
// character format, can hide or cause a difference.
TEST(NoteStyledTextView, StoragesComeBackUnchangedFromTheView)
{
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        const Storage original = c.make();
        VLINoteStyledTextView view;
        view.setNoteTextStorage(original);
        // Equal lengths mean that a position in the view is the same position in the storage, with
        // paragraph breaks and attachments counted alike: "one\n" is four characters on both
        // sides.
        EXPECT_EQ(view.toPlainText().size(), original.string().size());
        const Storage back = view.noteTextStorage();
        EXPECT_TRUE(back.hasSameContents(original)) << describe(back) << "\n  vs " << describe(original);
    }
}

// The first task stores a case, the view shows what that task gives back, and the second task
// stores what the view returns. Comparing the two tasks, and not the second with the case itself,
// means that whatever form the model gives a note when storing it applies to both sides; a
// difference then comes from the trip through the view.
TEST(NoteStyledTextView, NotesComeBackUnchangedThroughTheModel)
{
    modeltest::Fixture model;
    // Changes to the model are made inside an undo group here: one for creating the two tasks,
    // closed before the loop opens one for each case.
    model.undo.beginUndoGrouping();
    VLMTask* first = VLMTask::createInboxInEditingContext(&model.context, true);
    VLMTask* second = VLMTask::createInboxInEditingContext(&model.context, true);
    model.undo.endUndoGrouping();
    for (const RoundTripCase& c : roundTripCases()) {
        // The choice goes by the case's name: "a linked file" is the one that contains the word.
        // Renaming it, or using the word in another name, changes what is tested here.
        if (QString::fromLatin1(c.name).contains(QLatin1String("file")))
            continue; // linked files are the bookmark cache's, not the view's
        SCOPED_TRACE(c.name);
        platform::Error error;
        model.undo.beginUndoGrouping();
        ASSERT_TRUE(first->setNoteTextStorage(c.make(), &error)) << error.localizedDescription().toStdString();
        VLINoteStyledTextView view;
        // The view is given the note as the first task returns it, not the storage the case made,
        // so the stored form is what gets displayed.
        view.setNoteTextStorage(first->noteTextStorageForBaseStyle(nullptr));
        ASSERT_TRUE(second->setNoteTextStorage(view.noteTextStorage(), &error)) << error.localizedDescription().toStdString();
        model.undo.endUndoGrouping();
        // The XML covers the styled note and note() its plain text, so a lost attribute fails the
        // first check even when the words are right.
        EXPECT_EQ(second->noteXMLElement(), first->noteXMLElement());
        EXPECT_EQ(second->note(), first->note());
    }
}

// A note's base style goes into the document's default font. Were it written into the character
// formats instead, the runs would come back with a font, a size and bold that the note never set.
TEST(NoteStyledTextView, TheBaseStyleIsTheDocumentsNotTheRuns)
{
    VLMNoteStyle base;
    base.fontFamily = QStringLiteral("Serif");
    base.fontSize = 17;
    base.bold = true;
    Storage storage(base);
    storage.appendText(QStringLiteral("plain "));
    // Bold set to false is not the same as bold left unset: over this bold base "plain " shows
    // bold and this run does not. Both have to survive, so the view may not drop a false as if it
    // were nothing.
    storage.appendText(QStringLiteral("not bold"), attrs([](auto& a) { a.bold = false; }));
    VLINoteStyledTextView view;
    view.setNoteTextStorage(storage);
    EXPECT_EQ(view.document()->defaultFont().pointSizeF(), 17);
    EXPECT_TRUE(view.document()->defaultFont().bold());
    const Storage back = view.noteTextStorage();
    // The storage that comes back must carry the base style as well, since its runs mean something
    // only in relation to it.
    EXPECT_TRUE(back.isForBaseStyle(base));
    EXPECT_TRUE(back.hasSameContents(storage)) << describe(back);
}

// Begin, end and commands share one log, so a test can check their order as well as their number;
// changes are counted apart because there is one for each key typed. By default editing is allowed
// and commands are declined, which leaves the keys to the view.
struct RecordingNoteDelegate : VLINoteStyledTextViewDelegate {
    bool noteTextViewShouldBeginEditing(VLINoteStyledTextView*) override { return allowEditing; }
    void noteTextViewDidBeginEditing(VLINoteStyledTextView*) override { log << QStringLiteral("begin"); }
    void noteTextViewDidChange(VLINoteStyledTextView*) override { ++changes; }
    void noteTextViewDidEndEditing(VLINoteStyledTextView*) override { log << QStringLiteral("end"); }
    bool noteTextViewDoCommandBySelector(VLINoteStyledTextView*, const QString& command) override
    {
        // Logged before answering, so a command shows up whether or not it is taken.
        log << command;
        return takeCommands;
    }
    bool allowEditing = true;
    bool takeCommands = false;
    int changes = 0;
    QStringList log;
};

// The view and a second focusable widget are children of the window, which deletes them, so the
// plain pointers here own nothing.
class NoteViewInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        view = new VLINoteStyledTextView(&window);
        view->setGeometry(0, 0, 300, 120);
        other = new QWidget(&window);
        // A plain QWidget takes no focus by default. With this policy the focus has somewhere to
        // go when a test needs the view to lose it.
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(0, 150, 300, 20);
        view->setNoteDelegate(&delegate);
        window.show();
        window.activateWindow();
        // Focus and key events need a window that is on screen and active, so the set-up waits for
        // the first and then asks for the second before any test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    VLINoteStyledTextView* view = nullptr;
    QWidget* other = nullptr;
    RecordingNoteDelegate delegate;
};

// Having the focus does not begin editing; the first typed key does. The view is focused before
// the contents are set, so a wrong report from either step would show in the delegate.
TEST_F(NoteViewInWindow, ContentsSetInCodeAreNoEditsTypingIs)
{
    Storage storage;
    storage.appendText(QStringLiteral("www.example.org is the site"));
    view->setFocus();
    view->setNoteTextStorage(storage);
    // Changes the formats of the text already in the view, which the document counts as a change,
    // yet the delegate must hear nothing of it.
    view->detectLinks();
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_TRUE(delegate.log.isEmpty());
    // Detected links are links of the note.
    EXPECT_EQ(view->noteTextStorage().attributesAtIndex(0).linkURL, QStringLiteral("http://www.example.org"));
    // The address takes up indexes 0 to 14, so 20 lies in "the" and must be free of the link.
    EXPECT_TRUE(view->noteTextStorage().attributesAtIndex(20).linkURL.isEmpty());

    QTest::keyClicks(view, QStringLiteral("ab"));
    // Two keys give one "begin" and two changes: the delegate is asked to begin once for a
    // session, not once for every key.
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("begin")});
    EXPECT_EQ(delegate.changes, 2);
    other->setFocus();
    EXPECT_EQ(delegate.log, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}

// Nothing has been typed, so no editing session is open when the drag arrives.
TEST_F(NoteViewInWindow, RowsDraggedOverANoteNotBeingEditedAreNotTakenAsText)
{
    Storage storage;
    storage.appendText(QStringLiteral("Call first"));
    view->setNoteTextStorage(storage);
    // What an outline's drag of rows carries: our items, and plain text.
    platform::PasteboardItem item;
    // The rows carry plain text too, which a text view would gladly take. The refusal therefore
    // has to come from the row type on the next line, not from a lack of usable data.
    item.setString(QStringLiteral("- Buy milk"));
    item.setData(QByteArray("[]"), DraggedTasksPboardType);
    std::unique_ptr<QMimeData> rows(platform::mimeDataForPasteboardItems({item}));
    // Plays a drag as the window system would: enter, move, then drop, sent to the viewport
    // because a scroll area receives its mouse and drag events there. If the move is refused, no
    // drop follows and the answer is false.
    auto dropAt = [&](QMimeData* data) {
        const QPoint point = view->viewport()->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    };
    EXPECT_FALSE(dropAt(rows.get()));
    EXPECT_EQ(view->noteTextStorage().string(), QStringLiteral("Call first"));
    // Text of another program still drops into the note.
    QMimeData text;
    text.setText(QStringLiteral(" now"));
    EXPECT_TRUE(dropAt(&text));
    // The text lands wherever the viewport's centre falls in the note, so its presence is checked
    // and not its place.
    EXPECT_TRUE(view->noteTextStorage().string().contains(QStringLiteral("now")));
}

// The delegate is asked again at the next key after a refusal: the same view, still focused, takes
// "x" as soon as editing is allowed.
TEST_F(NoteViewInWindow, ARefusedBeginChangesNothing)
{
    Storage storage;
    storage.appendText(QStringLiteral("keep"));
    view->setNoteTextStorage(storage);
    view->setFocus();
    delegate.allowEditing = false;
    QTest::keyClicks(view, QStringLiteral("xyz"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("keep"));
    EXPECT_EQ(delegate.changes, 0);
    delegate.allowEditing = true;
    QTest::keyClicks(view, QStringLiteral("x"));
    // Four characters of "keep" and one typed; where the caret stood does not matter here.
    EXPECT_EQ(view->toPlainText().size(), 5);
}

// First the delegate takes every command, so the keys must leave the text alone; then it declines
// them, and the view does its own editing.
TEST_F(NoteViewInWindow, KeysBecomeCommandsTheDelegateMayTake)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
    };
    // Shift-Tab is listed as Key_Backtab with Shift because that is how Qt reports it.
    const Case cases[] = {
        {Qt::Key_Return, {}, "insertLineBreak:"},
        {Qt::Key_Return, Qt::ControlModifier, "noop:"},
        {Qt::Key_Return, Qt::ShiftModifier, "insertNewlineIgnoringFieldEditor:"},
        {Qt::Key_Escape, {}, "cancelOperation:"},
        {Qt::Key_Tab, {}, "insertTab:"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "insertBacktab:"},
        {Qt::Key_Up, {}, "moveUp:"},
        {Qt::Key_Down, {}, "moveDown:"},
    };
    view->setFocus();
    delegate.takeCommands = true;
    for (const Case& c : cases) {
        // Cleared for each key, so that the comparison below also catches a key that sends two
        // commands, or a "begin" for a command that edits nothing.
        delegate.log.clear();
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(delegate.log, QStringList{QString::fromLatin1(c.command)}) << c.command;
    }
    EXPECT_TRUE(view->toPlainText().isEmpty()); // every key was taken

    // Not taken: Return and Shift-Return make paragraphs, Escape does nothing.
    delegate.takeCommands = false;
    QTest::keyClicks(view, QStringLiteral("a"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("b"));
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Escape);
    // Traced: "a", Return, "b", Shift-Return give "a\nb\n", and Escape adds nothing. Both kinds of
    // Return store the same break.
    EXPECT_EQ(view->noteTextStorage().string(), QStringLiteral("a\nb\n"));
}

TEST_F(NoteViewInWindow, CtrlClickOpensALink)
{
    Storage storage;
    storage.appendText(QStringLiteral("go"), attrs([](auto& a) { a.linkURL = QStringLiteral("https://example.org/"); }));
    storage.appendText(QStringLiteral(" elsewhere"));
    view->setNoteTextStorage(storage);
    QList<QUrl> opened;
    // The opener stands in for the desktop's, so the test collects the URL and starts no browser.
    view->setLinkOpener([&](const QUrl& url) { opened << url; });
    // With the caret at the start of the text after the contents are set, a point three pixels to
    // its right lies on the first letter of the link.
    const QPoint onLink = view->cursorRect(view->textCursor()).center() + QPoint(3, 0);
    // A plain click has to keep its ordinary meaning of placing the caret, even on a link.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.org/")));
    // The look of a link is drawn, never stored.
    EXPECT_TRUE(view->noteTextStorage().hasSameContents(storage));
}

// Positions in this text: "top" starts at 0, "middle" at 4 and "bottom" at 11. So 1 is on the
// first line, 6 on the second, and the end, 17, on the last.
TEST_F(NoteViewInWindow, TheCaretLeavesAtTheFirstAndLastLines)
{
    Storage storage;
    storage.appendText(QStringLiteral("top\nmiddle\nbottom"));
    view->setNoteTextStorage(storage);
    QTextCursor cursor(view->document());
    cursor.setPosition(1);
    view->setTextCursor(cursor);
    QPointF exit;
    EXPECT_TRUE(view->willExitWithSelector(QStringLiteral("moveUp:"), &exit));
    // The exit point may be left out when just the answer matters.
    EXPECT_FALSE(view->willExitWithSelector(QStringLiteral("moveDown:")));
    cursor.setPosition(6);
    view->setTextCursor(cursor);
    EXPECT_FALSE(view->willExitWithSelector(QStringLiteral("moveUp:")));
    EXPECT_FALSE(view->willExitWithSelector(QStringLiteral("moveDown:")));
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    EXPECT_TRUE(view->willExitWithSelector(QStringLiteral("moveDown:"), &exit));
    // The exit point tells where the caret was when it left. Leaving from the third line, it must
    // lie below the first line's caret.
    EXPECT_GT(exit.y(), view->cursorRect(QTextCursor(view->document())).bottom());
    view->setNoteTextStorage(Storage());
    // An empty note is a single line, the last as well as the first, so the caret can leave it
    // downwards.
    EXPECT_TRUE(view->willExitWithSelector(QStringLiteral("moveDown:")));
}

TEST_F(NoteViewInWindow, TheContentHeightFollowsTheTextAndTheWidth)
{
    const double empty = view->heightOfContentForWidth(300);
    // Even without text the height includes the inset above and the one below, so an empty note
    // never measures as zero.
    EXPECT_GE(empty, 2 * VLINoteStyledTextView::TextContainerInsetHeight);
    Storage storage;
    // Six words of 40 letters, each followed by a space: 246 characters, wide enough that going
    // from 2000 to 150 must add many lines.
    storage.appendText(QString(40, QLatin1Char('w')).append(QLatin1Char(' ')).repeated(6));
    view->setNoteTextStorage(storage);
    const double wide = view->heightOfContentForWidth(2000);
    const double narrow = view->heightOfContentForWidth(150);
    EXPECT_GT(wide, empty);
    EXPECT_GT(narrow, wide * 2);
}

// The note as a row shows it: a paragraph long enough to wrap, a bold run,
// a link (drawn with its own look), an empty paragraph and a linked file
// (drawn taller than a plain line).
Storage wrappingNote()
{
    Storage s;
    s.appendText(QStringLiteral("Ask the printer whether the second run can use the heavier paper and what that does "));
    s.appendText(QStringLiteral("to the price"), attrs([](auto& a) { a.bold = true; }));
    s.appendText(QStringLiteral(", and whether they deliver to the "));
    s.appendText(QStringLiteral("office"), attrs([](auto& a) { a.linkURL = QStringLiteral("https://example.org/office"); }));
    s.appendText(QStringLiteral(".\n\nProofs: "));
    s.appendAttachment(VLMNoteAttachment{QString(), QStringLiteral("file:///tmp/proofs.pdf")});
    s.appendText(QStringLiteral(" before Thursday"));
    return s;
}

// The view's own layout answers at its own width: it must agree with a whole
// note laid out afresh (a view that was never shown measures a copy) at every
// width, wrapping points included.
TEST_F(NoteViewInWindow, TheHeightAtTheViewsOwnWidthIsThatOfTheWholeNoteLaidOutAfresh)
{
    view->setNoteTextStorage(wrappingNote());
    VLINoteStyledTextView fresh;
    fresh.setNoteTextStorage(wrappingNote());
    // Steps of 7 give 52 widths, from 60 to 417, so the words move across the line ends and
    // differences of a pixel in the wrapping width have many chances to show.
    for (int width = 60; width <= 420; width += 7) {
        SCOPED_TRACE(width);
        view->resize(width, 120);
        // This check and the one on the fresh view keep the comparison honest: if both heights
        // came from a copy, or both from a view's own layout, they could agree while the other way
        // of measuring was wrong.
        ASSERT_EQ(view->document()->textWidth(), view->viewport()->width()); // its own layout answers
        const double own = view->heightOfContentForWidth();
        ASSERT_NE(fresh.document()->textWidth(), view->viewport()->width()); // a copy is laid out
        EXPECT_EQ(own, fresh.heightOfContentForWidth(view->viewport()->width()));
        // Passing the view's own width must give the same answer as leaving the width out.
        EXPECT_EQ(view->heightOfContentForWidth(view->viewport()->width()), own);
    }
}

// Each key asks the layouts above (the row's note host) again only when it
// changes the note's height: typing within a line posts them nothing, a
// line added or taken away does, and the height they then read is the new one.
TEST_F(NoteViewInWindow, OnlyKeysThatChangeTheHeightAskTheLayoutsAboveForIt)
{
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds one for a layout request and nothing for other events; returning false lets the
            // event go on to the host, whose layout still has to act on it.
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    auto* host = new QWidget(&window);
    host->setGeometry(0, 0, 300, 140);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(host);
    layout->addWidget(view);
    host->show();
    Storage storage;
    storage.appendText(QStringLiteral("One line"));
    view->setNoteTextStorage(storage);
    // Delivers the requests left from building the host and setting the text before the filter
    // goes in, so counting starts from a settled layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int lineHeight = view->sizeHint().height();
    host->installEventFilter(&requests);
    view->setFocus();
    view->moveCursor(QTextCursor::End);

    QTest::keyClicks(view, QStringLiteral(" and more"));
    // Layout requests are posted, not sent. Delivering them here by hand makes the count complete
    // without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(view->sizeHint().height(), lineHeight);

    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(requests.count, 1);
    EXPECT_GT(view->sizeHint().height(), lineHeight);
    QTest::keyClicks(view, QStringLiteral("second"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(requests.count, 1);

    // Six of these shorten the second line, and the last joins it to the first. One request in all
    // is therefore expected, which takes the count from 1 to 2.
    for (int i = 0; i < 7; ++i) // "second" and the line break
        QTest::keyClick(view, Qt::Key_Backspace);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(requests.count, 2);
    EXPECT_EQ(view->sizeHint().height(), lineHeight);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("One line and more"));

    // Contents set in code always ask (the layouts measure them afresh).
    view->setNoteTextStorage(storage);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The count rises although "One line" is just as tall as the line it replaces: unlike typing,
    // setting contents does not depend on a change of height.
    EXPECT_EQ(requests.count, 3);
}

} // namespace
} // namespace velloc::test
