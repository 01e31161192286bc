// The database window's Projects outline (every project with its actions,
// everything expanded) over the model benchmark's databases of 1k, 10k and
// 100k actions, in a 900x700 window under the offscreen platform, set up as
// the application sets itself up (load actions, colour theme, fonts, the
// display hook):
// - ShowProjectsOutline: building the tree, then the outline over it and its
//   first painted frame (grab()). Counters: tree_ms (the tree controller made
//   and every row loaded), outline_ms (the outline made, reloaded and
//   expanded), paint_ms (shown and painted), first_frame_ms (outline_ms +
//   paint_ms: the time to the first frame once the tree is built).
// - ScrollPageStep: one page of scrolling to the window's own frame (which
//   must have painted the whole view), sampled at up to 200 places spread
//   over the whole height (a real scroll up to each place first, untimed, so
//   the views there are those a scroll leaves); grab_ms is a grab() of the
//   whole outline, which the earlier figures ended with.
// - EditRenameInView / EditCompleteInView: one model edit of an action at the
//   top of the view (a rename; completing it under the remaining filter and
//   taking that back, alternately), processed as the next turn would, then the
//   "before the next display" queue and the frame the shown window paints for
//   it: its posted update request, on which only the dirty region is painted
//   into the backing store (BenchWindowFrame.h). A frame that did not paint
//   the changed row (the renamed title; the row at the completed action's
//   place) fails the benchmark. Counters: row_update_us, the part after the
//   model's processing, of which paint_us is the update request's painting; painted_share, the share of the outline the frame
//   painted, and paint_events its paint events; grab_ms, a grab() of the
//   whole outline right after the frame (nothing changed), which these
//   figures included until they timed the window's own frame.
// Every benchmark reports "views", the row views alive: it follows the window,
// not the number of rows. Animations are off so that the frame measured shows
// the edit's end state.
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/Theme/VLIFontRegistry.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "BenchApplication.h"
#include "BenchDatabaseShape.h"
#include "BenchWindowFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace velloc;

void ensureApplication() { ensureBenchGuiApplication("bench_outline_projects"); }

struct Database {
    // A store behind the context, as a document has (the tags item shows
    // chips only when its editor can complete from the database's tags).
    std::unique_ptr<VLMXMLDataStore> store;
    VLMEditingContext* context = nullptr;
    VLMProjectInfo* middleProject = nullptr; // in the middle, the same shape at every size
    size_t rows = 0;                         // every node of the Projects tree
};

size_t loadAll(BKTreeNode* node)
{
    size_t count = 0;
    for (BKTreeNode* child : node->childNodes())
        count += 1 + loadAll(child);
    return count;
}

Database& database(int actions)
{
    // The application first, so that the databases go before it at exit.
    ensureApplication();
    static std::map<int, Database> made;
    if (auto it = made.find(actions); it != made.end())
        return it->second;
    Database& d = made[actions];
    d.store = std::make_unique<VLMXMLDataStore>();
    d.context = d.store->editingContext();
    VLMEditingContext* c = d.context;
    c->setAutomaticallyProcessesPendingChanges(false);
    c->setSchedulesTimeBoundaries(false);
    BenchDatabaseShape shape;
    shape.inboxItems = true;
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo* project) {
        if (!t && i == actions / 2)
            d.middleProject = project;
    };
    populateBenchDatabase(c, actions, shape);
    c->processPendingChanges();
    return d;
}

int rowViews(const platform::OutlineView& outline)
{
    int n = 0;
    outline.enumerateAvailableRowViews([&](platform::TableRowView*, int) { ++n; });
    return n;
}

// The window with the Projects outline filling it, as the database window has it.
struct Shown {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VLIPlainProjectsOutlineViewController> controller;
    VLIOutlineView* outline = nullptr;

    void makeTree(Database& d)
    {
        controller = std::make_unique<VLIPlainProjectsOutlineViewController>(d.context, nullptr);
        controller->projectsTreeController()->setActionFilter(VLMActionFilterRemaining);
        d.rows = loadAll(controller->projectsTreeController()->rootNode());
    }
    void makeOutline()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        outline = controller->makeOutlineView(window.get());
        outline->setAnimationsEnabled(false);
        layout->addWidget(outline);
    }
    QPixmap showAndPaint()
    {
        window->show();
        QPixmap shot = outline->grab();
        if (const char* path = getenv("SHOT")) shot.save(QString::fromLocal8Bit(path));
        return shot;
    }
    ~Shown()
    {
        // The controller lets go of the outline before the outline goes.
        controller.reset();
        window.reset();
        platform::RunLoop::runFor(0);
    }
};

