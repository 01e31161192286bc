// The content outline view: hover tracking driven by real pointer moves of
// the window system (row to row, title to flag button, out of the outline, a
// reload under a still pointer), the "placeAttachment:" command's validation,
// its question before attaching to several rows, a failed attachment closing
// the notes it opened, and, in a real database window, one file attached to
// the notes of the selected rows as one undo step, and files of the file
// manager dropped onto a row through real drag events.

#include "../AppTestSupport.h"
#include "../ContentControllers/ContentOutlineTestSupport.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentTableView/VLIContentOutlineView.h"
#include "App/Tr.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMAttachment.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QWindow>

namespace velloc::test {
namespace {

// Drives the content outline at two levels. The first fixture works on the outline its base class
// provides and reads hover state, command validation and note expansion directly from it; the
// second opens a seeded database in a document window, so attachments are really stored and can be
// undone. Alerts and the file chooser are replaced by static presenters that answer at once, which
// lets a test run a whole command in one call. Tests set up a selection or a pointer position,
// act, let the event loop or display catch up, and then compare view, model and undo stack.
class ContentOutlineViewTest : public ContentOutlineTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because outline_ comes from it. Expanding everything
        // afterwards gives nested actions a row, which row() and cellOf() need.
        ContentOutlineTest::SetUp();
        expandAll();
        view = dynamic_cast<VLIContentOutlineView*>(outline_);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use view
        // without checking it again.
        ASSERT_TRUE(view);
    }
    void TearDown() override
    {
        // Both presenters are static and outlive the test, while the lambdas installed by the
        // tests capture locals by reference. They are cleared before the base fixture is torn
        // down, so no later alert can call into a dead stack frame.
        VLIContentOutlineView::setFileChooserPresenter({});
        platform::Alert::setPresenter({});
        ContentOutlineTest::TearDown();
    }
    VLIActionProxyCellView* cellOf(TDOObject* object)
    {
        // The cast gives null for a row whose cell is missing or of another kind, so callers
        // assert the result before using it.
        return dynamic_cast<VLIActionProxyCellView*>(outline_->tableCellViewAtRow(row(object), false));
    }
    // A real pointer move of the window system to the middle of `widget` (or a point of it).
    void moveTo(QWidget* widget, std::optional<QPoint> point = std::nullopt)
    {
        // The point is in the widget's own coordinates; without one, the middle of the widget is
        // used.
        const QPoint local = point.value_or(widget->rect().center());
        QWidget* top = widget->window();
        // The move goes to the native window, which wants coordinates of the top-level widget,
        // hence mapTo. windowHandle() is null until the window has been created, so the widget's
        // window must be shown before this is called.
        QTest::mouseMove(top->windowHandle(), widget->mapTo(top, local));
        // Handles the resulting events now, so that a caller can check the hover state on its next
        // line.
        platform::test::runEventLoop();
    }
    bool validates()
    {
        // Only a menu item carrying the command's name is needed to ask the view what a menu would
        // ask it.
        platform::MenuItem item(QStringLiteral("Attach File…"), QStringLiteral("placeAttachment:"));
        return view->validateUserInterfaceItem(&item);
    }
    // The same object as outline_, under its concrete type; not owned here.
    VLIContentOutlineView* view = nullptr;
};

