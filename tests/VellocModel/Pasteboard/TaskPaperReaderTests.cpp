// Plain text into pasted items: the writer's TaskPaper of the shared fixture
// read back and pasted into the same and another database (what the format
// carries comes back: structure, names, notes, dates, flags, estimates,
// order, tags), the writer's escapes, plain lists indented by tabs or spaces,
// and the limits.

#include "PasteboardTestSupport.h"

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Pasteboard/VLMTaskPaperReader.h"
#include "VellocModel/Trees/VLMTaskPaperWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace pasteboardtest;
using platform::KeyValueObservable;
using Target = VLMPasteboardInsertionTarget;

// Rows as the outlines show them: a folder's sections in order, an action's actions.
class ModelTree : public BKTreeController {
public:
    // The tree keeps bare pointers and frees nothing, so the objects given as top rows must
    // outlive it.
    explicit ModelTree(std::vector<KeyValueObservable*> top) : top_(std::move(top)) {}

protected:
    // Called once for each node. The type of the represented object picks the source of the
    // children, and an object of another type gets an empty list and so becomes a leaf.
    std::vector<KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override
    {
        // The root is answered from top_ before its represented object is looked at, since the top
        // rows are a list chosen by the test and not the children of one model object.
        if (node->isRootNode())
            return top_;
        std::vector<KeyValueObservable*> out;
        KeyValueObservable* object = node->representedObject();
        if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
            // The static_cast is unchecked: a folder shown in this tree has to live in a
            // VLMEditingContext.
            for (TDOObject* section : VLMFolderChildSections(static_cast<const VLMEditingContext*>(folder->editingContext()), folder))
                out.push_back(section);
        } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
            // The actions of a project hang on its root task, not on the project info itself.
            for (VLMTask* t : project->task()->children())
                out.push_back(t);
        } else if (auto* task = dynamic_cast<VLMTask*>(object)) {
            for (VLMTask* t : task->children())
                out.push_back(t);
        }
        return out;
    }
    // The empty token means no change is observed through it. That is enough here, because the
    // tree is written out once and the model is not edited in between.
    platform::ObservationToken newChildrenBindingForNode(BKTreeNode*, const QString&) override { return {}; }

private:
    std::vector<KeyValueObservable*> top_;
};

// What TaskPaper carries of an object and its contents.
void carried(const TDOObject* object, int level, QStringList& out)
{
    // A project can arrive as its info object or as its root task. Both are turned into the task,
    // so they give the same line.
    const TDOObject* o = object;
    if (const auto* info = dynamic_cast<const VLMProjectInfo*>(o))
        o = info->task();
    // Two spaces per level make the nesting part of the comparison: the same action one level
    // deeper starts with two more spaces and no longer matches.
    QString line = QString(level * 2, u' ');
    // Dates become UTC text to the second, and an invalid date becomes empty text, so a missing
    // date matches only another missing one.
    auto date = [](const QDateTime& d) { return d.isValid() ? d.toUTC().toString(Qt::ISODate) : QString(); };
    if (const auto* task = dynamic_cast<const VLMTask*>(o)) {
        line += (task->projectInfo() ? QStringLiteral("project ") : QStringLiteral("action ")) + task->name();
        QStringList tags;
        // Tags are compared by name and in order. Their objects cannot be compared, because
        // another database holds its own.
        for (const VLMContext* tag : task->orderedTags())
            tags << tag->name();
        // The arguments go into one arg() call, which fills the places in a single pass; with
        // chained calls a note containing "%2" would be filled in by the next value. A missing
        // estimate prints as -1 to keep it apart from an estimate of zero. For a project the
        // sequential state is asked of its info object, for an action of the task.
        line += QStringLiteral(" | note=%1 flagged=%2 due=%3 defer=%4 done=%5 estimate=%6 sequential=%7 tags=%8")
                    .arg(task->note(), task->isFlagged() ? QStringLiteral("yes") : QStringLiteral("no"), date(task->dateDue()),
                         date(task->dateToStart()), date(task->dateCompleted()),
                         QString::number(task->estimatedMinutes().value_or(-1)),
                         (task->projectInfo() ? task->projectInfo()->isSequential() : task->isSequential()) ? QStringLiteral("yes")
                                                                                                           : QStringLiteral("no"),
                         tags.join(u','));
        // The parent's line goes out before its children's, so the list is depth first and a
        // change in sibling order shows up as a difference.
        out << line;
        for (const VLMTask* c : task->children())
            carried(c, level + 1, out);
    } else if (const auto* folder = dynamic_cast<const VLMFolder*>(o)) {
        // A folder contributes its name and contents only. An object that is neither task, project
        // nor folder adds no line, which makes the compared lists differ in length.
        out << line + QStringLiteral("folder ") + folder->name();
        for (const TDOObject* c : VLMFolderChildSections(static_cast<const VLMEditingContext*>(folder->editingContext()), folder))
            carried(c, level + 1, out);
    }
}

