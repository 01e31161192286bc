// The real database window: a Document over a package on disk holding the
// model benchmark's database of 1k, 10k or 100k actions, its window about
// 1200x800, shown under the offscreen platform and set up as the application
// sets itself up (load actions, colour theme, fonts, the display hook).
// - FirstVisit: a new window on the open database (the Inbox and its first
//   painted frame, open_inbox_ms), then the first visit of Projects, Tags and
//   Flagged, each to its painted frame (first_visit_<name>_ms): the first
//   visit builds the perspective's sidebar and content panes.
// - SwitchPerspective: in a window that has visited every perspective once,
//   the round Inbox -> Projects -> Tags -> Flagged -> Inbox, each switch
//   timed to its painted frame (<name>_ms is the switch that ends there).
// - SidebarCountersAfterEdit: in Projects, an action of the first project
//   gets a due date in the past and loses it again, alternately, processed
//   as the next turn would. The time is the part after the model's own
//   processing up to the next painted frame. edit_us is the whole:
//   undo_group_us (the edit in one undo group, around which the window takes
//   snapshots of its view state), model_us (processPendingChanges), then
//   display_blocks_us (the "before the next display" queue) and the grab;
//   idle_frame_us is a grab with nothing changed, next_turn_us the turn after
//   the frame (untimed: what the edit left for it, the status text among it).
//   counter_changes counts the sidebar
//   counter fields whose text changed per edit, cells the sidebar cells made:
//   an edit that recounted the window would touch far more than one.
// - EditWithProjectsInBackground: the window shows the Inbox while the
//   Projects pane, visited once, waits in the background with its rows; an
//   action is added to the first project and deleted again, alternately,
//   each timed from the undo group to the painted frame (edit_us), of which
//   background_us is the Projects outline's row update; edit_rows_let_go_us the same with the Projects outline
//   let go of its rows. projects_rows_kib is the heap the Projects outline
//   holds for its rows beyond its pool of row nodes (which it keeps for reuse
//   while it has no rows too): what it frees when it lets go of them; rows
//   their number.
#include "App/ContentControllers/ContentViewController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarTab.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Document.h"
#include "App/DocumentController.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindowController.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include "BenchApplication.h"
#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

using namespace velloc;

// The documents open through the application's document controller.
void ensureApplication()
{
    if (ensureBenchGuiApplication("bench_window_perspectives"))
        new DocumentController;
}

struct Database {
    std::unique_ptr<QTemporaryDir> directory;
    Document* document = nullptr;
    DocumentWindowController* window = nullptr; // the window every perspective was visited in
    QString firstProjectName;                   // the first project of the first folder
    // That window's own first visits (the database's first ever), milliseconds.
    std::map<QString, double> firstWindowVisits;
};

// The generated database written as a package, opened as a document.
Database& database(int actions)
{
    ensureApplication();
    static std::map<int, Database> made;
    if (auto it = made.find(actions); it != made.end())
        return it->second;
    Database& d = made[actions];
    d.directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velloc-bench-db-XXXXXX"));
    const QString path = d.directory->path() + QStringLiteral("/Bench.vldb");
    {
        VLMXMLDataStore store;
        platform::Error error;
        if (!store.attachToNewFileAtAbsoluteURL(path, &error))
            qFatal("cannot make the package: %s", qPrintable(error.debugDescription()));
        VLMEditingContext* c = store.editingContext();
        BenchDatabaseShape shape;
        shape.inboxItems = true;
        shape.made = [&](int i, VLMTask* t, VLMProjectInfo* project) {
            if (!t && i == 0)
                d.firstProjectName = project->task()->name();
        };
        populateBenchDatabase(c, actions, shape);
        c->processPendingChanges();
        if (!store.saveTransaction(&error))
            qFatal("cannot save the package: %s", qPrintable(error.debugDescription()));
        store.documentClosed();
    }
    DocumentController::sharedDocumentController()->openDocumentWithContentsOfURL(
        QUrl::fromLocalFile(path), false,
        [&](platform::Document* opened, bool, const platform::Error&) { d.document = qobject_cast<Document*>(opened); });
    if (!d.document)
        qFatal("cannot open the package");
    return d;
}