TEST_F(ContentOutlineViewTest, HoverFollowsThePointerFromRowToRowAndOntoTheFlagButton)
{
    draft->setFlagged(true); // its flag button shows
    // Lays the rows out after the flag change, so that the button is visible and has a place to
    // point at.
    display();
    VLIActionProxyCellView* draftCell = cellOf(draft);
    VLIActionProxyCellView* reviewCell = cellOf(review);
    ASSERT_TRUE(draftCell && reviewCell);
    QAbstractButton* flag = draftCell->flagAccessoryButton();
    ASSERT_TRUE(flag && flag->isVisible());
    QWidget* title = draftCell->titleTextField();
    ASSERT_TRUE(title);

    moveTo(title);
    EXPECT_EQ(view->hoveredCellView(), draftCell);
    // Only the difference from the flag button is checked over the title; which view is reported
    // there is left open.
    EXPECT_NE(view->hoveredView(), flag);
    EXPECT_TRUE(draftCell->isMouseOverRow()->value());

    // Two things are tracked separately: the row's cell and the view inside it. Moving from title
    // to button stays in one row, so only the second may change.
    moveTo(flag);
    EXPECT_EQ(view->hoveredCellView(), draftCell); // the same row
    EXPECT_EQ(view->hoveredView(), flag);
    EXPECT_TRUE(draftCell->isMouseOverRow()->value());

    moveTo(title);
    EXPECT_EQ(view->hoveredCellView(), draftCell);
    EXPECT_NE(view->hoveredView(), flag);

    moveTo(reviewCell->titleTextField());
    EXPECT_EQ(view->hoveredCellView(), reviewCell);
    EXPECT_FALSE(draftCell->isMouseOverRow()->value()); // told it was left
    EXPECT_TRUE(reviewCell->isMouseOverRow()->value());

    // Leaving the outline (the pointer moves into another window) clears both.
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    // Placed 50 pixels beyond the right edge of the outline's window, so the two do not overlap
    // and the pointer really leaves.
    elsewhere.move(window_->geometry().right() + 50, 0);
    elsewhere.show();
    // The new window must be on screen before a pointer move can be sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    moveTo(&elsewhere);
    EXPECT_EQ(view->hoveredCellView(), nullptr);
    EXPECT_EQ(view->hoveredView(), nullptr);
    EXPECT_FALSE(reviewCell->isMouseOverRow()->value());
}

TEST_F(ContentOutlineViewTest, AReloadUnderAStillPointerFindsTheRowAgain)
{
    VLIActionProxyCellView* draftCell = cellOf(draft);
    ASSERT_TRUE(draftCell);
    const QPoint global = draftCell->mapToGlobal(draftCell->rect().center());
    // Sets the system cursor too, so that the cursor's position and the move event agree on where
    // the pointer rests during the reload.
    QCursor::setPos(global);
    moveTo(draftCell);
    ASSERT_TRUE(view->hoveredCellView());
    view->reloadData();
    display();
    ASSERT_TRUE(view->hoveredCellView());
    // Compares the represented object and not the cell pointer, since a reload may give the row
    // another cell view. draftCell is not used after the reload for the same reason.
    EXPECT_EQ(view->hoveredCellView()->representedObject(), draft);
}

TEST_F(ContentOutlineViewTest, AttachingIsForSelectedActionAndProjectRowsOnly)
{
    collateByFolder(true); // the folders' group rows are rows too
    const int group = markerRow(QStringLiteral("Work"));
    // The group row must exist, or the last case would not test a mixed selection.
    ASSERT_GE(group, 0) << rows();
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool enabled;
    };
    // Row numbers are read here, after the collation, because the group rows shift the rows below
    // them. The last case shows that one unsuitable row is enough to disable the command.
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"one action", {row(draft)}, true},
        {"an action and a project", {row(draft), row(launch)}, true},
        {"an action and a group row", {row(draft), group}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty list of the first case becomes an empty index set, which means no selection.
        outline_->selectRowIndexes(platform::IndexSet(c.rows.begin(), c.rows.end()), false);
        display();
        EXPECT_EQ(validates(), c.enabled);
    }
}