// Starts each object at level 0, so a pasted item compares equal to its source even when the
// source sits deeper in its own database.
QStringList carried(const std::vector<TDOObject*>& objects)
{
    QStringList out;
    for (const TDOObject* o : objects)
        carried(o, 0, out);
    return out;
}

// Inserts and then settles the database, so callers look at the finished state. A failure is
// reported here with its error text and gives an empty list; callers therefore assert the size
// before they use an element.
std::vector<TDOObject*> paste(Database& db, const VLMPastedItems& items, const Target& target)
{
    platform::Error error;
    std::optional<std::vector<TDOObject*>> pasted = VLMPasteboardItems::insert(items, db.context, target, false, &error);
    db.settle();
    EXPECT_TRUE(pasted) << text(error);
    return pasted.value_or(std::vector<TDOObject*>{});
}

// With no limits given, the defaults of VLMPasteboardLimits apply. The error may be left out where
// a test looks only at the result.
std::optional<VLMPastedItems> read(const QString& s, platform::Error* error = nullptr, const VLMPasteboardLimits& limits = {})
{
    return VLMTaskPaperReader::read(s, error, limits);
}

TEST(TaskPaperReader, TheWritersTextPastesBackWhatItCarries)
{
    Database db;
    Fixture f(db);
    // One folder and one action stand side by side at the top, so the written text holds both a
    // nested structure and a loose item.
    ModelTree tree({f.work, f.call});
    QString written;
    VLMTaskPaperWriter::writeNode(tree.rootNode(), {}, QString(), written, true);

    platform::Error error;
    const std::optional<VLMPastedItems> items = read(written, &error);
    ASSERT_TRUE(items) << text(error) << text(written);
    // The size is asserted, not just expected, because the next lines index both items and would
    // read past the end of a shorter list.
    ASSERT_EQ(items->items.size(), 2u);
    EXPECT_EQ(items->items[0].kind, VLMPastedItemKind::Folder);
    EXPECT_EQ(items->items[1].kind, VLMPastedItemKind::Action);

    // In the same database: the folder goes among folders, the inbox item
    // becomes a project there; the tags are the existing ones ("Phone" is below "Errands").
    const qsizetype tagCount = db.context->registeredObjects(VLMContextEntityName).size();
    // Items refer to tags by index into the tag table of the whole result. Copying everything and
    // then removing an item leaves that table, and so the remaining indexes, as they were.
    VLMPastedItems folderOnly = *items;
    folderOnly.items.pop_back();
    std::vector<TDOObject*> pasted = paste(db, folderOnly, {Target::Kind::Folder, nullptr, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(carried(pasted), carried({f.work})) << text(written);
    // A tag made anew instead of found would raise the count taken before the paste.
    EXPECT_EQ(db.context->registeredObjects(VLMContextEntityName).size(), size_t(tagCount));

    // In another database the tags are made by name.
    Database other;
    VLMPastedItems inboxOnly = *items;
    // The opposite cut of the same text: the folder at the front goes and the action stays.
    inboxOnly.items.erase(inboxOnly.items.begin());
    pasted = paste(other, folderOnly, {Target::Kind::Folder, nullptr, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    // The original lives in the first database and the copy in the second, so they are compared
    // through their lines and not as objects.
    EXPECT_EQ(carried(pasted), carried({f.work}));
    pasted = paste(other, inboxOnly, {Target::Kind::Inbox, nullptr, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(carried(pasted), carried({f.call}));
    // The names are sorted, so the order in which the context lists its objects does not matter.
    // "Errands", the parent of "Phone" in the first database, is not among them: the text names a
    // tag without its parent.
    QStringList tags = modeltest::sortedNames(other.context->registeredObjects(VLMContextEntityName));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Home"), QStringLiteral("Phone")}));
}

TEST(TaskPaperReader, EscapesOfTheWriterReadBack)
{
    // Each name holds something the format would otherwise read as a mark: an "@" inside or at the
    // start of a word, backslashes, a colon at the end, a dash at the start.
    const QStringList names = {QStringLiteral("mail a@b.com"), QStringLiteral("@home first"), QStringLiteral("back\\slash \\@ \\-"),
                               QStringLiteral("ends:"), QStringLiteral("- dash")};
    // Each note line would change its meaning if written as it is: the leading spaces could pass
    // for indentation, the others for an action, a project, a tag or an escape.
    const QStringList notes = {QStringLiteral("  indented"), QStringLiteral("- looks like an action"), QStringLiteral("Project:"),
                               QStringLiteral("Tagged: @x"), QStringLiteral("\\starts with a backslash"), QStringLiteral("Two:\\\\")};
    QString text;
    // Each name is written twice, as an action and as a project line. The second argument of
    // escapedName is true for the project form, where a colon follows the name.
    for (const QString& name : names) {
        text += QStringLiteral("- ") + VLMTaskPaperWriter::escapedName(name, false) + u'\n';
        text += VLMTaskPaperWriter::escapedName(name, true) + QStringLiteral(":\n");
    }
    // The six note lines all go below this one action, so the text has 5 * 2 + 1 = 11 items.
    text += QStringLiteral("- noted\n");
    for (const QString& note : notes)
        text += u'\t' + VLMTaskPaperWriter::escapedNoteLine(note) + u'\n';

    platform::Error error;
    const std::optional<VLMPastedItems> items = read(text, &error);
    // The helper needs its namespace here because the local QString named text hides it.
    ASSERT_TRUE(items) << pasteboardtest::text(error);
    ASSERT_EQ(items->items.size(), size_t(names.size() * 2 + 1)) << pasteboardtest::text(text);
    // Action and project alternate, so name i is at 2i and 2i + 1: the third name, i = 2, is
    // checked in items 4 and 5.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const VLMPastedItem& action = items->items[size_t(i * 2)];
        const VLMPastedItem& project = items->items[size_t(i * 2 + 1)];
        EXPECT_EQ(action.kind, VLMPastedItemKind::Action) << pasteboardtest::text(names[i]);
        EXPECT_EQ(action.value(VLMNamedObjectName).toString(), names[i]);
        // An "@" that lost its escape could still leave a plausible name, so the absence of tags
        // is checked as well.
        EXPECT_TRUE(action.tags.empty()) << pasteboardtest::text(names[i]);
        EXPECT_EQ(project.kind, VLMPastedItemKind::Project) << pasteboardtest::text(names[i]);
        EXPECT_EQ(project.value(VLMNamedObjectName).toString(), names[i]);
    }
    // The tab in front of each line is structure and is dropped, while the two spaces that begin
    // the first note line belong to its text and stay.
    EXPECT_EQ(items->items.back().value(VLMNamedObjectNote).toString(), notes.join(u'\n'));
}

TEST(TaskPaperReader, TagsAndValues)
{
    platform::Error error;
    // The dashes mark the actions here, so the deeper line without a dash is read as the note of
    // the action above it and not as a child.
    const std::optional<VLMPastedItems> items = read(QStringLiteral(
        "Plan: @parallel(false) @due(2026-07-01)\n"
        "\t- Call @Phone @flagged @defer(2026-06-20 08:30) @estimate(1h30m) @Phone\n"
        "\t- Done @done(2026-06-10 10:00) @planned(2026-06-11)\n"
        "\t- Vague @due(soon) @estimate(lots) @autodone(true) @Home\n"
        "\t\tA note line\n"),
                                                     &error);
    ASSERT_TRUE(items) << text(error);
    ASSERT_EQ(items->items.size(), 1u);
    const VLMPastedItem& plan = items->items[0];
    EXPECT_EQ(plan.kind, VLMPastedItemKind::Project);
    EXPECT_EQ(plan.value(VLMNamedObjectName).toString(), QStringLiteral("Plan"));
    // A date without a time means midnight in local time. The expected value is built from local
    // time as well, so the test holds in whatever time zone it runs.
    EXPECT_EQ(plan.value(VLMTaskDateDue).toDateTime(), QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::LocalTime).toUTC());
    // The project type is kept in projectValues, apart from the values an action can have too;
    // "@parallel(false)" ends up there as the sequential type.
    ASSERT_EQ(plan.projectValues.size(), 1u);
    EXPECT_EQ(plan.projectValues[0].second.toLongLong(), qint64(VLMProjectTypeSequential));
    ASSERT_EQ(plan.children.size(), 3u);

    const VLMPastedItem& call = plan.children[0];
    EXPECT_EQ(call.value(VLMNamedObjectName).toString(), QStringLiteral("Call"));
    // "@flagged" has no value in brackets, and its presence alone sets the flag.
    EXPECT_TRUE(call.value(VLMTaskFlagged).toBool());
    EXPECT_EQ(call.value(VLMTaskDateToStart).toDateTime(), QDateTime(QDate(2026, 6, 20), QTime(8, 30), Qt::LocalTime).toUTC());
    // 1h30m is 60 + 30 = 90 minutes.
    EXPECT_EQ(call.value(VLMTaskEstimatedMinutes).toLongLong(), 90);
    ASSERT_EQ(call.tags.size(), 1u); // once, though named twice
    // An item's tag is a number into items->tags, the table shared by all items. The entry holds
    // the name path only, since text gives no identifier.
    EXPECT_EQ(items->tags[size_t(call.tags[0])].namePath, QStringList{QStringLiteral("Phone")});
    EXPECT_TRUE(items->tags[size_t(call.tags[0])].identifier.isEmpty());

    const VLMPastedItem& done = plan.children[1];
    EXPECT_EQ(done.value(VLMTaskDateCompleted).toDateTime(), QDateTime(QDate(2026, 6, 10), QTime(10, 0), Qt::LocalTime).toUTC());
    EXPECT_EQ(done.value(VLMTaskDatePlanned).toDateTime(), QDateTime(QDate(2026, 6, 11), QTime(0, 0), Qt::LocalTime).toUTC());

    // Values that cannot be read are dropped, never guessed.
    const VLMPastedItem& vague = plan.children[2];
    EXPECT_EQ(vague.value(VLMNamedObjectName).toString(), QStringLiteral("Vague"));
    // isValid() is asked instead of a converted value, because a missing estimate would also
    // convert to 0 and look like a real one.
    EXPECT_FALSE(vague.value(VLMTaskDateDue).isValid());
    EXPECT_FALSE(vague.value(VLMTaskEstimatedMinutes).isValid());
    EXPECT_TRUE(vague.value(VLMTaskCompleteWhenChildrenComplete).toBool());
    EXPECT_EQ(vague.value(VLMNamedObjectNote).toString(), QStringLiteral("A note line"));
    // "Phone" and "Home" make the two entries. Words such as "@due" and "@estimate" do not become
    // tags, not even when their value cannot be read.
    EXPECT_EQ(items->tags.size(), 2u);
}

TEST(TaskPaperReader, PlainLinesAreActionsAndIndentationMakesChildren)
{
    // The same list in three spellings, held to the same expectations. The second lacks the final
    // line break, and the third has a line made of spaces only, which must not become an item or
    // end the nesting.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"tabs", QStringLiteral("Groceries\n\tMilk @store\n\tBread\n\t\tWholemeal\nCall mum\n")},
        {"spaces", QStringLiteral("Groceries\n    Milk @store\n    Bread\n        Wholemeal\nCall mum")},
        {"two spaces, blank lines and CRLF", QStringLiteral("Groceries\r\n  Milk @store\r\n\r\n  Bread\r\n    Wholemeal\r\n   \r\nCall mum\r\n")},
    };
    for (const auto& c : cases) {
        // "@store" alone does not make the text TaskPaper, which is why that word stays in the
        // name below.
        EXPECT_FALSE(VLMTaskPaperReader::hasTaskPaperMarkers(c.text)) << c.what;
        platform::Error error;
        const std::optional<VLMPastedItems> items = read(c.text, &error);
        ASSERT_TRUE(items) << c.what << text(error);
        ASSERT_EQ(items->items.size(), 2u) << c.what;
        const VLMPastedItem& groceries = items->items[0];
        EXPECT_EQ(groceries.kind, VLMPastedItemKind::Action) << c.what;
        EXPECT_EQ(groceries.value(VLMNamedObjectName).toString(), QStringLiteral("Groceries")) << c.what;
        ASSERT_EQ(groceries.children.size(), 2u) << c.what;
        // A plain list's "@" words are part of the name.
        EXPECT_EQ(groceries.children[0].value(VLMNamedObjectName).toString(), QStringLiteral("Milk @store")) << c.what;
        EXPECT_TRUE(items->tags.empty()) << c.what;
        // "Wholemeal" is indented by two tabs, eight spaces or four spaces, yet is one level below
        // "Bread" each time: depth follows from the lines around it, not from a fixed width.
        ASSERT_EQ(groceries.children[1].children.size(), 1u) << c.what;
        EXPECT_EQ(groceries.children[1].children[0].value(VLMNamedObjectName).toString(), QStringLiteral("Wholemeal")) << c.what;
        EXPECT_EQ(items->items[1].value(VLMNamedObjectName).toString(), QStringLiteral("Call mum")) << c.what;
    }

    // Pasted into a project, in order, before the given sibling.
    Database db;
    VLMProjectInfo* project = db.project(QStringLiteral("Home"));
    VLMTask* last = db.action(QStringLiteral("Last"), project->task());
    db.settle();
    const std::optional<VLMPastedItems> items = read(cases[0].text);
    ASSERT_TRUE(items);
    // The result is not needed, as paste() itself reports a failure. The sibling is the third
    // member of the target.
    paste(db, *items, {Target::Kind::Action, project, last});
    QStringList names;
    for (VLMTask* t : project->task()->children())
        names << t->name();
    // Only the direct children are listed; "Milk @store" and "Bread" are below "Groceries" and do
    // not appear.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Groceries"), QStringLiteral("Call mum"), QStringLiteral("Last")}));
}

TEST(TaskPaperReader, ALineAboveEveryItemIsAnActionOfItsOwn)
{
    // With dashes in the text a line without one is normally a note, but the first line has no
    // item above it to belong to. It becomes an action, so its words are not lost.
    const std::optional<VLMPastedItems> items = read(QStringLiteral("Loose words\n- Real action\n\tits note\n"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->items.size(), 2u);
    EXPECT_EQ(items->items[0].value(VLMNamedObjectName).toString(), QStringLiteral("Loose words"));
    EXPECT_EQ(items->items[1].value(VLMNamedObjectNote).toString(), QStringLiteral("its note"));
}

TEST(TaskPaperReader, LimitsAndEmptyTextAreRefused)
{
    // Small limits keep the texts short, and each oversized case is built to go over just one of
    // them.
    VLMPasteboardLimits limits;
    limits.maximumSize = 1000;
    limits.maximumItemCount = 10;
    limits.maximumDepth = 5;
    // Eight levels against a limit of 5, while eight items and 92 characters stay within the other
    // two limits.
    QString deep;
    for (int i = 0; i < 8; ++i)
        deep += QString(i, u'\t') + QStringLiteral("- level\n");
    // Eleven items against a limit of 10, all at the top level and only 55 characters long.
    QString many;
    for (int i = 0; i < 11; ++i)
        many += QStringLiteral("line\n");
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"too large", QString(1001, u'x')},
        {"too deep", deep},
        {"too many", many},
        {"empty", QString()},
        {"only blank lines", QStringLiteral("\n  \n\t\n")},
    };
    for (const auto& c : cases) {
        // A fresh error for each case, so the code left by one case cannot satisfy the check of
        // the next.
        platform::Error error;
        EXPECT_FALSE(read(c.text, &error, limits)) << c.what;
        // Text without a single item is refused with the same code as text over a limit, so a
        // caller does not get an empty but successful result.
        EXPECT_EQ(error.code(), VLMErrorPasteboardDataRefused) << c.what;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.what;
    }
}

} // namespace