double ms(qint64 ns) { return double(ns) / 1e6; }

void ShowProjectsOutline(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    double tree = 0, outline = 0, paint = 0;
    int rows = 0, views = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto shown = std::make_unique<Shown>();
        shown->makeTree(d);
        const qint64 treeBuilt = clock.nsecsElapsed();
        qint64 outlineMade = 0, painted = 0;
        {
            // The first frame only: the tree and the database are profiled
            // by the tree benchmarks.
            BenchProfiled profiled;
            shown->makeOutline();
            outlineMade = clock.nsecsElapsed();
            QPixmap frame = shown->showAndPaint();
            benchmark::DoNotOptimize(frame);
            painted = clock.nsecsElapsed();
        }
        tree += ms(treeBuilt);
        outline += ms(outlineMade - treeBuilt);
        paint += ms(painted - outlineMade);
        rows = shown->outline->numberOfRows();
        views = rowViews(*shown->outline);
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    if (size_t(rows) != d.rows) {
        state.SkipWithError("the outline does not show every row of the tree expanded");
        return;
    }
    using benchmark::Counter;
    state.counters["tree_ms"] = Counter(tree, Counter::kAvgIterations);
    state.counters["outline_ms"] = Counter(outline, Counter::kAvgIterations);
    state.counters["paint_ms"] = Counter(paint, Counter::kAvgIterations);
    state.counters["first_frame_ms"] = Counter(outline + paint, Counter::kAvgIterations);
    state.counters["rows"] = rows;
    state.counters["views"] = views;
}

void ScrollPageStep(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    if (!showWindowForFrames(shown.window.get())) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    QScrollBar* bar = shown.outline->verticalScrollBar();
    const int pages = std::max(1, bar->maximum() / std::max(1, bar->pageStep()));
    const int samples = std::min(200, pages);
    int sample = 0;
    int maxViews = 0;
    BenchPaintProbe probe(shown.outline->viewport());
    bool allPainted = true;
    for (auto _ : state) {
        // Untimed: a page scroll to just above this sample's place, painted.
        const int from = int(qint64(bar->maximum() - bar->pageStep()) * sample / std::max(1, samples - 1));
        bar->setValue(std::max(0, from - bar->pageStep()));
        paintWindowFrame(shown.window.get());
        bar->setValue(from);
        paintWindowFrame(shown.window.get());
        runEventLoopTurn();
        paintWindowFrame(shown.window.get());
        sample = (sample + 1) % samples;
        probe.reset();

        {
            BenchProfiled profiled;
            QElapsedTimer clock;
            clock.start();
            bar->setValue(from + bar->pageStep());
            paintWindowFrame(shown.window.get());
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        }
        allPainted = allPainted && probe.paintedShare() > 0.99;
        maxViews = std::max(maxViews, rowViews(*shown.outline));
    }
    if (!allPainted)
        state.SkipWithError("a frame did not paint the rows scrolled into view");
    state.counters["grab_ms"] = BenchPaintProbe(shown.outline).grabMs();
    state.counters["pages"] = pages;
    state.counters["views"] = maxViews;
}

// Shows the window for real frames and paints what is pending, untimed.
bool readyForFrames(Shown& shown)
{
    if (!showWindowForFrames(shown.window.get()))
        return false;
    runEventLoopTurn();
    paintWindowFrame(shown.window.get());
    return true;
}

