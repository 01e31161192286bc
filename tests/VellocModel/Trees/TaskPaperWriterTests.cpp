// The TaskPaper text of outline rows: exact for a small tree, read back by a
// TaskPaper reader for the shared fixture, hostile names and note lines, the
// limit to shown rows, and the prefix.

#include "FetchingTestSupport.h"
#include "Trees/TaskPaperTestReader.h"

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Trees/VLMTaskPaperWriter.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using platform::KeyValueObservable;

// Rows over model objects as the outlines show them: a folder's folders and
// projects (as their information), a project's or action's actions, a tag's
// child tags and then its actions. The fixture does not change while written.
class ModelTree : public BKTreeController {
public:
    // The tree keeps these raw pointers and never deletes them, so the model objects must outlive
    // it.
    explicit ModelTree(std::vector<KeyValueObservable*> top) : top_(std::move(top)) {}

protected:
    // The type of the row's object decides its children, tested in the order folder, project
    // information, task, tag. An object of another type has none. The order built here is the
    // order of the written rows, so the exact texts below depend on it.
    std::vector<KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override
    {
        std::vector<KeyValueObservable*> out;
        KeyValueObservable* object = node->representedObject();
        // The root row stands for no model object of its own: its children are the objects given
        // to the constructor, in that order.
        if (node->isRootNode())
            return top_;
        auto addTasks = [&](const std::vector<VLMTask*>& tasks) { out.insert(out.end(), tasks.begin(), tasks.end()); };
        if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
            for (VLMFolder* child : folder->childFolders())
                out.push_back(child);
            for (VLMProjectInfo* project : folder->childProjects())
                out.push_back(project);
        } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
            // A project row holds the project's information, while its actions hang on the
            // project's task, hence the extra step.
            addTasks(project->task()->children());
        } else if (auto* task = dynamic_cast<VLMTask*>(object)) {
            addTasks(task->children());
        } else if (auto* tag = dynamic_cast<VLMContext*>(object)) {
            // Child tags come before the tag's own actions, just as folders come before projects
            // above.
            for (VLMContext* child : tag->childTags())
                out.push_back(child);
            addTasks(tag->orderedTasks());
        }
        return out;
    }
    // The empty token means that nothing is observed and the tree does not follow later model
    // changes. Tests therefore change the model first and build the tree afterwards.
    platform::ObservationToken newChildrenBindingForNode(BKTreeNode*, const QString&) override { return {}; }

private:
    std::vector<KeyValueObservable*> top_;
};

// By default this writes every row with metadata and without a prefix. Given the root node, it
// yields the top rows at level 0 and no line for the root itself.
QString write(BKTreeNode* node, bool metadata = true, const QString& prefix = QString(),
              const QSet<BKTreeNode*>& limit = {})
{
    QString out;
    VLMTaskPaperWriter::writeNode(node, limit, prefix, out, metadata);
    return out;
}

