// The content pane's rows as a person sees them: the Projects content
// outline (every project with its actions, expanded) in the fluid layout over
// the model benchmark's databases of 1k, 10k and 100k actions where every
// action has three tags (chips) and a due and a defer date, in a 900x700
// window under the offscreen platform, set up as the application sets itself
// up (load actions, theme, fonts, the display hook):
// - ScrollFluidPage: one page of scrolling and its paint, sampled at up to
//   200 places over the whole height (a real scroll to each place first,
//   untimed, so the rows there are those a scroll leaves). Counters:
//   scroll_ms (the scroll bar moved: rows placed, cells bound), fill_ms (the
//   before-display queue: contents filled) and paint_ms (the window's own
//   frame painted; a frame that did not paint the whole view fails the
//   benchmark), and grab_ms (a grab() of the whole outline, for comparison
//   with the earlier figures, which ended with one).
// - ResizeRelayout: the window made 120 points narrower or wider (alternately)
//   and the visible rows laid out again and painted.
// - TypeInInlineNote: one key typed into the open note of the first action
//   (three paragraphs to begin with), the layouts it asks for done, until the
//   shown window has painted the frame that shows it: its posted update
//   request, on which only the dirty region is painted into the backing
//   store (BenchWindowFrame.h); a frame that did not paint the note where the
//   key went fails the benchmark. What was typed is taken out again every
//   60 keys (untimed), so the note's length, and with it the figure, does not
//   follow the number of iterations. Counters: key_ms (the key and its
//   layouts, without the paint), painted_share (the share of the outline the
//   frame painted) and grab_ms (a grab() of the whole outline with nothing
//   changed, which this figure included until it timed the window's own
//   frame).
// ScrollFluidPage also reports "chips", the fewest tag chips a page showed
// (none fails it). Every benchmark reports "views", the row views alive. Animations are off.
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/TagView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "BenchApplication.h"
#include "BenchDatabaseShape.h"
#include "BenchWindowFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace {

using namespace velloc;

void ensureApplication() { ensureBenchGuiApplication("bench_content_rows"); }

struct Database {
    // A store behind the context, as a document has: the tags item shows
    // chips only when its editor can complete from the database's tags.
    std::unique_ptr<VLMXMLDataStore> store;
    VLMEditingContext* context = nullptr;
    VLMTask* first = nullptr;
};

Database& database(int actions)
{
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
    shape.tagsPerAction = 3;
    shape.everyActionDated = true;
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo*) {
        if (t && !d.first && i % 5 != 0)
            d.first = t;
    };
    populateBenchDatabase(c, actions, shape);
    c->processPendingChanges();
    return d;
}

// The note typed into: three paragraphs that wrap in the 900-point window.
const QString& benchNote()
{
    static const QString note = QStringLiteral(
        "Call the printer about the proofs before Thursday; ask whether the second run can use the heavier paper "
        "and what it does to the price, and whether they can deliver to the office instead of the warehouse.\n"
        "Notes from the last meeting: the cover colour is settled, the index still needs a pass, and the "
        "photographs on pages 12, 31 and 48 come in higher resolution next week.\n"
        "Links: www.example.com/proofs and the shared folder.");
    return note;
}

// The tag chips shown in the outline's rows.
int shownChips(const platform::OutlineView& outline)
{
    int n = 0;
    for (const TagView* chip : outline.viewport()->findChildren<TagView*>())
        n += chip->isVisibleTo(outline.viewport()) ? 1 : 0;
    return n;
}

int rowViews(const platform::OutlineView& outline)
{
    int n = 0;
    outline.enumerateAvailableRowViews([&](platform::TableRowView*, int) { ++n; });
    return n;
}

void settle(Database& d)
{
    for (int turn = 0; turn < 3; ++turn) {
        runEventLoopTurn();
        d.context->processPendingChanges();
    }
    platform::RunLoop::performDisplayIfNeededBlocks();
}

