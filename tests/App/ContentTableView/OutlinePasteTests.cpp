// Copy, Cut and Paste of an outline's rows through the real clipboard: rows
// come back with their children and fields, in this database and in
// another one, plain text of another program becomes actions, each paste is
// one undo step, and data the outline cannot take is refused with the
// reason shown and nothing changed.

#include "OutlinePasteboardTestSupport.h"

#include "BKDataTypes/BKPasteboard.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <QMenuBar>

namespace velloc::test {
namespace {

// The clipboard belongs to the whole process and outlives each test, so it is emptied on both
// sides of a test; otherwise one test's rows could enable Paste in the next.
class OutlinePasteTest : public ::testing::Test, public treetest::Database {
protected:
    void SetUp() override
    {
        // Done before the pane exists, so the reader is in place for every paste a test makes.
        installPlatformPasteboardReader();
        QGuiApplication::clipboard()->clear();
        pane = std::make_unique<PasteboardPane>(*this);
        undo.removeAllActions();
    }
    void TearDown() override
    {
        pane.reset();
        QGuiApplication::clipboard()->clear();
        platform::RunLoop::runFor(0);
    }
    // Puts data on the clipboard as another program would.
    static void setClipboard(const QString& mimeType, const QByteArray& data)
    {
        // The clipboard takes ownership of the mime data, so it is allocated here and never
        // deleted here.
        auto* mime = new QMimeData;
        mime->setData(mimeType, data);
        QGuiApplication::clipboard()->setMimeData(mime);
        // Lets the clipboard's change be delivered before the test asks whether Paste is enabled.
        platform::test::runEventLoop();
    }
    // Looks at direct children only and returns the first match in order, or null when there is
    // none, so callers assert the result before using it. With two children of one name it finds
    // the upper one.
    VLMTask* childNamed(VLMTask* parent, const QString& name, VLMTask* except = nullptr) const
    {
        for (VLMTask* child : parent->children())
            if (child->name() == name && child != except)
                return child;
        return nullptr;
    }

