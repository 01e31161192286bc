// The outline widget over 100k rows (1,000 parents of 99 children, all
// expanded) in a 900x700 window under the offscreen platform: the first
// layout and paint after the tree is built, one page of scrolling and its
// paint, and one inserted row and its paint. Only the rows in view have
// widgets, so the widget's cost follows the window, not the rows; the
// "views" counter shows how many row views exist.
#include "PlatformUI/OutlineView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <memory>
#include <vector>

namespace {

using namespace platform;

// Each benchmark calls this before it makes a widget, because Qt needs a QApplication first. The
// static is built on the first call and shared by the later ones.
QApplication& application()
{
    // QApplication takes argc by reference and keeps using argv, so these are static to live as
    // long as the application does.
    static int argc = 1;
    static char name[] = "bench_outline_view";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Children are held by pointer, so an Item keeps its address when its parent's vector grows or
// shifts; the outline's items are these raw addresses.
struct Item {
    QString title;
    std::vector<std::unique_ptr<Item>> children;
};

class TitleCell : public TableCellView {
public:
    // The identifier must equal the one Tree asks makeViewWithIdentifier for, since that lookup is
    // how a used cell is found again.
    TitleCell() : label_(new QLabel(this)) { setIdentifier(QStringLiteral("Title")); }
    void setObjectValue(OutlineItem item) override
    {
        TableCellView::setObjectValue(item);
        label_->setText(static_cast<Item*>(item)->title);
    }

protected:
    void resizeEvent(QResizeEvent*) override { label_->setGeometry(rect().adjusted(4, 0, -4, 0)); }

private:
    QLabel* label_;
};

// Serves as data source and delegate at once. It owns every Item and hands out bare pointers, so
// it has to outlive the outline; the benchmarks declare it first for that reason.
class Tree : public OutlineViewDataSource, public OutlineViewDelegate {
public:
    Tree()
    {
        for (int p = 0; p < 1000; ++p) {
            auto parent = std::make_unique<Item>();
            parent->title = QStringLiteral("Project %1").arg(p);
            for (int c = 0; c < 99; ++c) {
                auto child = std::make_unique<Item>();
                child->title = QStringLiteral("Action %1 of project %2").arg(c).arg(p);
                parent->children.push_back(std::move(child));
            }
            root.children.push_back(std::move(parent));
        }
    }
    int outlineViewNumberOfChildrenOfItem(OutlineView*, OutlineItem item) override
    {
        return int(node(item)->children.size());
    }
    OutlineItem outlineViewChildOfItem(OutlineView*, int index, OutlineItem item) override
    {
        return node(item)->children[size_t(index)].get();
    }
    bool outlineViewIsItemExpandable(OutlineView*, OutlineItem item) override { return !node(item)->children.empty(); }
    TableCellView* outlineViewViewForItem(OutlineView* view, OutlineItem) override
    {
        if (auto* cell = static_cast<TitleCell*>(view->makeViewWithIdentifier(QStringLiteral("Title"), nullptr)))
            return cell;
        return new TitleCell;
    }
    double outlineViewHeightOfRowByItem(OutlineView*, OutlineItem item) override
    {
        // An expanded project takes 30 + 99 * 24 = 2,406 in row heights.
        return node(item)->children.empty() ? 24 : 30;
    }
    // A null item stands for the invisible root, whose children are the projects.
    Item* node(OutlineItem item) { return item ? static_cast<Item*>(item) : &root; }

    Item root;
};

int rowViews(const OutlineView& outline)
{
    int n = 0;
    outline.enumerateAvailableRowViews([&](TableRowView*, int) { ++n; });
    return n;
}

std::unique_ptr<OutlineView> makeOutline(Tree& tree)
{
    auto outline = std::make_unique<OutlineView>();
    outline->setAnimationsEnabled(false);
    outline->resize(900, 700);
    outline->setDelegate(&tree);
    outline->setDataSource(&tree);
    // Comes after the data source is set, as there is nothing to expand before that.
    outline->expandItem(nullptr, true);
    return outline;
}

void BM_FirstLayoutAndPaint(benchmark::State& state)
{
    application();
    Tree tree;
    for (auto _ : state) {
        auto outline = makeOutline(tree);
        outline->show();
        QPixmap frame = outline->grab();
        benchmark::DoNotOptimize(frame);
        state.counters["rows"] = outline->numberOfRows();
        state.counters["views"] = rowViews(*outline);
        // Teardown and the events it leaves behind are kept out of the time and out of the next
        // iteration.
        state.PauseTiming();
        outline.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_PageScrollStepAndPaint(benchmark::State& state)
{
    application();
    Tree tree;
    auto outline = makeOutline(tree);
    outline->show();
    QScrollBar* bar = outline->verticalScrollBar();
    (void)outline->grab();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        // A step that would pass the end goes back to the top: with a page of 700 and a maximum of
        // 1,000 the values run 0, 700, 0.
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        QPixmap frame = outline->grab();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["views"] = rowViews(*outline);
}
BENCHMARK(BM_PageScrollStepAndPaint)->Unit(benchmark::kMicrosecond);

void BM_InsertOneRowAndPaint(benchmark::State& state)
{
    application();
    Tree tree;
    auto outline = makeOutline(tree);
    outline->show();
    // A project in the middle of the document, at the top of the view.
    Item* parent = tree.root.children[500].get();
    // Project 500 is row 500 * 100 = 50,000, and its new first child lands just below it, in view.
    outline->scrollToPoint(QPoint(0, outline->rectOfRow(outline->rowForItem(parent)).top()));
    (void)outline->grab();
    for (auto _ : state) {
        auto item = std::make_unique<Item>();
        item->title = QStringLiteral("New action");
        // The tree changes before the outline is told, so that the data source already answers
        // with the new child.
        parent->children.insert(parent->children.begin(), std::move(item));
        outline->beginUpdates();
        outline->insertItems({0}, parent, TableViewAnimation::Fade);
        outline->endUpdates();
        QPixmap frame = outline->grab();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        // Takes the row out untimed, so each iteration starts from 99 children. The outline drops
        // the row before erase frees the Item it points to.
        outline->removeItems({0}, parent);
        parent->children.erase(parent->children.begin());
        state.ResumeTiming();
    }
    state.counters["views"] = rowViews(*outline);
}
BENCHMARK(BM_InsertOneRowAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