// An edit of an action at the top of the view, timed from the change until
// the window has painted the frame that shows it. `edit(flip)` changes it,
// `shows(flip)` tells whether the outline shows the change and
// `changed(flip, row)` names the widget the frame must have painted (`row`
// is the edited action's row before the edit).
template <typename Edit, typename Shows, typename Changed>
void editInView(benchmark::State& state, Shown& shown, Database& d, VLMTask* task, Edit edit, Shows shows, Changed changed)
{
    VLMProjectsContentTreeController* tree = shown.controller->projectsTreeController();
    platform::OutlineView* outline = shown.outline;
    // The action a few rows below the top of the view.
    const int row = outline->rowForItem(tree->nodeForObject(task, BKTreeNodeLookupLoadingPath));
    if (row < 3) {
        state.SkipWithError("the action has no row");
        return;
    }
    outline->scrollToPoint(QPoint(0, outline->rectOfRow(row - 3).top()));
    if (!readyForFrames(shown)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    BenchPaintProbe probe(outline);
    double rowUpdate = 0, grab = 0, share = 0;
    qint64 paintNs = 0;
    int paints = 0;
    bool flip = false;
    bool allShown = true, allPainted = true;
    for (auto _ : state) {
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        edit(flip);
        d.context->processPendingChanges();
        const qint64 processed = clock.nsecsElapsed();
        paintWindowFrame(shown.window.get(), &paintNs);
        const qint64 painted = clock.nsecsElapsed();
        state.SetIterationTime(double(painted) / 1e9);
        rowUpdate += double(painted - processed) / 1e3;
        allShown = allShown && shows(flip);
        allPainted = allPainted && probe.covered(changed(flip, row));
        share += probe.paintedShare();
        paints += probe.paints();
        grab += probe.grabMs();
        flip = !flip;
        runEventLoopTurn();
        paintWindowFrame(shown.window.get());
    }
    if (flip)
        edit(flip);
    d.context->processPendingChanges();
    paintWindowFrame(shown.window.get());
    if (!allShown) {
        state.SkipWithError("the frame after the edit does not show it");
        return;
    }
    if (!allPainted) {
        state.SkipWithError("the window's frame after the edit did not paint the changed row");
        return;
    }
    using benchmark::Counter;
    state.counters["row_update_us"] = Counter(rowUpdate, Counter::kAvgIterations);
    state.counters["paint_us"] = Counter(double(paintNs) / 1e3, Counter::kAvgIterations);
    state.counters["grab_ms"] = Counter(grab, Counter::kAvgIterations);
    state.counters["painted_share"] = Counter(share, Counter::kAvgIterations);
    state.counters["paint_events"] = Counter(paints, Counter::kAvgIterations);
    state.counters["views"] = rowViews(*outline);
}

// The cell of `task`'s row, if the row is in view.
VLIPlainTitleTableCellView* cellOf(Shown& shown, VLMTask* task)
{
    BKTreeNode* node = shown.controller->projectsTreeController()->nodeForObject(task);
    const int row = node ? shown.outline->rowForItem(node) : -1;
    platform::TableRowView* rowView = row >= 0 ? shown.outline->rowViewAtRow(row, false) : nullptr;
    return rowView ? qobject_cast<VLIPlainTitleTableCellView*>(rowView->cellView()) : nullptr;
}

// A remaining action without children near the top of the middle project.
VLMTask* leafAction(Database& d, int skip)
{
    for (VLMTask* t : d.middleProject->task()->children()) {
        if (t->children().empty() && t->isRemaining() && skip-- == 0)
            return t;
    }
    return nullptr;
}

void EditRenameInView(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    VLMTask* task = leafAction(d, 0);
    const QString original = task->name();
    const QString renamed = QStringLiteral("Renamed action");
    editInView(state, shown, d, task, [&](bool flip) { task->setName(flip ? original : renamed); },
               [&](bool flip) {
                   VLIPlainTitleTableCellView* cell = cellOf(shown, task);
                   return cell && cell->title() == (flip ? original : renamed);
               },
               [&](bool, int) -> const QWidget* {
                   VLIPlainTitleTableCellView* cell = cellOf(shown, task);
                   return cell ? cell->titleField() : nullptr;
               });
}

void EditCompleteInView(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    VLMTask* task = leafAction(d, 1);
    const int rows = shown.outline->numberOfRows();
    editInView(state, shown, d, task,
               [&](bool flip) {
                   if (flip)
                       task->setDateCompleted(QDateTime());
                   else
                       task->complete();
               },
               [&](bool flip) {
                   // Completed: the row is gone under the remaining filter; back: it is shown again.
                   return flip ? shown.outline->numberOfRows() == rows && cellOf(shown, task)
                               : shown.outline->numberOfRows() == rows - 1 && !cellOf(shown, task);
               },
               [&](bool, int row) -> const QWidget* {
                   // Its place shows its next sibling now, or the action again: the whole row changed.
                   return shown.outline->rowViewAtRow(row, false);
               });
}

} // namespace