    std::unique_ptr<PasteboardPane> pane;
};

// Ship is a good subject because it has two levels below it: Build and Announce, and Email inside
// Announce. Structure and fields are checked at both.
TEST_F(OutlinePasteTest, CopyThenPasteBringsTheRowsBackWithEverythingTheyHoldAsOneUndoStep)
{
    pane->select({ship});
    ASSERT_TRUE(pane->enabled("copy:"));
    ASSERT_TRUE(pane->command("copy:"));
    // Other programs read the rows as text.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QLatin1String("Ship"))) << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QLatin1String("Email")));

    // The selection says where the paste goes, so it moves to a row of another project; the result
    // must then appear in Home and not beside the original.
    pane->select({paint});
    ASSERT_TRUE(pane->enabled("paste:"));
    ASSERT_TRUE(pane->command("paste:"));

    // Below the selected row, a new object with the copied structure and fields.
    ASSERT_EQ(childNames(home->task()).mid(0, 2), (QStringList{QStringLiteral("Paint"), QStringLiteral("Ship")}));
    VLMTask* copy = childNamed(home->task(), QStringLiteral("Ship"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, ship);
    // A new object with the old identifier would still be mistaken for the original, so both are
    // compared.
    EXPECT_NE(copy->persistentIdentifier(), ship->persistentIdentifier());
    EXPECT_EQ(childNames(copy), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")}));
    VLMTask* copiedBuild = childNamed(copy, QStringLiteral("Build"));
    VLMTask* copiedAnnounce = childNamed(copy, QStringLiteral("Announce"));
    ASSERT_TRUE(copiedBuild && copiedAnnounce);
    // One field of a different kind on each row: a flag on Build, the sequential setting on
    // Announce and a due date on Email, the deepest of them.
    EXPECT_TRUE(copiedBuild->isFlagged());
    EXPECT_TRUE(copiedAnnounce->isSequential());
    VLMTask* copiedEmail = childNamed(copiedAnnounce, QStringLiteral("Email"));
    ASSERT_TRUE(copiedEmail);
    EXPECT_EQ(copiedEmail->dateDue(), email->dateDue());
    EXPECT_EQ(childNames(ship), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")})) << "the original stays";

    // The pasted row is selected and shown.
    const std::vector<platform::KeyValueObservable*> selected = pane->tree->selectedObjects();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), copy);
    // A negative row would mean that the pasted object is selected in the tree but has no row in
    // the outline.
    EXPECT_GE(pane->row(copy), 0);

    // One step: undo takes the whole paste away.
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    settle();
    pane->display();
    // The whole list is compared, not just its start as above, so any row left over from the paste
    // would show.
    EXPECT_EQ(childNames(home->task()),
              (QStringList{QStringLiteral("Paint"), QStringLiteral("Taxes"), QStringLiteral("Groceries"),
                           QStringLiteral("Old chore"), QStringLiteral("Abandoned"), QStringLiteral("Call plumber")}));
}

TEST_F(OutlinePasteTest, RowsPasteIntoAnotherDatabaseWithTheirTagsFoundByName)
{
    treetest::Database other;
    // The pane follows its database, so it is destroyed first when the test ends.
    PasteboardPane target(other);
    // Counted before the paste, because a tag made by mistake would otherwise go unnoticed: the
    // pasted row could carry a new tag with the right name.
    const size_t otherTags = other.context.registeredObjects(VLMContextEntityName).size();

    pane->select({draft, ship});
    ASSERT_TRUE(pane->command("copy:"));
    target.select({other.paint});
    ASSERT_TRUE(target.command("paste:"));

    EXPECT_EQ(childNames(other.home->task()).mid(0, 3),
              (QStringList{QStringLiteral("Paint"), QStringLiteral("Draft"), QStringLiteral("Ship")}));
    VLMTask* pastedDraft = childNamed(other.home->task(), QStringLiteral("Draft"));
    VLMTask* pastedShip = childNamed(other.home->task(), QStringLiteral("Ship"));
    ASSERT_TRUE(pastedDraft && pastedShip);
    // The pasted object has to live in the target's context; one still tied to the source would
    // join two databases.
    EXPECT_EQ(pastedDraft->editingContext(), &other.context);
    // Errands : Phone of the other database, not a new tag.
    const std::vector<VLMContext*> tags = pastedDraft->orderedTags();
    ASSERT_EQ(tags.size(), 1u);
    // Compared by address, so an equal name is not enough: it must be the tag object that the
    // other database already had.
    EXPECT_EQ(tags.front(), other.phone);
    EXPECT_EQ(other.context.registeredObjects(VLMContextEntityName).size(), otherTags);
    EXPECT_EQ(childNames(pastedShip), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")}));
    EXPECT_EQ(other.undo.undoCount(), 1);
    EXPECT_EQ(undo.undoCount(), 0) << "the source database is not touched";
}

TEST_F(OutlinePasteTest, PlainTextLinesOfAnotherProgramBecomeActionsIndentationMakingChildren)
{
    // The tab makes Buy flowers a child of Call mom, and Write card without a tab returns to the
    // top level. Three lines thus give two siblings and one child.
    QGuiApplication::clipboard()->setText(QStringLiteral("Call mom\n\tBuy flowers\nWrite card\n"));
    platform::test::runEventLoop();
    pane->select({paint});
    ASSERT_TRUE(pane->enabled("paste:"));
    ASSERT_TRUE(pane->command("paste:"));

    EXPECT_EQ(childNames(home->task()).mid(0, 3),
              (QStringList{QStringLiteral("Paint"), QStringLiteral("Call mom"), QStringLiteral("Write card")}));
    VLMTask* call = childNamed(home->task(), QStringLiteral("Call mom"));
    ASSERT_TRUE(call);
    EXPECT_EQ(childNames(call), QStringList{QStringLiteral("Buy flowers")});
    EXPECT_EQ(undo.undoCount(), 1);
    // The row the paste moved the selection from shows as unselected again,
    // though the selection changed in the middle of the paste's batch update.
    auto rowCell = [this](TDOObject* object) {
        // The row is looked up on every call, since the paste shifts the rows below it. A row
        // without a cell of this type gives null, which the assertions catch first.
        return qobject_cast<TableCellView*>(pane->outline->tableCellViewAtRow(pane->row(object), false));
    };
    ASSERT_TRUE(rowCell(paint));
    EXPECT_FALSE(pane->outline->isRowSelected(pane->row(paint)));
    // The outline and the cell each hold their own selected state. The outline's can be right
    // while the cell still shows the old one, so both are checked.
    EXPECT_FALSE(rowCell(paint)->isRowSelected()->value());
    ASSERT_TRUE(rowCell(call));
    EXPECT_TRUE(rowCell(call)->isRowSelected()->value());
}

TEST_F(OutlinePasteTest, CutCopiesAndDeletesInOneStepAndThePasteBringsTheRowBack)
{
    AlertRecorder alerts; // a confirmation, if the deletion asks one
    pane->select({taxes});
    ASSERT_TRUE(pane->enabled("cut:"));
    ASSERT_TRUE(pane->command("cut:"));
    // Either outcome counts as deleted: the object is marked as gone, or it is no longer among
    // Home's children.
    EXPECT_TRUE(taxes->hasBeenDeletedOrInvalidated() || !childNames(home->task()).contains(QStringLiteral("Taxes")));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QLatin1String("Taxes")));
    // Writing to the clipboard adds no step of its own; only the deletion can be undone.
    EXPECT_EQ(undo.undoCount(), 1);

    pane->select({draft});
    ASSERT_TRUE(pane->command("paste:"));
    VLMTask* pasted = childNamed(launch->task(), QStringLiteral("Taxes"));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(childNames(launch->task()).mid(0, 2), (QStringList{QStringLiteral("Draft"), QStringLiteral("Taxes")}));
    // The accented letter checks that text beyond ASCII survives the way through the clipboard and
    // back.
    EXPECT_EQ(pasted->note(), QStringLiteral("Receipts from the Café"));
    EXPECT_TRUE(pasted->dateDue().isValid());
    EXPECT_EQ(undo.undoCount(), 2);

    // The first undo removes the pasted row from Launch and the second brings back the one that
    // was cut. The clipboard is not part of either step.
    undo.undo();
    undo.undo();
    settle();
    EXPECT_TRUE(childNames(home->task()).contains(QStringLiteral("Taxes")));
    EXPECT_FALSE(childNames(launch->task()).contains(QStringLiteral("Taxes")));
}

TEST_F(OutlinePasteTest, DuplicatePutsACopyBelowTheRowsAsOneStepAndLeavesTheClipboardAlone)
{
    AlertRecorder alerts;
    // Known text goes on the clipboard first, so that a duplicate made by way of the clipboard
    // would be noticed at the end.
    QGuiApplication::clipboard()->setText(QStringLiteral("Kept"));
    platform::test::runEventLoop();
    pane->select({ship});
    ASSERT_TRUE(pane->enabled("duplicate:"));
    ASSERT_TRUE(pane->command("duplicate:"));
    EXPECT_EQ(alerts.texts, QStringList());
    // A sibling after the row, not a child of it (the row is expanded).
    ASSERT_EQ(childNames(launch->task()),
              (QStringList{QStringLiteral("Draft"), QStringLiteral("Review"), QStringLiteral("Ship"), QStringLiteral("Ship")}));
    // Taken by position, because both rows are now called Ship and a search by name would return
    // the original.
    VLMTask* copy = launch->task()->children().back();
    EXPECT_NE(copy, ship);
    EXPECT_EQ(childNames(copy), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")}));
    EXPECT_EQ(pane->tree->selectedObjects(), std::vector<platform::KeyValueObservable*>{copy});
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Duplicate"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kept"));