// The Projects content in the content outline, everything expanded.
struct Shown {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VLMProjectsContentTreeController> tree;
    std::unique_ptr<VLIContentOutlineViewController> controller;
    VLIOutlineView* outline = nullptr;

    explicit Shown(Database& d)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        controller = std::make_unique<VLIContentOutlineViewController>();
        controller->setPerspectiveSettings(std::make_shared<VLMBuiltinPerspectiveSettings>(
            *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierProjects)));
        outline = controller->makeOutlineView(window.get());
        outline->setAnimationsEnabled(false);
        layout->addWidget(outline);
        window->show();
        tree = std::make_unique<VLMProjectsContentTreeController>(d.context, nullptr, nullptr);
        tree->setActionFilter(VLMActionFilterRemaining);
        tree->setSourceObjects(VLMFolderChildSections(d.context, nullptr));
        controller->setTreeController(tree.get());
        settle(d);
        // Every row shown: expand until nothing more opens.
        for (int pass = 0, before = -1; pass < 6 && before != outline->numberOfRows(); ++pass) {
            before = outline->numberOfRows();
            platform::IndexSet rows;
            for (int r = 0; r < outline->numberOfRows(); ++r)
                rows.insert(r);
            controller->expandItemsAtIndexes(rows, true);
            settle(d);
        }
        (void)outline->grab();
    }
    ~Shown()
    {
        controller->invalidate();
        controller.reset();
        tree.reset();
        window.reset();
        platform::RunLoop::runFor(0);
    }
};

void ScrollFluidPage(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown(d);
    if (!showWindowForFrames(shown.window.get())) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    QScrollBar* bar = shown.outline->verticalScrollBar();
    // Every row measured first, as the application does between events:
    // a slow run (under callgrind, say) would otherwise measure the rows
    // above each page inside the timed step.
    bar->setValue(bar->maximum());
    settle(d);
    bar->setValue(0);
    settle(d);
    const int pages = std::max(1, bar->maximum() / std::max(1, bar->pageStep()));
    const int samples = std::min(200, pages);
    int sample = 0;
    int maxViews = 0, minChips = std::numeric_limits<int>::max();
    qint64 scrollNs = 0, fillNs = 0, paintNs = 0;
    BenchPaintProbe probe(shown.outline->viewport());
    bool allPainted = true;
    for (auto _ : state) {
        const int from = int(qint64(bar->maximum() - bar->pageStep()) * sample / std::max(1, samples - 1));
        bar->setValue(std::max(0, from - bar->pageStep()));
        paintWindowFrame(shown.window.get());
        bar->setValue(from);
        paintWindowFrame(shown.window.get());
        settle(d);
        paintWindowFrame(shown.window.get());
        sample = (sample + 1) % samples;
        probe.reset();

        qint64 scrolled, filled, painted;
        {
            BenchProfiled profiled;
            QElapsedTimer clock;
            clock.start();
            bar->setValue(from + bar->pageStep());
            scrolled = clock.nsecsElapsed();
            platform::RunLoop::performDisplayIfNeededBlocks();
            filled = clock.nsecsElapsed();
            paintWindowFrame(shown.window.get());
            painted = clock.nsecsElapsed();
        }
        state.SetIterationTime(double(painted) / 1e9);
        scrollNs += scrolled;
        fillNs += filled - scrolled;
        paintNs += painted - filled;
        // A page further on, every row in view is new: the frame painted them all.
        allPainted = allPainted && probe.paintedShare() > 0.99;
        maxViews = std::max(maxViews, rowViews(*shown.outline));
        minChips = std::min(minChips, shownChips(*shown.outline));
    }
    if (!allPainted)
        state.SkipWithError("a frame did not paint the rows scrolled into view");
    else if (minChips == 0)
        state.SkipWithError("a page showed no tag chips");
    using benchmark::Counter;
    state.counters["scroll_ms"] = Counter(double(scrollNs) / 1e6, Counter::kAvgIterations);
    state.counters["fill_ms"] = Counter(double(fillNs) / 1e6, Counter::kAvgIterations);
    state.counters["paint_ms"] = Counter(double(paintNs) / 1e6, Counter::kAvgIterations);
    state.counters["grab_ms"] = BenchPaintProbe(shown.outline).grabMs();
    state.counters["rows"] = shown.outline->numberOfRows();
    state.counters["pages"] = pages;
    state.counters["views"] = maxViews;
    state.counters["chips"] = minChips;
}