BENCHMARK(ShowProjectsOutline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollPageStep)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EditRenameInView)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EditCompleteInView)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- keys on the outline ----
// KeyReturnAddsAction: Return on a selected action row in view, until the
// window's frame shows the new row below it (the new row's title set to edit
// before that frame). KeyIndentAction: Ctrl+] (the Indent menu item's key
// equivalent) on a selected action, until the frame shows it under its
// previous sibling. KeyTabToNextField: Tab in an action's title, one letter
// typed, until the frame shows the rename written and the row's next field
// editing. Each is undone, untimed, before the next press. The frame is the
// window's own (see BenchWindowFrame.h), refused unless it painted the row
// or field that changed.
// Counters: command_us, the part until the key's command returned (the model
// change and the tree hearing it; the rest is the row update and the
// paint); grab_ms, a grab() of the whole outline after the frame.
#include "PlatformUI/Event.h"
#include "PlatformUI/Menu.h"

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLITextField.h"

#include <QKeyEvent>

#include <optional>

namespace {

using namespace velloc;

// The row of `task` a few rows below the top of the view, selected.
bool selectInView(Shown& shown, VLMTask* task)
{
    VLMProjectsContentTreeController* tree = shown.controller->projectsTreeController();
    BKTreeNode* node = tree->nodeForObject(task, BKTreeNodeLookupLoadingPath);
    const int row = node ? shown.outline->rowForItem(node) : -1;
    if (row < 3)
        return false;
    shown.outline->scrollToPoint(QPoint(0, shown.outline->rectOfRow(row - 3).top()));
    tree->setSelectedNodes(std::vector<BKTreeNode*>{node});
    return readyForFrames(shown);
}

// The model's changes processed as the next turn would, then the window's frame.
qint64 untilPainted(Shown& shown, Database& d, QElapsedTimer& clock)
{
    d.context->processPendingChanges();
    paintWindowFrame(shown.window.get());
    return clock.nsecsElapsed();
}

// Untimed: what the turns after an iteration leave, painted.
void settleFrames(Shown& shown, Database& d)
{
    d.context->processPendingChanges();
    runEventLoopTurn();
    paintWindowFrame(shown.window.get());
}

void reportKeyCounters(benchmark::State& state, Shown& shown, double command, double grab)
{
    using benchmark::Counter;
    state.counters["command_us"] = Counter(command, Counter::kAvgIterations);
    state.counters["grab_ms"] = Counter(grab, Counter::kAvgIterations);
    state.counters["views"] = rowViews(*shown.outline);
}

void KeyReturnAddsAction(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    VLMTask* task = leafAction(d, 0);
    VLMTask* parent = task ? task->parent() : nullptr;
    if (!parent || !selectInView(shown, task)) {
        state.SkipWithError("the action has no row");
        return;
    }
    const size_t children = parent->children().size();
    const int rows = shown.outline->numberOfRows();
    const int taskRow = shown.outline->rowForItem(shown.controller->projectsTreeController()->nodeForObject(task));
    BenchPaintProbe probe(shown.outline);
    bool allShown = true, allPainted = true;
    double command = 0, grab = 0;
    for (auto _ : state) {
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(shown.outline, &press);
        const qint64 commanded = clock.nsecsElapsed();
        const qint64 painted = untilPainted(shown, d, clock);
        state.SetIterationTime(double(painted) / 1e9);
        command += double(commanded) / 1e3;
        allShown = allShown && shown.outline->numberOfRows() == rows + 1 && parent->children().size() == children + 1;
        allPainted = allPainted && probe.covered(shown.outline->rowViewAtRow(taskRow + 1, false));
        // Untimed: the new action goes again and the original row is selected.
        state.PauseTiming();
        grab += probe.grabMs();
        shown.controller->commitEditing();
        std::vector<VLMTask*> made;
        for (VLMTask* child : parent->children())
            if (child->name().isEmpty())
                made.push_back(child);
        for (VLMTask* child : made)
            d.context->deleteObject(child);
        settleFrames(shown, d);
        shown.controller->projectsTreeController()->setSelectedNodes(
            std::vector<BKTreeNode*>{shown.controller->projectsTreeController()->nodeForObject(task)});
        settleFrames(shown, d);
        state.ResumeTiming();
    }
    if (!allShown)
        state.SkipWithError("the frame after Return does not show the new row");
    else if (!allPainted)
        state.SkipWithError("the window's frame after Return did not paint the new row");
    reportKeyCounters(state, shown, command, grab);
}

void KeyIndentAction(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    VLMTask* task = leafAction(d, 1);
    VLMTask* parent = task ? task->parent() : nullptr;
    if (!parent || !selectInView(shown, task)) {
        state.SkipWithError("the action has no row");
        return;
    }
    // The Indent item of the Format menu, as the window's key equivalents reach it.
    platform::Menu menu;
    platform::MenuItem* indent = menu.addItem(QStringLiteral("Indent"), QStringLiteral("indent:"), QStringLiteral("]"));
    indent->setKeyEquivalentModifierMask(platform::CommandKeyMask);
    indent->setTarget(shown.controller.get());
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, QStringLiteral("]"));
    VLMProjectsContentTreeController* tree = shown.controller->projectsTreeController();
    BenchPaintProbe probe(shown.outline);
    bool allShown = true, allPainted = true;
    double command = 0, grab = 0;
    for (auto _ : state) {
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        const bool handled = menu.performKeyEquivalent(platform::Event::fromQKeyEvent(press, shown.window.get()));
        const qint64 commanded = clock.nsecsElapsed();
        state.SetIterationTime(double(untilPainted(shown, d, clock)) / 1e9);
        command += double(commanded) / 1e3;
        BKTreeNode* node = tree->nodeForObject(task);
        allShown = allShown && handled && task->parent() != parent && node && shown.outline->rowForItem(node) >= 0
                   && shown.outline->levelForItem(node) == shown.outline->levelForItem(tree->nodeForObject(task->parent())) + 1;
        allPainted = allPainted && node && probe.covered(shown.outline->rowViewForItem(VLIOutlineView::itemForNode(node)));
        // Untimed: back out again, selected.
        state.PauseTiming();
        grab += probe.grabMs();
        platform::Error error;
        tree->setSelectedNodes(std::vector<BKTreeNode*>{node});
        tree->outdentNodes(tree->sortedSelectedNodes(), nullptr, &error);
        settleFrames(shown, d);
        state.ResumeTiming();
    }
    if (!allShown)
        state.SkipWithError("the frame after Ctrl+] does not show the row indented");
    else if (!allPainted)
        state.SkipWithError("the window's frame after Ctrl+] did not paint the indented row");
    reportKeyCounters(state, shown, command, grab);
}