// Builds dates in the machine's own zone, so an expected text can carry the same digits as the
// call.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Works out the date text apart from the writer's dateString, so that the two can be compared.
// Midnight drops the time: 2026-06-14 00:00 gives "2026-06-14", while 00:01 gives "2026-06-14
// 00:01".
QString localText(const QDateTime& date)
{
    const QDateTime l = date.toLocalTime();
    return l.toString(l.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// One line per item read back: level, kind, text, tags, note.
void dump(const taskpaper::Item& item, QStringList& out)
{
    // items() leaves note lines out; they show up only as the note of the item above them. An item
    // comes before its children, the same order as in expectRows, because the two lists are
    // compared as a whole.
    for (const taskpaper::Item* child : item.items()) {
        QStringList tags;
        // A tag with an empty value is shown by its name alone, so "@x" and "@x()" look the same
        // here.
        for (const auto& [name, value] : child->tags)
            tags << (value.isEmpty() ? name : name + u'=' + value);
        // The level is filled in first, by itself, because the overload taking several arguments
        // accepts strings only. That overload replaces its placeholders in a single pass, so a
        // "%3" inside a name or note stays plain text.
        out << QStringLiteral("%1 %2 \"%3\" [%4] note=\"%5\"")
                   .arg(child->level)
                   .arg(taskpaper::kindName(child->kind), child->text, tags.join(u' '), child->note());
        dump(*child, out);
    }
}

// Problems are reported with EXPECT because gtest's fatal ASSERT macros need a function returning
// void. The items found are still returned for comparison.
QStringList readBack(const QString& text, const QString& prefix = QString())
{
    const taskpaper::Document document = taskpaper::read(text, prefix);
    EXPECT_TRUE(document.problems.isEmpty()) << qPrintable(document.problems.join(u'\n'));
    QStringList out;
    dump(document.root, out);
    return out;
}

// What the reader should find for a row, from the model: the same form as dump.
void expectRows(BKTreeNode* node, int level, QStringList& out)
{
    // Only the rows below the given node are listed, so a call with the root and level 0 matches
    // what readBack returns for the whole text.
    for (BKTreeNode* child : node->childNodes()) {
        auto* object = child->representedObject();
        const VLMNamedObject* named = nullptr;
        VLMTask* task = nullptr;
        VLMProjectInfo* info = dynamic_cast<VLMProjectInfo*>(object);
        // Stays true for folders and tags, which have no task and are written as project lines,
        // such as "Work:".
        bool project = true;
        // A project can arrive in two ways: as its information, like Launch under Work, or as its
        // task, like home->task() in the fixture test. Both end with task and info set. A plain
        // action ends with a task but a null info, which makes it an action line.
        if (info)
            task = info->task();
        else if ((task = dynamic_cast<VLMTask*>(object)))
            info = task->projectInfo(), project = info != nullptr;
        // The task comes first because a project's name and note are taken from it, not from its
        // information. Folders and tags have no task and are named objects themselves. Any other
        // kind of row would leave a null pointer, which is used below.
        named = task ? static_cast<VLMNamedObject*>(task) : dynamic_cast<VLMNamedObject*>(object);
        QStringList tags;
        if (task) {
            // The tags are joined into one string for the comparison, so they must be added in the
            // order the writer uses: tag names, dates, flag, completion, estimate and the rest.
            // Names are expected unchanged, which holds only for tags whose names safeTagName
            // leaves alone.
            for (VLMContext* tag : task->orderedTags())
                tags << tag->name();
            auto date = [&](const char* name, const QDateTime& d) {
                // An invalid date means that none is set, and no tag is expected for it.
                if (d.isValid())
                    tags << QString::fromLatin1(name) + u'=' + localText(d);
            };
            date("due", task->dateDue());
            date("defer", task->dateToStart());
            date("planned", task->datePlanned());
            if (task->isFlagged())
                tags << QStringLiteral("flagged");
            date("done", task->dateCompleted());
            date("dropped", task->dateHidden());
            // An estimate of 0 is still a value and gives "0m"; only a missing one gives no tag.
            // 45 becomes "45m", 90 becomes "1h30m" and 120 becomes "2h", without a zero minutes
            // part.
            if (const std::optional<qint64> m = task->estimatedMinutes())
                tags << QStringLiteral("estimate=")
                        + (*m < 60   ? QStringLiteral("%1m").arg(*m)
                           : *m % 60 ? QStringLiteral("%1h%2m").arg(*m / 60).arg(*m % 60)
                                     : QStringLiteral("%1h").arg(*m / 60));
            // For a project the order of its actions is asked of the information, for an action
            // group of the task itself.
            if (info ? info->isSequential() : task->isSequential())
                tags << QStringLiteral("parallel=false");
            if (task->completeWhenChildrenComplete())
                tags << QStringLiteral("autodone=true");
        }
        // The note is copied since replace() changes the string in place. Line ends become "\n"
        // because the reader joins note lines with that alone.
        out << QStringLiteral("%1 %2 \"%3\" [%4] note=\"%5\"")
                   .arg(level)
                   .arg(project ? QStringLiteral("project") : QStringLiteral("action"), named->name(),
                        tags.join(u' '), QString(named->note()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        expectRows(child, level + 1, out);
    }
}

// gtest makes a new fixture object for each test, so changes made within step() start from a newly
// built one.
struct TaskPaperWriterTest : ::testing::Test, fetchtest::Database {};

TEST_F(TaskPaperWriterTest, SmallTreeIsWrittenExactly)
{
    step([&] {
        // Four lines that could be misread: one ending like a project, one starting like an
        // action, an empty one, and one whose tab would count as indentation.
        launch->task()->setNote(QStringLiteral("Kick-off:\n- agenda\n\n\tdeep"));
        draft->setDateDue(local(2026, 6, 16, 9, 30));
        draft->setDateToStart(local(2026, 6, 14));
        draft->setDatePlanned(local(2026, 6, 15, 8, 5));
        draft->setFlagged(true);
        draft->setEstimatedMinutes(90);
        review->completeWithDateCompleted(local(2026, 6, 10, 17, 0));
        ship->setCompleteWhenChildrenComplete(true);
        announce->setEstimatedMinutes(30);
        post->dropWithDateDropped(local(2026, 6, 11), false);
        // An invalid date takes away the due date that Email has in the fixture, so its line can
        // be given below without tags.
        email->setDateDue(QDateTime());
        work->setNote(QStringLiteral("C:\\work"));
    });

    ModelTree tree({work});
    const QString text = write(tree.rootNode());
    // Notes stand one level below their item. "Kick-off:" gets a backslash in front and another
    // after its colon, "- agenda" and the line with the tab get only the one in front, and the
    // empty line keeps its indentation. "C:\work" needs nothing, as it neither starts like an
    // action nor ends with a colon.
    EXPECT_EQ(text.toStdString(),
              "Work:\n"
              "\tC:\\work\n"
              "\tLaunch: @parallel(false)\n"
              "\t\t\\Kick-off:\\\n"
              "\t\t\\- agenda\n"
              "\t\t\n"
              "\t\t\\\tdeep\n"
              "\t\t- Draft @Phone @due(2026-06-16 09:30) @defer(2026-06-14) @planned(2026-06-15 08:05) @flagged "
              "@estimate(1h30m)\n"
              "\t\t- Review @done(2026-06-10 17:00)\n"
              "\t\t- Ship @autodone(true)\n"
              "\t\t\t- Build @flagged\n"
              "\t\t\t- Announce @estimate(30m) @parallel(false)\n"
              "\t\t\t\t- Email\n"
              "\t\t\t\t- Post @dropped(2026-06-11)\n");

    // Without metadata: names and notes only.
    EXPECT_EQ(write(tree.rootNode()->childNodeAtIndex(0)->childNodeAtIndex(0)->childNodeAtIndex(2), false)
                  .toStdString(),
              "- Ship\n\t- Build\n\t- Announce\n\t\t- Email\n\t\t- Post\n");
}

TEST_F(TaskPaperWriterTest, WholeFixtureReadsBack)
{
    // Notes and values beyond the shared fixture's: several lines, lines that
    // look like items, every kind of date, estimates in hours.
    step([&] {
        // "@review" lies inside a note. The reader also collects tags from notes, but dump ignores
        // them, so only the note's text is compared here.
        launch->task()->setNote(QStringLiteral("Goals:\n- ship it\nsee @review later\n\n  two spaces"));
        work->setNote(QStringLiteral("The work folder"));
        // Checks that a Windows line end inside a note is written as one line break, and that a
        // last line ending with a colon stays a note.
        build->setNote(QStringLiteral("Line one\r\nLine two:"));
        build->setEstimatedMinutes(45);
        announce->setCompleteWhenChildrenComplete(true);
        plumber->setDatePlanned(clock.now.addDays(2).addSecs(90 * 60));
        paint->setEstimatedMinutes(120);
        errands->setNote(QStringLiteral("Out and about"));
    });

    // Mixes the kinds of top row on purpose: a folder, a project given by its task, two tags and
    // two actions. Home thus goes through the task branch of both ModelTree and expectRows.
    ModelTree tree({work, home->task(), errands, waiting, milk, idea});
    const QString text = write(tree.rootNode());
    QStringList expected;
    expectRows(tree.rootNode(), 0, expected);
    EXPECT_EQ(readBack(text), expected) << qPrintable(text);

    // The rows the comparison covers: Work, Launch and its 7 actions, Home and
    // its 6, the three tags with their 4 actions, the 2 inbox items.
    EXPECT_EQ(expected.size(), 1 + 1 + 7 + 1 + 6 + 3 + 4 + 2);
    // These two look at the written text itself, without the reader or dump between.
    EXPECT_TRUE(text.contains(QStringLiteral("\t- Email @due(") + localText(email->dateDue()) + u')'));
    EXPECT_TRUE(text.contains(QStringLiteral("- Paint @defer(") + localText(paint->dateToStart()) + QStringLiteral(") @estimate(2h)")));
}

TEST_F(TaskPaperWriterTest, HostileNamesReadBackAsTheirText)
{
    struct Case {
        const char* name;
        const char* readBack;
    };
    // Each name is given to an action, a project and a folder, since a text harmless in one kind
    // of line may be misread in another. A backslash before "@" must be escaped too: written as it
    // is, "\@not a tag" would lose its backslash in unescapedName.
    const Case cases[] = {
        {"Call: Bob", "Call: Bob"},
        {"- dash", "- dash"},
        {"-", "-"},
        {"email a@b.com", "email a@b.com"},
        {"@home", "@home"},
        {"at @home(x) and @ alone", "at @home(x) and @ alone"},
        {"ends with colon:", "ends with colon:"},
        {"two\nlines\r\nthree", "two lines three"}, // a name is one line
        {"paren (x)", "paren (x)"},
        {"tab\there", "tab\there"},
        {"\\@not a tag", "\\@not a tag"},
        {"back\\slash\\ and \\\\ and \\-", "back\\slash\\ and \\\\ and \\-"},
        {"ends with backslash\\", "ends with backslash\\"},
        {"@due(2026-01-01)", "@due(2026-01-01)"},
        {"  padded\t ", "padded"}, // leading and trailing whitespace go
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        step([&] {
            draft->setName(name);
            // The flag puts a real tag after the name, so a name such as "@home" has to stay apart
            // from the tags that follow it.
            draft->setFlagged(true);
            launch->task()->setName(name);
            work->setName(name);
        });

        ModelTree tree({work});
        const QString text = write(tree.rootNode());
        const taskpaper::Document document = taskpaper::read(text);
        ASSERT_TRUE(document.problems.isEmpty());
        // These counts are fatal when wrong because the next line takes an element by index. A
        // name that broke into two lines would show up here as an extra item or as a note.
        ASSERT_EQ(document.root.items().size(), 1u) << qPrintable(text);
        // items() returns a temporary list, but its pointers lead to items owned by document, so
        // they stay valid as long as document does.
        const taskpaper::Item* folderItem = document.root.items()[0];
        EXPECT_EQ(folderItem->kind, taskpaper::Kind::Project) << qPrintable(text);
        EXPECT_EQ(folderItem->text, QString::fromUtf8(c.readBack)) << qPrintable(text);
        EXPECT_TRUE(folderItem->tags.empty()) << qPrintable(text);
        ASSERT_EQ(folderItem->items().size(), 1u) << qPrintable(text);
        const taskpaper::Item* projectItem = folderItem->items()[0];
        EXPECT_EQ(projectItem->kind, taskpaper::Kind::Project) << qPrintable(text);
        EXPECT_EQ(projectItem->text, QString::fromUtf8(c.readBack)) << qPrintable(text);
        // Launch is sequential, which gives this one tag. A name such as "@due(2026-01-01)" must
        // not add a second.
        EXPECT_EQ(projectItem->tags, (std::vector<std::pair<QString, QString>>{{"parallel", "false"}}))
            << qPrintable(text);
        ASSERT_EQ(projectItem->items().size(), 3u) << qPrintable(text);
        const taskpaper::Item* actionItem = projectItem->items()[0];
        EXPECT_EQ(actionItem->kind, taskpaper::Kind::Action) << qPrintable(text);
        EXPECT_EQ(actionItem->text, QString::fromUtf8(c.readBack)) << qPrintable(text);
        EXPECT_EQ(actionItem->tags, (std::vector<std::pair<QString, QString>>{{"Phone", ""}, {"flagged", ""}}))
            << qPrintable(text);
        // Folder 0, project 1, action 2: whitespace at the start of a name must not count as
        // indentation.
        EXPECT_EQ(actionItem->level, 2);
    }
}

TEST_F(TaskPaperWriterTest, HostileNoteLinesStayNotes)
{
    const QStringList lines = {
        QStringLiteral("- looks like an action"),
        QStringLiteral("-"),
        QStringLiteral("-no space is a note"),
        QStringLiteral("Looks like a project:"),
        QStringLiteral("Agenda: @home @due(2026-01-01 10:00)"),
        QStringLiteral("Colon and backslash:\\"),
        QStringLiteral("- action-like and colon:\\\\ @x"),
        QStringLiteral("C:\\"),
        QStringLiteral("\tleading tab"),
        QStringLiteral("  leading spaces:"),
        QStringLiteral("\\leading backslash"),
        QStringLiteral("\\"),
        QStringLiteral("@home"),
        QStringLiteral("a note with @tag(value) inside"),
        QString(),
        QStringLiteral("trailing spaces   "),
        QStringLiteral("ends with a colon in a tag @a:"),
        QStringLiteral("time 12:00"),
    };
    step([&] { taxes->setNote(lines.join(u'\n')); });

    ModelTree tree({home});
    const QString text = write(tree.rootNode());
    const taskpaper::Document document = taskpaper::read(text);
    ASSERT_EQ(document.root.items().size(), 1u);
    const taskpaper::Item* project = document.root.items()[0];
    // Home has six actions of its own. A note line taken for an action or project would raise this
    // count or give Taxes items.
    ASSERT_EQ(project->items().size(), 6u) << qPrintable(text);
    const taskpaper::Item* taxesItem = project->items()[1];
    EXPECT_EQ(taxesItem->text, QStringLiteral("Taxes"));
    EXPECT_TRUE(taxesItem->items().empty()) << qPrintable(text); // every line came back as a note
    // Each line gives exactly one child, the empty line included. All are at level 2, one below
    // Taxes, even the one that begins with a tab.
    EXPECT_EQ(taxesItem->children.size(), size_t(lines.size()));
    for (const auto& child : taxesItem->children)
        EXPECT_EQ(child->level, 2) << qPrintable(child->text);
    EXPECT_EQ(taxesItem->note().split(u'\n'), lines) << qPrintable(text);
    // Lines that read as notes already are written as they are.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t\t-no space is a note\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t\ta note with @tag(value) inside\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t\tC:\\\n")));
    // The second backslash goes right after the colon, not at the end of the line, because the
    // reader sets trailing tags aside before it looks for the colon.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t\t\\Agenda:\\ @home @due(2026-01-01 10:00)\n")));
}

TEST_F(TaskPaperWriterTest, TagNamesAreMadeSafe)
{
    // A run of characters that cannot stay becomes a single "-", and none is left at either end:
    // in "a:b(c)" the closing parenthesis simply disappears. Accented letters, "_" and "." are
    // kept. A name without any usable character gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"Phone", "Phone"},
        {"Waiting for", "Waiting-for"},
        {"  Home / Office  ", "Home-Office"},
        {"a:b(c)", "a-b-c"},
        {"Café_1.5", "Café_1.5"},
        {"--x--", "x"},
        {"x - y", "x-y"},
        {"@@@", ""},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(VLMTaskPaperWriter::safeTagName(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;

    // A hierarchical tag is written by its own name; one with nothing safe as an untitled tag.
    step([&] {
        phone->setName(QStringLiteral("Phone calls"));
        errands->setName(QStringLiteral("!!!"));
        draft->addTags({errands});
    });
    ModelTree tree({draft});
    // The untitled name is passed through safeTagName here as well, so the test does not depend on
    // its wording. The check after it makes sure that this does not come down to a bare "@".
    EXPECT_EQ(write(tree.rootNode()).toStdString(),
              ("- Draft @Phone-calls @" + VLMTaskPaperWriter::safeTagName(VLMContext::displayStringForEmptyName()) + "\n")
                  .toStdString());
    EXPECT_FALSE(VLMTaskPaperWriter::safeTagName(VLMContext::displayStringForEmptyName()).isEmpty());
}

TEST_F(TaskPaperWriterTest, LimitChildrenToNodesWritesOnlyThoseRows)
{
    ModelTree tree({launch});
    BKTreeNode* launchNode = tree.rootNode()->childNodeAtIndex(0);
    // Launch's actions are Draft, Review and Ship, in that order, so index 2 is Ship.
    BKTreeNode* draftNode = launchNode->childNodeAtIndex(0);
    BKTreeNode* shipNode = launchNode->childNodeAtIndex(2);
    BKTreeNode* buildNode = shipNode->childNodeAtIndex(0);
    BKTreeNode* announceNode = shipNode->childNodeAtIndex(1);
    BKTreeNode* postNode = announceNode->childNodeAtIndex(1);
    ASSERT_TRUE(postNode);

    // Review is not shown; Announce is, but none of its actions; Post is
    // listed but its parent is not written.
    EXPECT_EQ(write(launchNode, false, QString(), {draftNode, shipNode, buildNode}).toStdString(),
              "Launch:\n\t- Draft\n\t- Ship\n\t\t- Build\n");
    // Post is written because both rows between it and Launch are listed. In the next case only
    // Post is listed under Ship, and the walk ends before reaching it.
    EXPECT_EQ(write(launchNode, false, QString(), {shipNode, announceNode, postNode}).toStdString(),
              "Launch:\n\t- Ship\n\t\t- Announce\n\t\t\t- Post\n");
    // The node itself is written even when it is not listed; an empty set means every row.
    EXPECT_EQ(write(shipNode, false, QString(), {postNode}).toStdString(), "- Ship\n");
    EXPECT_EQ(write(shipNode, false).toStdString(), "- Ship\n\t- Build\n\t- Announce\n\t\t- Email\n\t\t- Post\n");
}

TEST_F(TaskPaperWriterTest, PrefixStartsEveryLine)
{
    step([&] { taxes->setNote(QStringLiteral("first\n\n- third:")); });
    ModelTree tree({work, home});
    const QString plain = write(tree.rootNode());
    // The prefix starts with a tab to show that it is kept apart from the indentation. The reader
    // removes it before counting tabs, so it must not raise any level.
    const QString prefix = QStringLiteral("\t> ");
    const QString prefixed = write(tree.rootNode(), true, prefix);

    QStringList expectedLines;
    // The text ends with a line break, so the split leaves an empty last element, which gets no
    // prefix. An empty note line is not empty here: it holds its tabs and does get one.
    for (const QString& line : plain.split(u'\n'))
        expectedLines << (line.isEmpty() ? line : prefix + line);
    expectedLines.last().clear();
    EXPECT_EQ(prefixed, expectedLines.join(u'\n'));
    EXPECT_TRUE(prefixed.contains(u'\n' + prefix + QStringLiteral("\t\t\n"))); // the empty note line too
    EXPECT_EQ(readBack(prefixed, prefix), readBack(plain));

    // Appends to what is there.
    QString out = QStringLiteral("before\n");
    // Paint lies below Home in the tree but is written without a tab, since levels count from the
    // node passed in.
    VLMTaskPaperWriter::writeNode(tree.rootNode()->childNodeAtIndex(1)->childNodeAtIndex(0), {}, prefix, out, false);
    EXPECT_EQ(out, QStringLiteral("before\n\t> - Paint\n"));
}

TEST_F(TaskPaperWriterTest, DatesAndEstimates)
{
    EXPECT_EQ(VLMTaskPaperWriter::dateString(local(2026, 1, 2)), QStringLiteral("2026-01-02"));
    EXPECT_EQ(VLMTaskPaperWriter::dateString(local(2026, 1, 2, 0, 1)), QStringLiteral("2026-01-02 00:01"));
    EXPECT_EQ(VLMTaskPaperWriter::dateString(local(2026, 12, 31, 23, 59)), QStringLiteral("2026-12-31 23:59"));
    // Stored dates are UTC; the text is local.
    EXPECT_EQ(VLMTaskPaperWriter::dateString(local(2026, 3, 4, 5, 6).toUTC()), QStringLiteral("2026-03-04 05:06"));
    // Minutes are not padded and a zero part is left out, except for 0 itself: 605 is 10 * 60 + 5
    // and gives "10h5m", while 60 gives "1h".
    const std::pair<qint64, const char*> estimates[] = {{0, "0m"}, {30, "30m"}, {60, "1h"}, {90, "1h30m"}, {605, "10h5m"}};
    for (const auto& [minutes, text] : estimates)
        EXPECT_EQ(VLMTaskPaperWriter::estimateString(minutes), QString::fromLatin1(text));
}

} // namespace