void settle()
{
    // What runs in the turns between two things a person does (idle slices,
    // saves, deferred layout), left out of the times.
    for (int i = 0; i < 3; ++i)
        platform::RunLoop::runFor(0);
    platform::RunLoop::performDisplayIfNeededBlocks();
}

void paint(DocumentWindowController* controller)
{
    platform::RunLoop::performDisplayIfNeededBlocks();
    QPixmap frame = controller->window()->grab();
    benchmark::DoNotOptimize(frame);
}

DocumentWindowController* newWindow(Database& d)
{
    auto* controller = new DocumentWindowController;
    d.document->addWindowController(controller);
    controller->setShouldCloseDocument(false);
    controller->window()->resize(1200, 800);
    controller->showWindow(nullptr);
    paint(controller);
    return controller;
}

double msSince(const QElapsedTimer& clock, qint64 from) { return double(clock.nsecsElapsed() - from) / 1e6; }

// A frame with nothing changed: grab() paints the whole window, which a
// compositor's frame would not, so the figures carry this much of it.
double idleFrameMs(DocumentWindowController* controller)
{
    settle();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i)
        paint(controller);
    return msSince(clock, 0) / 5;
}

// Switches and paints; the milliseconds to the painted frame.
double switchTo(DocumentWindowController* controller, const QString& identifier)
{
    QElapsedTimer clock;
    clock.start();
    if (!controller->switchToPerspectiveWithIdentifier(identifier, false))
        return -1;
    paint(controller);
    return msSince(clock, 0);
}

bool shows(DocumentWindowController* controller, const QString& identifier)
{
    ContentViewController* content = controller->centerContentViewController();
    return controller->activePerspectiveIdentifier() == identifier && content && content->identifier() == identifier;
}

// The window every perspective was visited in once (made on first use).
DocumentWindowController* warmWindow(Database& d)
{
    if (!d.window) {
        QElapsedTimer clock;
        clock.start();
        d.window = newWindow(d);
        d.firstWindowVisits[QStringLiteral("open_inbox")] = msSince(clock, 0);
        settle();
        for (const QString& id : {VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                                  VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierInbox}) {
            d.firstWindowVisits[id == VLMSidebarTabIdentifierInbox ? QStringLiteral("back_to_inbox") : id.toLower()] = switchTo(d.window, id);
            settle();
        }
    }
    return d.window;
}

void FirstVisit(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    warmWindow(d); // keeps the document open while the measured windows close
    double open = 0, projects = 0, tags = 0, flagged = 0;
    bool allShown = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        DocumentWindowController* controller = newWindow(d);
        const double opened = msSince(clock, 0);
        allShown = allShown && shows(controller, VLMSidebarTabIdentifierInbox);
        settle();
        const double p = switchTo(controller, VLMSidebarTabIdentifierProjects);
        allShown = allShown && shows(controller, VLMSidebarTabIdentifierProjects);
        settle();
        const double t = switchTo(controller, VLMSidebarTabIdentifierTags);
        allShown = allShown && shows(controller, VLMSidebarTabIdentifierTags);
        settle();
        const double f = switchTo(controller, VLMSidebarTabIdentifierFlaggedItems);
        allShown = allShown && shows(controller, VLMSidebarTabIdentifierFlaggedItems);
        state.SetIterationTime((opened + p + t + f) / 1e3);
        open += opened;
        projects += p;
        tags += t;
        flagged += f;
        controller->close();
        settle();
    }
    if (!allShown) {
        state.SkipWithError("a switch did not show its perspective");
        return;
    }
    using benchmark::Counter;
    state.counters["open_inbox_ms"] = Counter(open, Counter::kAvgIterations);
    state.counters["first_visit_projects_ms"] = Counter(projects, Counter::kAvgIterations);
    state.counters["first_visit_tags_ms"] = Counter(tags, Counter::kAvgIterations);
    state.counters["first_visit_flagged_ms"] = Counter(flagged, Counter::kAvgIterations);
    // The database's first window: it also builds what the windows share.
    for (const auto& [name, ms] : d.firstWindowVisits)
        state.counters["first_window_" + name.toStdString() + "_ms"] = ms;
}