VLITextField* focusedEditingField()
{
    auto* field = qobject_cast<VLITextField*>(QApplication::focusWidget());
    return field && field->isEditing() ? field : nullptr;
}

void KeyTabToNextField(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown;
    shown.makeTree(d);
    shown.makeOutline();
    (void)shown.showAndPaint();
    QApplication::setActiveWindow(shown.window.get());
    VLMTask* task = leafAction(d, 2);
    if (!task || !selectInView(shown, task)) {
        state.SkipWithError("the action has no row");
        return;
    }
    VLMProjectsContentTreeController* tree = shown.controller->projectsTreeController();
    const QString name = task->name();
    BenchPaintProbe probe(shown.outline);
    bool allShown = true, allPainted = true;
    double command = 0, grab = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bool> started;
        shown.controller->editNode(tree->nodeForObject(task), [&](bool ok) { started = ok; });
        if (!started)
            platform::RunLoop::runFor(0); // a deferred start runs one turn later
        VLITextField* field = focusedEditingField();
        if (!started.value_or(false) || !field) {
            state.SkipWithError("the title did not start editing");
            return;
        }
        field->end(false);
        QTest::keyClick(field, Qt::Key_X);
        settleFrames(shown, d);
        probe.reset();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, Qt::Key_Tab);
        const qint64 commanded = clock.nsecsElapsed();
        platform::RunLoop::runFor(0); // the next field starts editing one turn later
        state.SetIterationTime(double(untilPainted(shown, d, clock)) / 1e9);
        command += double(commanded) / 1e3;
        VLITextField* now = focusedEditingField();
        allShown = allShown && task->name() == name + QLatin1Char('x') && now && now != field;
        allPainted = allPainted && probe.covered(now);

        // Untimed: editing ends and the name goes back.
        state.PauseTiming();
        grab += probe.grabMs();
        shown.controller->commitEditing();
        task->setName(name);
        settleFrames(shown, d);
        state.ResumeTiming();
    }
    if (!allShown)
        state.SkipWithError("the frame after Tab does not show the rename and the next field editing");
    else if (!allPainted)
        state.SkipWithError("the window's frame after Tab did not paint the field that took the editing");
    reportKeyCounters(state, shown, command, grab);
}

} // namespace

BENCHMARK(KeyReturnAddsAction)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KeyIndentAction)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KeyTabToNextField)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