    pane->select({});
    EXPECT_FALSE(pane->enabled("duplicate:"));
}

TEST_F(OutlinePasteTest, TheCommandsAreEnabledOnlyWhenThereIsSomethingToCopyOrPaste)
{
    pane->select({});
    EXPECT_FALSE(pane->enabled("copy:")) << "nothing selected";
    EXPECT_FALSE(pane->enabled("cut:"));
    // Review stays selected for the rest of the test, so later answers about Copy depend on the
    // focus alone.
    pane->select({review});
    EXPECT_TRUE(pane->enabled("copy:"));
    EXPECT_TRUE(pane->enabled("cut:"));

    QGuiApplication::clipboard()->clear();
    platform::test::runEventLoop();
    EXPECT_FALSE(pane->enabled("paste:")) << "an empty clipboard";
    // The clipboard is not empty here, it only holds a type that the outline has no use for; Paste
    // must look at the types and not just for content.
    setClipboard(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    EXPECT_FALSE(pane->enabled("paste:")) << "nothing the outline reads";
    QGuiApplication::clipboard()->setText(QStringLiteral("Something"));
    platform::test::runEventLoop();
    EXPECT_TRUE(pane->enabled("paste:"));

    // While the menu bar holds the keyboard (Escape closed a menu opened
    // from it), the rows' commands stay the outline's.
    pane->focus();
    auto* bar = new QMenuBar;
    bar->addMenu(QStringLiteral("Edit"));
    // The window takes ownership of the menu bar.
    pane->window->setMenuBar(bar);
    // A hidden widget cannot take the keyboard focus, so the test waits for the bar before
    // focusing it.
    ASSERT_TRUE(platform::test::runUntil([&] { return bar->isVisible(); }));
    bar->setFocus(Qt::MenuBarFocusReason);
    ASSERT_EQ(pane->window->focusWidget(), bar);
    for (const char* action : {"copy:", "cut:", "paste:"}) {
        platform::MenuItem item(QStringLiteral("Item"), QString::fromLatin1(action));
        // Asked through the application and not the controller, because finding the outline while
        // the bar has the focus is the point being tested.
        EXPECT_TRUE(platform::Application::shared()->validateItem(&item)) << action;
    }

    // While a row's field has the focus, the field's own copy applies, not the rows'.
    auto* field = new QLineEdit(pane->outline->viewport());
    field->show();
    field->setFocus();
    platform::test::runEventLoop();
    platform::MenuItem item(QStringLiteral("Copy"), QStringLiteral("copy:"));
    // Review is still selected, so the refusal can come only from the focused field.
    EXPECT_FALSE(pane->controller->validateMenuItem(&item));
    // Removed by hand so that the focused field is gone before the pane is taken down.
    delete field;
}

struct HostileCase {
    const char* name;
    // A std::function, since the cases capture the mime type and the prepared text by reference;
    // both are locals that outlive the table.
    std::function<void()> put; // puts the data on the clipboard
};

TEST_F(OutlinePasteTest, ClipboardDataTheOutlineCannotTakeIsRefusedWithTheReasonShownAndNothingChanged)
{
    const QString itemsMime = platform::mimeTypeForPasteboardType(VLMPasteboardItemsType);
    QString deep;
    // Each line has one tab more than the line before it: Level 0 has none and Level 299 has 299,
    // so every line is the child of the previous one.
    for (int level = 0; level < 300; ++level)
        deep += QString(level, QLatin1Char('\t')) + QStringLiteral("Level %1\n").arg(level);
    const std::vector<HostileCase> cases{
        {"an entity declaration in our items type",
         [&] {
             // Expanded, the entity would be only 8 times 10 characters, so size gives no ground
             // for refusing it; the declaration itself has to be enough.
             setClipboard(itemsMime, QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE items [<!ENTITY a "
                                                       "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                       "<items>&b;</items>"));
         }},
        {"a document of another kind in our items type",
         [&] { setClipboard(itemsMime, QByteArrayLiteral("<?xml version=\"1.0\"?><html><body>not ours</body></html>")); }},
        {"bytes that are no document at all", [&] { setClipboard(itemsMime, QByteArray(4096, '\x01')); }},
        {"text nested deeper than any outline",
         [&] {
             QGuiApplication::clipboard()->setText(deep);
             platform::test::runEventLoop();
         }},
        {"more items than a clipboard may hold",
         [&] {
             QList<platform::PasteboardItem> items;
             // Every item is plain text that would paste well alone, which leaves the number of
             // items as the only thing to object to.
             for (int i = 0; i < 10001; ++i) {
                 platform::PasteboardItem item;
                 item.setString(QStringLiteral("Item %1").arg(i));
                 items.append(item);
             }
             // Written through the platform pasteboard, because one set of mime data set on the
             // clipboard would not make separate items.
             platform::Pasteboard::general().clearContents();
             platform::Pasteboard::general().writeObjects(items);
         }},
        {"another outliner's items (a format that is not public)",
         [&] {
             setClipboard(platform::mimeTypeForPasteboardType(platformPasteboardTypes().at(1)),
                          QByteArrayLiteral("<?xml version=\"1.0\"?><outline/>"));
         }},
    };
    // Taken once for all cases: each must leave the rows as they were, so a case that changed
    // something would also show up in the ones after it.
    const std::string before = pane->rows();
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        // Made anew for each case, so that one alert means one alert for this case and not a
        // running total.
        AlertRecorder alerts;
        int changes = 0;
        // The token is declared after the counter it updates, so the observation ends before the
        // counter goes out of scope at the end of each pass.
        platform::ObservationToken token = platform::NotificationCenter::defaultCenter().addObserver(
            TDOEditingContextObjectsDidChangeNotification, &context, [&](const platform::Notification&) { ++changes; });
        pane->select({paint});
        const int beepsBefore = platform::Application::shared()->beepCount();
        pane->command("paste:");
        settle();
        pane->display();
        EXPECT_EQ(alerts.texts.size(), 1) << "the reason is shown, not only beeped";
        EXPECT_EQ(platform::Application::shared()->beepCount(), beepsBefore);
        // Stricter than comparing the rows: a paste that changed objects and then put them back
        // would leave the same rows but still be counted here.
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(undo.undoCount(), 0);
        EXPECT_EQ(pane->rows(), before);
    }
}

TEST_F(OutlinePasteTest, AnotherOutlinersItemIsRefusedAsADataConversionFailureUnderTheCallersTitle)
{
    platform::PasteboardItem item;
    item.setData(QByteArrayLiteral("<outline/>"), platformPasteboardTypes().at(2));
    EXPECT_EQ(platformPasteboardTypes().at(2), QStringLiteral("BKXMLItemPboardType"));
    // The error is filled beforehand to show that the reader wraps what it finds instead of
    // overwriting it; code 7 must turn up again as the underlying error.
    platform::Error error = platform::Error::make(QStringLiteral("Earlier"), 7, QStringLiteral("What went before"));
    EXPECT_FALSE(readPlatformPasteboardItem(item, platformPasteboardTypes().at(2), nullptr, QStringLiteral("Cannot paste"), &error));
    EXPECT_EQ(error.domain(), platform::VellocErrorDomain);
    EXPECT_EQ(error.code(), PasteboardDataConversionFailedError);
    // The caller's title becomes the description, while the cause stays in the separate failure
    // reason, so an alert can show both.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot paste"));
    EXPECT_EQ(error.userInfoValue(platform::LocalizedFailureReasonErrorKey).toString(), QStringLiteral("Data conversion failed."));
    EXPECT_FALSE(error.isUserCancelled()) << "a real failure is never the cancelled error";
    // An assertion, because the next line reads through the optional.
    ASSERT_TRUE(error.underlyingError().has_value());
    EXPECT_EQ(error.underlyingError()->code(), 7) << "what went before is kept";
}

TEST_F(OutlinePasteTest, WritingNodesWritesTheTopNodesWithOnlyTheTypesAskedFor)
{
    BKMemoryPasteboard pasteboard;
    platform::Error error;
    // Build and Email both lie inside Ship, so three nodes come down to one top node. Email's text
    // is still expected in that one item, as part of Ship.
    ASSERT_TRUE(copyNodesToPasteboard(*pane->tree, {pane->node(ship), pane->node(build), pane->node(email)}, pasteboard,
                                      {platform::PasteboardTypeString}, &error))
        << error.localizedDescription().toStdString();
    ASSERT_EQ(pasteboard.items().size(), 1) << "the descendants go with their top node";
    EXPECT_EQ(pasteboard.items().front().types(), QStringList{platform::PasteboardTypeString});
    EXPECT_TRUE(pasteboard.stringForType(platform::PasteboardTypeString).contains(QLatin1String("Email")));

    // Two top nodes: one item each, in tree order.
    ASSERT_TRUE(copyNodesToPasteboard(*pane->tree, {pane->node(paint), pane->node(draft)}, pasteboard,
                                      {VLMPasteboardItemsType, platform::PasteboardTypeString}, &error));
    // Two and not three: the write replaces the item left by the first call.
    ASSERT_EQ(pasteboard.items().size(), 2);
    EXPECT_FALSE(pasteboard.items().front().types().contains(platform::PasteboardTypeHTML));

    // A failure leaves what the pasteboard held.
    const QList<platform::PasteboardItem> held = pasteboard.items();
    // The unknown type has to be found out before the pasteboard is cleared, or the two items from
    // the previous write would be lost.
    EXPECT_FALSE(copyNodesToPasteboard(*pane->tree, {pane->node(paint)}, pasteboard, {QStringLiteral("no.such.type")}, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(error.isUserCancelled());
    EXPECT_EQ(pasteboard.items().size(), held.size());
    // The count alone would not reveal an item that had been rewritten, so the content of the
    // first one is compared too.
    EXPECT_EQ(pasteboard.items().front().representations(), held.front().representations());
}

} // namespace
} // namespace velloc::test