void SwitchPerspective(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    DocumentWindowController* controller = warmWindow(d);
    if (!shows(controller, VLMSidebarTabIdentifierInbox)) {
        state.SkipWithError("the window does not show the Inbox");
        return;
    }
    const double idle = idleFrameMs(controller);
    double inbox = 0, projects = 0, tags = 0, flagged = 0;
    bool allShown = true;
    for (auto _ : state) {
        double round = 0;
        for (auto [id, sum] : {std::pair{VLMSidebarTabIdentifierProjects, &projects}, std::pair{VLMSidebarTabIdentifierTags, &tags},
                               std::pair{VLMSidebarTabIdentifierFlaggedItems, &flagged},
                               std::pair{VLMSidebarTabIdentifierInbox, &inbox}}) {
            const double ms = switchTo(controller, id);
            allShown = allShown && shows(controller, id);
            *sum += ms;
            round += ms;
            state.PauseTiming();
            settle();
            state.ResumeTiming();
        }
        state.SetIterationTime(round / 1e3);
    }
    if (!allShown) {
        state.SkipWithError("a switch did not show its perspective");
        return;
    }
    using benchmark::Counter;
    state.counters["inbox_ms"] = Counter(inbox, Counter::kAvgIterations);
    state.counters["projects_ms"] = Counter(projects, Counter::kAvgIterations);
    state.counters["tags_ms"] = Counter(tags, Counter::kAvgIterations);
    state.counters["flagged_ms"] = Counter(flagged, Counter::kAvgIterations);
    state.counters["idle_frame_ms"] = idle;
}

VLMProjectInfo* projectNamed(Database& d, const QString& name)
{
    for (TDOObject* object : d.document->editingContext()->registeredObjects(VLMProjectInfoEntityName))
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object); project && project->task()->name() == name)
            return project;
    return nullptr;
}

// The cell of the sidebar row that counts `project`: its own row, or its
// folder's while the folder is collapsed.
SidebarTableCellView* countingCell(VLISidebarOutlineViewController* sidebar, VLMProjectInfo* project)
{
    SidebarTableCellView* folderCell = nullptr;
    for (TableCellView* cell : sidebar->madeCells()) {
        auto* sidebarCell = qobject_cast<SidebarTableCellView*>(cell);
        if (!sidebarCell || !sidebarCell->isVisible())
            continue;
        if (sidebarCell->representedObject() == static_cast<platform::KeyValueObservable*>(project))
            return sidebarCell;
        if (sidebarCell->representedObject() == static_cast<platform::KeyValueObservable*>(project->folder()))
            folderCell = sidebarCell;
    }
    return folderCell;
}

int shownOverdue(SidebarTableCellView* cell)
{
    return cell->isOverdueCounterShown() ? QLocale().toInt(cell->overdueCountTextField()->text()) : 0;
}