TEST_F(ContentOutlineViewTest, SeveralRowsAskFirstAndAFailureClosesTheNotesItOpened)
{
    int asked = 0;
    // Captured by reference, so changing it later changes what the presenter answers in the next
    // round.
    int answer = platform::AlertSecondButtonReturn; // Cancel
    QStringList messages;
    platform::Alert::setPresenter([&](platform::Alert& alert, std::function<void(int)> respond) {
        ++asked;
        messages << alert.messageText();
        // Only the question gets the changeable answer; another alert, such as the error, is
        // dismissed with its first button.
        respond(alert.messageText().contains(QLatin1String("Attach")) ? answer : platform::AlertFirstButtonReturn);
    });
    int chosen = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.txt"));
    {
        // The inner scope closes the file, so its contents are written out before anything reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the plan");
    }
    // Answers at once with the same path and counts how often a file was asked for.
    VLIContentOutlineView::setFileChooserPresenter([&](QWidget*, std::function<void(const QString&)> respond) {
        ++chosen;
        respond(path);
    });
    select({draft, review, ship});
    ASSERT_TRUE(validates());
    // One of the three notes is open beforehand, to tell notes opened by the command from those
    // that were open already.
    controller_->setNodeNoteExpandedAnimated(node(review), true, false); // open before
    display();

    view->placeAttachment();
    display();
    EXPECT_EQ(asked, 1);
    // value(0) gives an empty string if no alert came, so a missing question fails here without an
    // out-of-range access.
    EXPECT_EQ(messages.value(0), Tr::tr("Attach one file to %n item(s)?", nullptr, 3));
    EXPECT_EQ(chosen, 0); // refused: no file asked for

    // This database has no package to keep files in: every row fails.
    answer = platform::AlertFirstButtonReturn;
    messages.clear();
    view->placeAttachment();
    display();
    EXPECT_EQ(chosen, 1);
    // The counter was not reset: 1 from the refused round, plus the question and a single error,
    // makes 3. Three failing rows therefore report one error between them.
    EXPECT_EQ(asked, 3); // the question, then the error
    EXPECT_TRUE(draft->attachments().empty());
    EXPECT_FALSE(controller_->isNodeNoteExpanded(node(draft))); // opened for it, closed again
    EXPECT_FALSE(controller_->isNodeNoteExpanded(node(ship)));
    EXPECT_TRUE(controller_->isNodeNoteExpanded(node(review))); // open before: stays open
    // The failed attempt must leave no step behind, not even an empty one.
    EXPECT_FALSE(undo.canUndo());

    // One row: no question.
    select({draft});
    asked = 0;
    view->placeAttachment();
    display();
    // This counter runs on from the earlier round, so 1 + 1 makes 2, while asked was set back to
    // 0.
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(asked, 1); // the error only
}

TEST_F(ContentOutlineViewTest, TheOutlineIsTitledContent)
{
    // The accessible name is translated; the object name is a fixed identifier.
    EXPECT_EQ(view->accessibleName(), Tr::tr("Content"));
    EXPECT_EQ(view->objectName(), QStringLiteral("ContentOutline"));
}

} // namespace
} // namespace velloc::test