void ResizeRelayout(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown(d);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        QElapsedTimer clock;
        clock.start();
        shown.window->resize(narrow ? 780 : 900, 700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        platform::RunLoop::performDisplayIfNeededBlocks();
        QPixmap frame = shown.outline->grab();
        benchmark::DoNotOptimize(frame);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        settle(d);
    }
    state.counters["views"] = rowViews(*shown.outline);
}

void TypeInInlineNote(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    Shown shown(d);
    BKTreeNode* node = shown.tree->nodeForObject(d.first, BKTreeNodeLookupLoadingPath);
    if (!node) {
        state.SkipWithError("the first action has no row");
        return;
    }
    if (d.first->note() != benchNote()) {
        d.first->setNote(benchNote());
        settle(d);
    }
    bool started = false;
    shown.controller->editNoteForNode(node, [&](bool ok) { started = ok; });
    for (int i = 0; i < 20 && !started; ++i)
        settle(d);
    auto* note = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    if (!started || !note) {
        state.SkipWithError("the note of the first action did not open for editing");
        return;
    }
    // Typing goes on at the end of the first paragraph.
    QTextCursor at(note->document()->firstBlock());
    at.movePosition(QTextCursor::EndOfBlock);
    note->setTextCursor(at);
    const int typingStart = at.position();
    if (!showWindowForFrames(shown.window.get())) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    settle(d);
    paintWindowFrame(shown.window.get());
    BenchPaintProbe probe(shown.outline);
    int typed = 0;
    qint64 keyNs = 0;
    double share = 0;
    bool allPainted = true;
    for (auto _ : state) {
        if (typed > 0 && typed % 60 == 0) {
            QTextCursor typedRun = note->textCursor();
            typedRun.setPosition(typingStart, QTextCursor::KeepAnchor);
            typedRun.removeSelectedText();
            settle(d);
            paintWindowFrame(shown.window.get());
        }
        probe.reset();
        const bool space = ++typed % 6 == 0;
        QKeyEvent press(QEvent::KeyPress, space ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, space ? QStringLiteral(" ") : QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, space ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, space ? QStringLiteral(" ") : QStringLiteral("a"));
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(note, &press);
        QApplication::sendEvent(note, &release);
        // What the event loop does before the next frame: the layouts the key asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        platform::RunLoop::performDisplayIfNeededBlocks();
        keyNs += clock.nsecsElapsed();
        paintWindowFrame(shown.window.get());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The line the key went into, where the cursor is now.
        allPainted = allPainted && probe.covered(note->viewport(), note->cursorRect());
        share += probe.paintedShare();
        settle(d);
        paintWindowFrame(shown.window.get());
    }
    if (!allPainted) {
        state.SkipWithError("the window's frame after a key did not paint the note where it went");
        return;
    }
    state.counters["key_ms"] = double(keyNs) / 1e6 / std::max(1, typed);
    state.counters["painted_share"] = share / std::max(1, typed);
    settle(d);
    double grab = 0;
    for (int i = 0; i < 5; ++i)
        grab += probe.grabMs();
    state.counters["grab_ms"] = grab / 5;
    state.counters["note_chars"] = note->toPlainText().size();
    state.counters["views"] = rowViews(*shown.outline);
}

} // namespace

BENCHMARK(ScrollFluidPage)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(iterationsFromEnvironment);
BENCHMARK(ResizeRelayout)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypeInInlineNote)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