void SidebarCountersAfterEdit(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    DocumentWindowController* controller = warmWindow(d);
    switchTo(controller, VLMSidebarTabIdentifierProjects);
    settle();
    auto* sidebar = dynamic_cast<VLISidebarOutlineViewController*>(controller->sidebarActiveTabOutlineViewController());
    VLMProjectInfo* project = projectNamed(d, d.firstProjectName);
    VLMTask* task = nullptr;
    for (VLMTask* child : project ? project->task()->children() : std::vector<VLMTask*>())
        if (child->children().empty() && child->isRemaining() && !child->dateDue().isValid()) {
            task = child;
            break;
        }
    SidebarTableCellView* cell = sidebar && project ? countingCell(sidebar, project) : nullptr;
    if (!task || !cell || controller->splitViewController()->isSidebarCollapsed()) {
        state.SkipWithError("no shown sidebar row counts the first project's action");
        return;
    }
    // Every counter field of the sidebar's cells: how many an edit changes.
    int changes = 0;
    std::vector<QMetaObject::Connection> connections;
    const std::vector<TableCellView*> cells = sidebar->madeCells();
    for (TableCellView* made : cells)
        if (auto* c = qobject_cast<SidebarTableCellView*>(made))
            for (QLineEdit* field : {static_cast<QLineEdit*>(c->dueSoonCountTextField()), static_cast<QLineEdit*>(c->overdueCountTextField())})
                connections.push_back(QObject::connect(field, &QLineEdit::textChanged, [&changes] { ++changes; }));
    const double idle = idleFrameMs(controller);
    const int overdueBefore = shownOverdue(cell);
    VLMEditingContext* context = d.document->editingContext();
    platform::UndoManager* undo = d.document->undoManager();
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-2);
    bool flip = false;
    bool allShown = true;
    double whole = 0, snapshot = 0, model = 0, update = 0, nextTurn = 0;
    for (auto _ : state) {
        changes = 0;
        QElapsedTimer clock;
        clock.start();
        undo->beginUndoGrouping();
        task->setDateDue(flip ? QDateTime() : past);
        undo->endUndoGrouping();
        const qint64 grouped = clock.nsecsElapsed();
        context->processPendingChanges();
        const qint64 processed = clock.nsecsElapsed();
        platform::RunLoop::performDisplayIfNeededBlocks();
        const qint64 updated = clock.nsecsElapsed();
        paint(controller);
        const qint64 painted = clock.nsecsElapsed();
        state.SetIterationTime(double(painted - processed) / 1e9);
        whole += double(painted) / 1e3;
        snapshot += double(grouped) / 1e3;
        model += double(processed - grouped) / 1e3;
        update += double(updated - processed) / 1e3;
        allShown = allShown && shownOverdue(cell) == overdueBefore + (flip ? 0 : 1);
        flip = !flip;
        state.counters["counter_changes"] += changes;
        state.PauseTiming();
        // What the edit leaves for the turn after the frame.
        clock.restart();
        platform::RunLoop::runFor(0);
        nextTurn += double(clock.nsecsElapsed()) / 1e3;
        settle();
        state.ResumeTiming();
    }
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    if (flip) {
        task->setDateDue(QDateTime());
        context->processPendingChanges();
        settle();
    }
    if (!allShown) {
        state.SkipWithError("the sidebar's counter did not follow the edit");
        return;
    }
    using benchmark::Counter;
    state.counters["counter_changes"] = Counter(state.counters["counter_changes"], Counter::kAvgIterations);
    state.counters["edit_us"] = Counter(whole, Counter::kAvgIterations);
    state.counters["undo_group_us"] = Counter(snapshot, Counter::kAvgIterations);
    state.counters["model_us"] = Counter(model, Counter::kAvgIterations);
    state.counters["next_turn_us"] = Counter(nextTurn, Counter::kAvgIterations);
    state.counters["display_blocks_us"] = Counter(update, Counter::kAvgIterations);
    state.counters["cells"] = double(cells.size());
    state.counters["idle_frame_us"] = idle * 1e3;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void EditWithProjectsInBackground(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    DocumentWindowController* controller = warmWindow(d);
    switchTo(controller, VLMSidebarTabIdentifierInbox);
    settle();
    SidebarTab* tab = controller->sidebarViewController() ? controller->sidebarViewController()->tabForIdentifier(VLMSidebarTabIdentifierProjects) : nullptr;
    ContentViewController* projects = tab ? tab->existingContentViewController() : nullptr;
    if (!shows(controller, VLMSidebarTabIdentifierInbox) || !projects || !projects->outlineView()) {
        state.SkipWithError("the window does not show the Inbox over a visited Projects pane");
        return;
    }
    VLIOutlineViewController* outline = projects->outlineViewController();
    platform::OutlineView* rows = projects->outlineView();
    // The first parallel project the pane shows open (a new action of a
    // sequential one is not available, so not shown).
    VLMProjectInfo* project = nullptr;
    for (int row = 0; !project && row < rows->numberOfRows(); ++row) {
        BKTreeNode* node = VLIOutlineView::nodeForItem(rows->itemAtRow(row));
        auto* task = dynamic_cast<VLMTask*>(node ? node->modelObject() : nullptr);
        if (task && task->projectInfo() && task->projectInfo()->projectType() == VLMProjectTypeParallel
            && rows->isItemExpanded(rows->itemAtRow(row)))
            project = task->projectInfo();
    }
    if (!project) {
        state.SkipWithError("the Projects pane shows no open parallel project");
        return;
    }
    const int rowCount = rows->numberOfRows();
    settle();
    VLMEditingContext* context = d.document->editingContext();
    platform::UndoManager* undo = d.document->undoManager();
    VLMTask* added = nullptr;
    bool followed = true;
    double background = 0; // the Projects outline's row updates
    // One edit to its painted frame: the model's processing, then the
    // "before the next display" queue, where the outlines update their rows.
    auto edit = [&] {
        QElapsedTimer clock;
        clock.start();
        undo->beginUndoGrouping();
        if (added) {
            context->deleteObject(added);
            added = nullptr;
        } else {
            added = VLMTask::createActionInParent(project->task(), context);
            added->setName(QStringLiteral("Added in the Inbox"));
        }
        undo->endUndoGrouping();
        context->processPendingChanges();
        const qint64 processed = clock.nsecsElapsed();
        outline->updateRowsIfNeeded();
        background += double(clock.nsecsElapsed() - processed) / 1e3;
        paint(controller);
        return double(clock.nsecsElapsed()) / 1e3;
    };
    double whole = 0;
    for (auto _ : state) {
        const double us = edit();
        state.SetIterationTime(us / 1e6);
        whole += us;
        if (outline->treeController())
            followed = followed && rows->numberOfRows() == rowCount + (added ? 1 : 0);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    const double backgroundTotal = background;
    if (added) {
        edit();
        settle();
    }
    if (!followed) {
        state.SkipWithError("the Projects pane in the background did not follow the edits");
        return;
    }
    // The same edits with the Projects outline let go of its rows, as a pane
    // in the background did before it kept them; and the heap the rows hold
    // beyond the outline's pool of row nodes (which it keeps for reuse while
    // it has no rows too), freed as it lets go of them.
    const qint64 before = heapInUse();
    VLMTreeController* tree = outline->treeController();
    outline->setTreeController(nullptr);
    settle();
    const qint64 released = before - heapInUse();
    double without = 0;
    const int runs = int(state.iterations()) + int(state.iterations() % 2);
    for (int i = 0; i < runs; ++i) {
        without += edit();
        settle();
    }
    outline->setTreeController(tree);
    settle();
    using benchmark::Counter;
    state.counters["edit_us"] = Counter(whole, Counter::kAvgIterations);
    state.counters["background_us"] = Counter(backgroundTotal, Counter::kAvgIterations);
    state.counters["edit_rows_let_go_us"] = runs ? without / runs : 0;
    state.counters["rows"] = rowCount;
    state.counters["projects_rows_kib"] = double(released) / 1024;
    if (rows->numberOfRows() != rowCount)
        state.SkipWithError("the Projects outline did not take its rows back");
}

} // namespace

BENCHMARK(FirstVisit)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchPerspective)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarCountersAfterEdit)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EditWithProjectsInBackground)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