namespace apptest {
namespace {

// Works on a real document, where files can be stored in the database. The helpers find rows by
// task name and replay a file drag as Qt events.
class ContentOutlineViewAttachments : public AppFixture {
protected:
    // The database's Projects outline in a shown window, with Draft and Ship.
    velloc::VLIContentOutlineView* openProjects(Document** outDocument)
    {
        // The database is written before it is opened. A step that fails returns null, so tests
        // assert the outline before they touch the document.
        if (!seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft"), QStringLiteral("Ship")}))
            return nullptr;
        Document* document = open(defaultPath());
        if (!document)
            return nullptr;
        if (document->documentWindowControllers().isEmpty())
            document->makeWindowControllers();
        DocumentWindowController* controller = document->documentWindowControllers().value(0);
        controller->setDatabase(document->editingContext(), document->dataStore());
        controller->showWindow(nullptr);
        if (!controller->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false)
            || !controller->centerContentViewController())
            return nullptr;
        // Lets work queued by the perspective switch finish before the outline is handed out.
        platform::RunLoop::runFor(0);
        *outDocument = document;
        return dynamic_cast<velloc::VLIContentOutlineView*>(controller->centerContentViewController()->outlineView());
    }
    static int rowNamed(velloc::VLIOutlineView* outline, const QString& name)
    {
        // Rows that hold no task fail the cast and are passed over. The first match wins, and -1
        // means no such row.
        for (int r = 0; r < outline->numberOfRows(); ++r)
            if (auto* task = dynamic_cast<VLMTask*>(VLIOutlineView::nodeForItem(outline->itemAtRow(r))->modelObject());
                task && task->name() == name)
                return r;
        return -1;
    }
    // The file manager's drag over `point` of the outline's viewport, then
    // the drop when the move was taken: the action performed.
    static Qt::DropAction dropFiles(velloc::VLIOutlineView* outline, const QPoint& point, const QStringList& paths)
    {
        // The events only point at the mime data, so it has to outlive them all; here it lives
        // until the function returns.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QWidget* viewport = outline->viewport();
        QDragEnterEvent enter(point, offered, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, offered, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        // The answer to the move decides. A refused drag ends with a leave event instead of a
        // drop, so the outline is not left in the middle of a drag.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(viewport, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(QPointF(point), offered, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        // Lets work the drop put off run before the result is checked.
        platform::RunLoop::runFor(0);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    static QPoint pointInRow(velloc::VLIOutlineView* outline, int row, double fraction)
    {
        // Row rectangles are in content coordinates and the events want viewport coordinates, so
        // the scroll offset is subtracted. For a row at 60 that is 30 high, a fraction of 0.1
        // gives y = 63 before the subtraction.
        const QRect rect = outline->rectOfRow(row);
        return QPoint(120, rect.top() + int(rect.height() * fraction)) - outline->visibleRect().topLeft();
    }
};

TEST_F(ContentOutlineViewAttachments, FilesDroppedOntoARowBecomeAttachmentsOfItsNoteAsOneUndoStep)
{
    Document* document = nullptr;
    velloc::VLIContentOutlineView* outline = openProjects(&document);
    ASSERT_TRUE(outline);
    const int draftRow = rowNamed(outline, QStringLiteral("Draft"));
    ASSERT_GE(draftRow, 0);
    auto* draft = dynamic_cast<VLMTask*>(VLIOutlineView::nodeForItem(outline->itemAtRow(draftRow))->modelObject());
    auto* controller = dynamic_cast<velloc::VLIOutlineViewController*>(outline->controller());
    ASSERT_TRUE(draft && controller);
    BKTreeNode* draftNode = VLIOutlineView::nodeForItem(outline->itemAtRow(draftRow));

    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.txt"));
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    for (const auto& [path, bytes] : {std::pair{plan, QByteArray("the plan")}, std::pair{photo, QByteArray("PNG")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    platform::UndoManager* undo = document->undoManager();
    // Groups still open from the setup are closed before the stack is cleared, so that the drop
    // starts from an empty stack and its step holds nothing else.
    platform::UndoManager::endAnyOpenUndoGroups();
    undo->removeAllActions();
    const int rowsBefore = outline->numberOfRows();

    // Anywhere over the row, near its top edge too, is onto the row: the
    // files go into its note, which opens; no new rows.
    EXPECT_NE(dropFiles(outline, pointInRow(outline, draftRow, 0.1), {plan, photo}), Qt::IgnoreAction);
    // Closes the drop's group; only then can undo() take it back as a finished step.
    platform::UndoManager::endAnyOpenUndoGroups();
    ASSERT_EQ(draft->attachments().size(), 2u);
    QStringList names;
    for (VLMAttachment* attachment : draft->attachments())
        names << attachment->name();
    // Sorted because the order of the attachments is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("photo.png"), QStringLiteral("plan.txt")}));
    EXPECT_TRUE(controller->isNodeNoteExpanded(draftNode));
    // The open note shows both at once.
    auto* noteView = qobject_cast<QTextEdit*>(outline->noteTextViewForItem(draftNode));
    ASSERT_TRUE(noteView);
    // Each attachment stands in the text as one object replacement character, so two files give a
    // count of 2.
    EXPECT_EQ(noteView->toPlainText().count(QChar::ObjectReplacementCharacter), 2);
    EXPECT_EQ(outline->numberOfRows(), rowsBefore);
    EXPECT_EQ(undo->undoActionName(), velloc::Tr::tr("Attach Files"));
    // A single undo has to remove both attachments and the note text that came with them.
    undo->undo();
    document->editingContext()->processPendingChanges();
    EXPECT_TRUE(draft->attachments().empty());
    EXPECT_TRUE(draft->note().isEmpty());

    // A folder is not a file to attach: the error shows, nothing changes and
    // the note opened for it closes again.
    controller->setNodeNoteExpandedAnimated(draftNode, false, false);
    platform::RunLoop::runFor(0);
    QStringList shown;
    platform::Alert::setPresenter([&shown](platform::Alert& alert, std::function<void(int)> respond) {
        shown << alert.messageText();
        respond(platform::AlertFirstButtonReturn);
    });
    // Emptied again so that canUndo() below speaks for the folder drop alone.
    undo->removeAllActions();
    // The row is looked up again, since its number may have changed since the first drop.
    dropFiles(outline, pointInRow(outline, rowNamed(outline, QStringLiteral("Draft")), 0.5), {dir.path()});
    // Cleared right away because the lambda refers to the local list, and this fixture does not
    // clear it on its own.
    platform::Alert::setPresenter({});
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(draft->attachments().empty());
    EXPECT_FALSE(controller->isNodeNoteExpanded(draftNode));
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ContentOutlineViewAttachments, OneFileGoesToTheNotesOfTheSelectedRowsAsOneUndoStep)
{
    Document* document = nullptr;
    velloc::VLIContentOutlineView* outline = openProjects(&document);
    ASSERT_TRUE(outline);

    std::vector<VLMTask*> tasks;
    // Runs parallel to tasks, both in row order, so tasks[0] is the upper of the two rows.
    std::vector<int> rows;
    for (int r = 0; r < outline->numberOfRows(); ++r) {
        auto* task = dynamic_cast<VLMTask*>(VLIOutlineView::nodeForItem(outline->itemAtRow(r))->modelObject());
        if (task && (task->name() == QLatin1String("Draft") || task->name() == QLatin1String("Ship"))) {
            tasks.push_back(task);
            rows.push_back(r);
        }
    }
    ASSERT_EQ(tasks.size(), 2u);
    // Only one task gets a note, so the attachment is tested both after existing text and in an
    // empty note.
    tasks[0]->setNote(QStringLiteral("Read first"));
    platform::RunLoop::runFor(0);
    outline->selectRowIndexes({rows[0], rows[1]}, false);
    platform::RunLoop::runFor(0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the plan");
    }
    platform::UndoManager* undo = document->undoManager();
    platform::UndoManager::endAnyOpenUndoGroups();
    const int stepsBefore = undo->canUndo() ? 1 : 0;
    (void)stepsBefore;
    // Also forgets the note set above, so the undo below goes back to "Read first" and not past
    // it.
    undo->removeAllActions();

    platform::Error error;
    ASSERT_TRUE(outline->attachFileToSelectedRows(path, &error)) << error.localizedDescription().toStdString();
    platform::UndoManager::endAnyOpenUndoGroups();
    for (VLMTask* task : tasks) {
        ASSERT_EQ(task->attachments().size(), 1u) << task->name().toStdString();
        EXPECT_EQ(task->attachments().front()->name(), QStringLiteral("plan.txt"));
        EXPECT_EQ(task->attachments().front()->contents().value_or(QByteArray()), QByteArray("the plan"));
        const VLMNamedObjectNoteTextStorage note = task->noteTextStorageForBaseStyle(nullptr);
        // Guards the back() call on the next line, which needs at least one run.
        ASSERT_FALSE(note.runs().empty());
        EXPECT_FALSE(note.runs().back().attachment.isNull());
    }
    // Text that was there stays in front, and a line break separates it from the attachment.
    EXPECT_TRUE(tasks[0]->noteTextStorageForBaseStyle(nullptr).string().startsWith(QStringLiteral("Read first\n")));
    EXPECT_EQ(undo->undoActionName(), velloc::Tr::tr("Attach File"));
    undo->undo();
    document->editingContext()->processPendingChanges();
    for (VLMTask* task : tasks)
        EXPECT_TRUE(task->attachments().empty()) << task->name().toStdString();
    EXPECT_EQ(tasks[0]->note(), QStringLiteral("Read first"));
    EXPECT_TRUE(tasks[1]->note().isEmpty());
}

} // namespace
} // namespace apptest
