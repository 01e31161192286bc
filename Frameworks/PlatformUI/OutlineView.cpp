#include "PlatformUI/OutlineView.h"

#include "Platform/HugePages.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/OutlineViewAccessibility.h"
#include "PlatformUI/OutlineViewLayout.h"
#include "PlatformUI/OutlineViewScroller.h"
#include "PlatformUI/ScrollView.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

Q_LOGGING_CATEGORY(lcOutlineView, "velloc.platformui.outlineview")

namespace platform {

// ---------------------------------------------------------------------------
// Delegate defaults

void OutlineViewDataSource::outlineViewChildrenOfItem(OutlineView* view, OutlineItem item,
                                                      std::vector<OutlineChildItem>& children)
{
    const int count = outlineViewNumberOfChildrenOfItem(view, item);
    children.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        children.push_back({outlineViewChildOfItem(view, i, item), false});
    for (OutlineChildItem& child : children)
        child.expandable = outlineViewIsItemExpandable(view, child.item);
}

TableCellView* OutlineViewDelegate::outlineViewViewForItem(OutlineView*, OutlineItem) { return nullptr; }
TableRowView* OutlineViewDelegate::outlineViewRowViewForItem(OutlineView*, OutlineItem) { return nullptr; }
double OutlineViewDelegate::outlineViewHeightOfRowByItem(OutlineView* view, OutlineItem) { return view->rowHeight(); }

// ---------------------------------------------------------------------------
// Cells and rows

TableCellView::TableCellView(QWidget* parent) : QWidget(parent) {}

TableRowView* TableCellView::enclosingRowView() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* row = qobject_cast<TableRowView*>(w))
            // A queued cell waits in the row view that showed it, which no longer does.
            return w == parentWidget() && row->cellView() != this ? nullptr : row;
    return nullptr;
}

TableRowView::TableRowView(QWidget* parent) : QWidget(parent) {}

void TableRowView::keepAboveCell(QWidget* child)
{
    if (!child || !cell_ || child->parentWidget() != this || cell_->parentWidget() != this)
        return;
    const QObjectList& kids = children();
    if (kids.indexOf(child) < kids.indexOf(cell_))
        child->raise();
}

void TableRowView::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    if (cell_)
        cell_->rowSelectionDidChange();
}

void TableRowView::setPreviousRowSelected(bool selected)
{
    if (previousSelected_ == selected)
        return;
    previousSelected_ = selected;
    update();
}

void TableRowView::setNextRowSelected(bool selected)
{
    if (nextSelected_ == selected)
        return;
    nextSelected_ = selected;
    update();
}

void TableRowView::setEmphasized(bool emphasized)
{
    if (emphasized_ == emphasized)
        return;
    emphasized_ = emphasized;
    update();
}

QColor TableRowView::selectionColor() const
{
    const QPalette& pal = palette();
    const QColor active = pal.color(QPalette::Active, QPalette::Highlight);
    if (emphasized_)
        return active;
    const QColor inactive = pal.color(QPalette::Inactive, QPalette::Highlight);
    if (inactive != active)
        return inactive;
    // Styles that do not tell the two apart: halfway to the window colour, so
    // an unfocused selection reads as such in light and dark palettes alike.
    const QColor window = pal.color(QPalette::Active, QPalette::Window);
    return QColor::fromRgbF((active.redF() + window.redF()) / 2, (active.greenF() + window.greenF()) / 2,
                            (active.blueF() + window.blueF()) / 2);
}

void TableRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBackground(painter, rect());
    if (selected_)
        drawSelection(painter, emphasisRect());
}

void TableRowView::drawBackground(QPainter& painter, const QRect& rect)
{
    if (backgroundColor_.isValid())
        painter.fillRect(rect, backgroundColor_);
}

void TableRowView::drawSelection(QPainter& painter, const QRect& rect) { painter.fillRect(rect, selectionColor()); }

OutlineDisclosureButton::OutlineDisclosureButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

void OutlineDisclosureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath path;
    if (isChecked()) { // pointing down
        path.moveTo(r.left(), r.top() + r.height() * 0.25);
        path.lineTo(r.right(), r.top() + r.height() * 0.25);
        path.lineTo(r.center().x(), r.bottom() - r.height() * 0.15);
    } else { // pointing right
        path.moveTo(r.left() + r.width() * 0.25, r.top());
        path.lineTo(r.left() + r.width() * 0.25, r.bottom());
        path.lineTo(r.right() - r.width() * 0.15, r.center().y());
    }
    path.closeSubpath();
    QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (!isDown())
        color.setAlphaF(color.alphaF() * 0.7);
    painter.fillPath(path, color);
}

// ---------------------------------------------------------------------------
// The outline's private state

namespace {

// Rows with views beyond each edge of the view, once the first frame is
// painted: they serve scrolling, which cannot come before it, and every new
// cell costs its making, its measuring and its first contents.
constexpr int RowMargin = 2;
// Up to this many rows without a height are measured as soon as they come;
// beyond it they count the default row height until a geometry question
// reaches them or the idle measuring does. A first frame needs the heights of
// the rows in view, not of every row, and a rich row can take half a
// millisecond to measure: a pane of a thousand would hold up its switch.
constexpr size_t EagerMeasureLimit = 100;
constexpr int IdleMeasureSliceMs = 2;

// Items to their nodes: open addressing with linear probing. An outline of
// 100k rows makes and looks up a node per row, and a node-based map pays an
// allocation and a cache miss or two for each. The null item is never stored
// (it is the root's).
template <class Value>
class ItemMap {
public:
    size_t size() const { return size_; }
    // Room for `count` keys without growing: a reload names every node
    // before it looks any up, and each growth moves every key again.
    void reserve(size_t count)
    {
        size_t capacity = std::max<size_t>(16, slots_.size());
        while ((count + 1) * 2 > capacity)
            capacity *= 2;
        if (capacity != slots_.size())
            rehash(capacity);
    }
    // Starts reading the slot a key goes to: a large map misses the cache
    // on every key, and misses started together overlap.
    void prefetch(const void* key) const
    {
        if (key && !slots_.empty())
            __builtin_prefetch(&slots_[hash(key) & mask_], 1);
    }
    Value* find(const void* key) const
    {
        if (!key || slots_.empty())
            return nullptr;
        for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i].key == key)
                return slots_[i].value;
            if (!slots_[i].key)
                return nullptr;
        }
    }
    void set(const void* key, Value* value)
    {
        if (!key)
            return;
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        size_t i = hash(key) & mask_;
        while (slots_[i].key && slots_[i].key != key)
            i = (i + 1) & mask_;
        if (!slots_[i].key)
            ++size_;
        slots_[i] = {key, value};
    }
    // Forgets `key` if it maps to `value`.
    void erase(const void* key, const Value* value)
    {
        if (!key || slots_.empty())
            return;
        size_t i = hash(key) & mask_;
        while (slots_[i].key != key) {
            if (!slots_[i].key)
                return;
            i = (i + 1) & mask_;
        }
        if (slots_[i].value != value)
            return;
        // Backward shift: later entries of the run move up into the hole
        // unless their home lies cyclically after it.
        for (size_t j = i;;) {
            j = (j + 1) & mask_;
            if (!slots_[j].key)
                break;
            const size_t home = hash(slots_[j].key) & mask_;
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = {};
        --size_;
    }

private:
    struct Slot {
        const void* key = nullptr;
        Value* value = nullptr;
    };
    static size_t hash(const void* key)
    {
        auto x = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x);
    }
    void grow() { rehash(std::max<size_t>(16, slots_.size() * 2)); }
    void rehash(size_t capacity)
    {
        std::vector<Slot, HugePageAllocator<Slot>> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.key)
                set(slot.key, slot.value);
    }
    std::vector<Slot, HugePageAllocator<Slot>> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
};

} // namespace

namespace {
constexpr char ReuseHolderProperty[] = "platform.reuseHolder";

// The children lists of an outline's nodes come from blocks the outline
// owns, by size class (powers of two), freed lists waiting for the next of
// their class: a reload of 100k rows makes a list for every parent, and the
// heap, fragmented by the outline it replaces, took longer over those than
// over the rest of the reload. Lists longer than the largest class go to
// the heap.
class ChildListArena {
public:
    void* allocate(size_t count)
    {
        const unsigned sizeClass = classOf(count);
        if (sizeClass >= Classes)
            return ::operator new(count * sizeof(void*));
        if (FreeChunk* chunk = free_[sizeClass]) {
            free_[sizeClass] = chunk->next;
            return chunk;
        }
        const size_t bytes = sizeof(void*) << sizeClass;
        if (blockUsed_ + bytes > blockBytes_) {
            // Each block twice the last, up to a huge page.
            blockBytes_ = std::min(blocks_.empty() ? FirstBlockBytes : blockBytes_ * 2, HugePageSize);
            blocks_.emplace_back(blockBytes_);
            blockUsed_ = 0;
        }
        void* chunk = blocks_.back().data() + blockUsed_;
        blockUsed_ += bytes;
        return chunk;
    }
    void deallocate(void* chunk, size_t count)
    {
        const unsigned sizeClass = classOf(count);
        if (sizeClass >= Classes) {
            ::operator delete(chunk);
            return;
        }
        auto* freed = static_cast<FreeChunk*>(chunk);
        freed->next = free_[sizeClass];
        free_[sizeClass] = freed;
    }

private:
    struct FreeChunk {
        FreeChunk* next;
    };
    // The smallest class holding `count` pointers: 1, 2, 4, … 1024.
    static unsigned classOf(size_t count) { return count <= 1 ? 0 : unsigned(std::bit_width(count - 1)); }
    static constexpr unsigned Classes = 11;
    static constexpr size_t FirstBlockBytes = 64 * 1024;
    std::vector<std::vector<std::byte, HugePageAllocator<std::byte>>> blocks_;
    size_t blockBytes_ = 0;
    size_t blockUsed_ = 0;
    FreeChunk* free_[Classes] = {};
};

// A children list's allocator: the outline's arena, or the heap for a list
// made without one (a node being reset).
template <class T>
struct ChildListAllocator {
    static_assert(sizeof(T) == sizeof(void*));
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    ChildListArena* arena = nullptr;
    ChildListAllocator() = default;
    explicit ChildListAllocator(ChildListArena* owner) : arena(owner) {}
    template <class U>
    ChildListAllocator(const ChildListAllocator<U>& other) : arena(other.arena)
    {
    }
    T* allocate(size_t count)
    {
        return arena ? static_cast<T*>(arena->allocate(count)) : std::allocator<T>().allocate(count);
    }
    void deallocate(T* chunk, size_t count)
    {
        if (arena)
            arena->deallocate(chunk, count);
        else
            std::allocator<T>().deallocate(chunk, count);
    }
    friend bool operator==(const ChildListAllocator& a, const ChildListAllocator& b) { return a.arena == b.arena; }
};
} // namespace

struct OutlineView::Private {
    struct Node;
    using ChildList = std::vector<Node*, ChildListAllocator<Node*>>;
    struct Node {
        OutlineItem item = nullptr;
        Node* parent = nullptr;
        ChildList children;
        TableRowView* rowView = nullptr;
        int row = -1; // cached; valid when rows[row] == this
        bool childrenLoaded = false;
        bool expanded = false;
        bool expandable = false;
        bool selected = false;
        unsigned mark = 0;
    };

    struct RowAnimation {
        QPointer<TableRowView> view;
        int fromY = 0;
        int toY = 0;
        QPointer<QGraphicsOpacityEffect> effect;
    };

    explicit Private(OutlineView* outline) : q(outline)
    {
        root.expanded = true;
        root.expandable = true;
    }

    OutlineView* q;
    // Before the nodes: their children lists go back to it as they go.
    ChildListArena childLists;
    Node root;
    ItemMap<Node> nodes;
    // The data source's answers for the level being loaded, kept for the next.
    std::vector<OutlineChildItem> childAnswers;

    // The visible rows, in order, and their heights. A row not measured yet
    // has the default height (rowHeight) and measured[row] false; every row
    // before measuredEnd is measured.
    std::vector<Node*> rows;
    std::vector<int> heights;
    std::vector<char> measured;
    size_t unmeasuredCount = 0;
    size_t measuredEnd = 0;
    bool measuring = false;
    bool idleMeasureScheduled = false;
    size_t renumberFrom = 0;
    // Expansions inside a batch change only the nodes; the rows are made
    // again from them once, when next asked for (ensureRows), instead of
    // each expansion moving every row after it.
    bool rowsStale = false;
    unsigned long long rowsGeneration = 0;
    RowOffsets offsets;
    // The offsets hold for the rows before this one; the rest is built again
    // when next asked for (OffsetsClean: all hold).
    static constexpr size_t OffsetsClean = size_t(-1);
    size_t offsetsDirtyFrom = 0;
    // And this many rows at the end are the same rows with the same heights
    // (shifted, when rows went in or out before them).
    size_t offsetsKeptTail = 0;
    bool offsetsDirty() const { return offsetsDirtyFrom != OffsetsClean; }
    void invalidateOffsetsFrom(size_t row) { invalidateOffsets(row, 0); }
    void invalidateOffsets(size_t row, size_t keptTail)
    {
        offsetsKeptTail = offsetsDirty() ? std::min(offsetsKeptTail, keptTail) : keptTail;
        offsetsDirtyFrom = std::min(offsetsDirtyFrom, row);
    }
    // A row's height changed: in place while the offsets hold, else the
    // rebuild starts no later than it.
    void offsetsNoteHeight(size_t row, int height)
    {
        if (!offsetsDirty())
            offsets.setHeight(int(row), height);
        else
            invalidateOffsets(row, heights.size() - row - 1);
    }

    std::unordered_set<Node*> pendingHeights;
    // Expansions whose rows went in at once during the current batch.
    int batchSplices = 0;
    // A reload inside the batch left its rows unmeasured.
    bool measureFewAfterBatch = false;
    static constexpr int MaxSplicesPerBatch = 8;
    bool applyingHeights = false;
    bool displayScheduled = false;
    bool needsLayout = false;
    bool inLayout = false;
    bool layoutAgain = false;
    bool accessibilityDirty = false;
    bool destroying = false;
    // Until the viewport first paints, only the rows in view get views (see
    // RowMargin); a layout that left out rows beyond the view lays out again
    // when idle after that paint.
    bool firstFramePainted = false;
    bool marginDeferred = false;
    void noteViewportPainted()
    {
        if (firstFramePainted)
            return;
        firstFramePainted = true;
        if (!std::exchange(marginDeferred, false))
            return;
        QPointer<OutlineView> guard(q);
        RunLoop::performWhenIdle([guard] {
            if (!guard || guard->d_->destroying)
                return;
            guard->d_->needsLayout = true;
            guard->d_->layoutRows();
        }, q);
    }

    // Views.
    std::unordered_set<Node*> live; // nodes that have row views
    std::unordered_map<const TableRowView*, Node*> nodeOfView;
    QHash<QString, std::vector<QPointer<TableRowView>>> rowQueue;
    QHash<QString, std::vector<QPointer<QWidget>>> viewQueue;
    // Where queued cells wait (see isViewFreeForReuse); made on first use.
    QPointer<QWidget> reuseHolder;
    // The row view a cell is being asked for: its own queued cell comes back first.
    TableRowView* attachingRowView = nullptr;
    // While a row view is being asked for: the identifier of the cell it will
    // show, so one still holding such a cell comes back first.
    QString acquiringCellIdentifier;
    // Inside a layout pass, views going to the queues are hidden only at the
    // pass's end, and only if no row took them back meanwhile: a page scroll
    // hands most of them straight to the rows coming in, and hiding a row's
    // subtree and showing it again costs an event (and a posted update) per
    // widget in it.
    bool deferringHides = false;
    std::vector<QPointer<QWidget>> pendingHides;
    void hideWhenQueued(QWidget* view)
    {
        if (deferringHides)
            pendingHides.push_back(view);
        else
            view->hide();
    }
    void hideViewsLeftInQueues()
    {
        deferringHides = false;
        std::vector<QPointer<QWidget>> pending;
        pending.swap(pendingHides);
        // Row views first: hiding one hides its cell's widgets with it, once.
        for (const QPointer<QWidget>& view : pending)
            if (auto* rowView = qobject_cast<TableRowView*>(view.data()); rowView && !rowView->outline_)
                rowView->hide();
        for (const QPointer<QWidget>& view : pending)
            if (view && !qobject_cast<TableRowView*>(view.data()) && OutlineView::isViewFreeForReuse(view))
                view->hide();
    }
    QWidget* holder()
    {
        if (!reuseHolder) {
            reuseHolder = new QWidget(q);
            reuseHolder->setObjectName(QStringLiteral("reuse-queue"));
            reuseHolder->setProperty(ReuseHolderProperty, true);
            reuseHolder->setGeometry(0, 0, 0, 0);
            reuseHolder->hide();
        }
        return reuseHolder;
    }
    QSet<QObject*> knownCells;
    QSet<QAbstractButton*> wiredButtons;
    Qt::KeyboardModifiers disclosureModifiers;
    bool disclosureModifiersValid = false;

    // Selection.
    std::unordered_set<Node*> selection;
    Node* anchor = nullptr;
    Node* lead = nullptr;
    bool selectionDirty = false;
    bool mouseTracking = false;
    bool selectionChangedWhileTracking = false;
    int pendingSingleSelectRow = -1;
    QPoint pressPos;
    bool dragSelecting = false;
    bool emphasized = false;

    // Batches and animation.
    bool batchAnimated = false;
    bool batchHeightsAnimated = false;
    std::unordered_set<Node*> batchInserted;
    QPointer<QVariantAnimation> animation;
    std::vector<RowAnimation> animations;

    // Type select.
    QString typed;
    QElapsedTimer typedTimer;

    // Accessibility: interfaces made for rows, by row.
    std::unordered_map<int, QAccessible::Id> accessibleRows;

    unsigned markEpoch = 0;

    // -- nodes -------------------------------------------------------------

    Node* nodeFor(OutlineItem item) const
    {
        if (!item)
            return const_cast<Node*>(&root);
        return nodes.find(item);
    }

    int rowOf(const Node* node)
    {
        if (node == &root)
            return -1;
        ensureRows();
        auto valid = [this, node] {
            return node->row >= 0 && size_t(node->row) < rows.size() && rows[size_t(node->row)] == node;
        };
        if (valid())
            return node->row;
        // Rows before renumberFrom know their index; number on from there
        // only as far as this node (ascending inserts stay cheap).
        while (renumberFrom < rows.size()) {
            Node* n = rows[renumberFrom];
            n->row = int(renumberFrom);
            ++renumberFrom;
            if (n == node)
                return n->row;
        }
        return -1;
    }

    // Whether the node's children have rows (the root, or an expanded node with a row).
    bool showsChildren(Node* node)
    {
        if (node == &root)
            return true;
        return node->expanded && rowOf(node) >= 0;
    }

    // Whether a node has a row, from the nodes alone (the rows are the
    // visible nodes flattened): every node above it is expanded, up to the root.
    bool isShown(const Node* node) const
    {
        if (node == &root)
            return true;
        for (const Node* up = node->parent; up; up = up->parent) {
            if (up == &root)
                return true;
            if (!up->expanded)
                return false;
        }
        return false;
    }

    void ensureRows()
    {
        if (rowsStale)
            flattenRows();
    }

    // Makes the rows again from the nodes. Nodes that had rows keep their
    // heights; the others are measured.
    void flattenRows()
    {
        rowsStale = false;
        ++rowsGeneration;
        for (; renumberFrom < rows.size(); ++renumberFrom)
            rows[renumberFrom]->row = int(renumberFrom);
        std::vector<Node*> previous;
        previous.swap(rows);
        std::vector<int> previousHeights;
        previousHeights.swap(heights);
        std::vector<char> previousMeasured;
        previousMeasured.swap(measured);
        // Every node the outline knows is an upper bound, and growing a
        // vector of 100k rows step by step copies it a dozen times.
        rows.reserve(std::max(previous.size(), nodes.size()));
        for (Node* child : root.children)
            appendVisibleSubtree(child, rows);
        heights.assign(rows.size(), estimatedHeight());
        measured.assign(rows.size(), 0);
        unmeasuredCount = 0;
        measuredEnd = rows.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            Node* node = rows[i];
            const int was = node->row;
            if (was >= 0 && size_t(was) < previous.size() && previous[size_t(was)] == node && previousMeasured[size_t(was)]) {
                heights[i] = previousHeights[size_t(was)];
                measured[i] = 1;
            } else {
                ++unmeasuredCount;
                measuredEnd = std::min(measuredEnd, i);
            }
        }
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->row = int(i);
        renumberFrom = rows.size();
        invalidateOffsetsFrom(0);
        accessibilityDirty = true;
        needsLayout = true;
        // The delegate may ask about rows while it measures: they are in place.
        measureIfFew();
    }

    int estimatedHeight() const { return std::max(1, int(std::lround(q->rowHeight_))); }

    void measureRow(size_t i)
    {
        Node* node = rows[i];
        const int h = measure(node);
        if (i >= rows.size() || rows[i] != node || measured[i])
            return; // the delegate changed the rows while it measured
        measured[i] = 1;
        --unmeasuredCount;
        if (heights[i] != h) {
            heights[i] = h;
            offsetsNoteHeight(i, h);
        }
    }

    // Measures the rows before `end` that are not.
    void measureUpTo(size_t end)
    {
        end = std::min(end, rows.size());
        if (measuredEnd >= end || measuring)
            return;
        measuring = true;
        for (size_t i = measuredEnd; i < end && i < rows.size(); ++i)
            if (!measured[i])
                measureRow(i);
        measuring = false;
        advanceMeasuredEnd();
    }

    void advanceMeasuredEnd()
    {
        measuredEnd = std::min(measuredEnd, rows.size());
        while (measuredEnd < rows.size() && measured[measuredEnd])
            ++measuredEnd;
    }

    void measureIfFew()
    {
        if (unmeasuredCount == 0 || unmeasuredCount > EagerMeasureLimit || measuring)
            return;
        measureUpTo(rows.size());
    }

    // Measures rows from the top until the measured ones reach document y
    // `end` (or every row is measured).
    void measureToOffset(std::int64_t end)
    {
        if (measuring || measuredEnd >= rows.size())
            return;
        ensureOffsets();
        measuring = true;
        while (measuredEnd < rows.size() && !offsetsDirty() && measuredEnd < size_t(offsets.size())
               && offsets.offsetOfRow(int(measuredEnd)) < end) {
            if (!measured[measuredEnd])
                measureRow(measuredEnd);
            ++measuredEnd;
        }
        measuring = false;
        advanceMeasuredEnd();
    }

    // The rest is measured when the run loop is idle, a small slice at a
    // time, so that the scroll range becomes exact without holding up a key
    // press or the frame that answers it.
    void scheduleIdleMeasuring()
    {
        if (idleMeasureScheduled || unmeasuredCount == 0 || destroying)
            return;
        idleMeasureScheduled = true;
        platform::RunLoop::performWhenIdle([this] {
            idleMeasureScheduled = false;
            if (destroying || unmeasuredCount == 0)
                return;
            if (q->updateNesting_ > 0 || inLayout || measuring) {
                scheduleIdleMeasuring();
                return;
            }
            ensureOffsets();
            QElapsedTimer slice;
            slice.start();
            measuring = true;
            while (measuredEnd < rows.size() && slice.elapsed() < IdleMeasureSliceMs) {
                if (!measured[measuredEnd])
                    measureRow(measuredEnd);
                ++measuredEnd;
            }
            measuring = false;
            advanceMeasuredEnd();
            // Rows above the bottom of the view were measured by the layout:
            // only the scroll range moves.
            updateScrollRange();
            scheduleIdleMeasuring();
        }, q);
    }

    static Node* lastVisibleDescendant(Node* node)
    {
        while (node->expanded && !node->children.empty())
            node = node->children.back();
        return node;
    }

    // The row at which the child at `index` of a parent that shows its
    // children goes (the children before it are in place).
    int insertionRow(Node* parent, size_t index)
    {
        if (index == 0)
            return parent == &root ? 0 : rowOf(parent) + 1;
        return rowOf(lastVisibleDescendant(parent->children[index - 1])) + 1;
    }

    static void appendVisibleSubtree(Node* node, std::vector<Node*>& out)
    {
        out.push_back(node);
        if (node->expanded)
            for (Node* child : node->children)
                appendVisibleSubtree(child, out);
    }

    static size_t visibleDescendantCount(const Node* node)
    {
        if (!node->expanded)
            return 0;
        size_t count = 0;
        for (const Node* child : node->children)
            count += 1 + visibleDescendantCount(child);
        return count;
    }

    int measure(Node* node)
    {
        double h = q->delegate_ ? q->delegate_->outlineViewHeightOfRowByItem(q, node->item) : q->rowHeight_;
        if (!(h >= 1))
            h = 1;
        return int(std::lround(h));
    }

    // `measureNow`: rows few enough are measured at once (a batch's expansions
    // leave them to be measured when reached, as rows made at its end are).
    void insertRows(size_t at, const std::vector<Node*>& block, bool measureNow = true)
    {
        if (block.empty())
            return;
        assert(!rowsStale);
        ++rowsGeneration;
        // The rows go in first and are measured in place: a delegate that
        // asks for a row while it measures finds it near, instead of
        // numbering every row after it in search of one that is not there.
        const size_t after = rows.size() - at;
        rows.insert(rows.begin() + long(at), block.begin(), block.end());
        heights.insert(heights.begin() + long(at), block.size(), estimatedHeight());
        measured.insert(measured.begin() + long(at), block.size(), 0);
        unmeasuredCount += block.size();
        if (measuredEnd >= at)
            measuredEnd = at;
        renumberFrom = std::min(renumberFrom, at);
        invalidateOffsets(at, after);
        accessibilityDirty = true;
        needsLayout = true;
        if (!measureNow)
            return;
        if (block.size() <= EagerMeasureLimit && !measuring) {
            measuring = true;
            for (size_t i = 0; i < block.size(); ++i)
                if (at + i < rows.size() && rows[at + i] == block[i] && !measured[at + i])
                    measureRow(at + i);
            measuring = false;
            advanceMeasuredEnd();
        }
        measureIfFew();
    }

    void eraseRows(size_t at, size_t count)
    {
        if (count == 0)
            return;
        assert(!rowsStale);
        ++rowsGeneration;
        const size_t after = rows.size() - at - count;
        rows.erase(rows.begin() + long(at), rows.begin() + long(at + count));
        heights.erase(heights.begin() + long(at), heights.begin() + long(at + count));
        for (size_t i = at; i < at + count; ++i)
            if (!measured[i])
                --unmeasuredCount;
        measured.erase(measured.begin() + long(at), measured.begin() + long(at + count));
        if (measuredEnd >= at + count)
            measuredEnd -= count;
        else if (measuredEnd > at)
            measuredEnd = at;
        renumberFrom = std::min(renumberFrom, at);
        invalidateOffsets(at, after);
        accessibilityDirty = true;
        needsLayout = true;
    }

    // Takes the rows of a node's descendants out (the node keeps its own row).
    void hideDescendantRows(Node* node, bool releaseViews)
    {
        ensureRows();
        const size_t count = node == &root ? rows.size() : visibleDescendantCount(node);
        if (count == 0)
            return;
        const int start = node == &root ? 0 : rowOf(node) + 1;
        if (start < 0 || (node != &root && rowOf(node) < 0))
            return;
        if (releaseViews)
            for (size_t i = size_t(start); i < size_t(start) + count; ++i)
                if (rows[i]->rowView)
                    releaseRowView(rows[i], -1);
        eraseRows(size_t(start), count);
    }

    void showDescendantRows(Node* node, bool measureNow = true)
    {
        ensureRows();
        if (!showsChildren(node))
            return;
        std::vector<Node*> block;
        for (Node* child : node->children)
            appendVisibleSubtree(child, block);
        insertRows(node == &root ? 0 : size_t(rowOf(node)) + 1, block, measureNow);
    }

    Node* makeNode(OutlineItem item, Node* parent)
    {
        Node* node = allocateNode();
        node->item = item;
        node->parent = parent;
        node->expandable = q->dataSource_ && q->dataSource_->outlineViewIsItemExpandable(q, item);
        nodes.set(item, node);
        return node;
    }

    void freeSubtree(Node* node)
    {
        for (Node* child : node->children)
            freeSubtree(child);
        freeNode(node);
    }

    // Nodes come from blocks the outline owns: an allocation for each row
    // would cost more than the rest of making 100k of them. A freed node
    // waits on a list (linked through `parent`) for the next. Nodes are made
    // in a block's room as they are needed (a block reserved for more rows
    // than come costs nothing for the rest); a block of a huge page or more
    // is made of huge pages (HugePages.h), so that a reload of many rows
    // takes a fault per 2 MB of them rather than per 4 KB.
    struct NodeBlock {
        Node* nodes;
        size_t capacity;
        size_t used = 0;
        explicit NodeBlock(size_t count) : nodes(HugePageAllocator<Node>().allocate(count)), capacity(count) {}
        NodeBlock(NodeBlock&& other) noexcept
            : nodes(std::exchange(other.nodes, nullptr)), capacity(other.capacity), used(std::exchange(other.used, 0))
        {
        }
        NodeBlock(const NodeBlock&) = delete;
        NodeBlock& operator=(const NodeBlock&) = delete;
        NodeBlock& operator=(NodeBlock&&) = delete;
        ~NodeBlock()
        {
            if (!nodes)
                return;
            std::destroy_n(nodes, used);
            HugePageAllocator<Node>().deallocate(nodes, capacity);
        }
        bool full() const { return used == capacity; }
        Node* make() { return new (nodes + used++) Node; }
    };
    std::vector<NodeBlock> nodeBlocks;
    size_t freeNodeCount = 0;
    Node* freeNodes = nullptr;
    static constexpr size_t NodesPerHugePage = HugePageSize / sizeof(Node);

    // Room for `count` more nodes in one block: a reload told how many rows
    // it may reach makes them side by side, in huge pages when many.
    void reserveNodes(size_t count)
    {
        const size_t room = freeNodeCount + (nodeBlocks.empty() ? 0 : nodeBlocks.back().capacity - nodeBlocks.back().used);
        if (count > room && count - room >= NodesPerHugePage / 2)
            nodeBlocks.emplace_back(std::max(count - room, NodesPerHugePage));
    }

    Node* allocateNode()
    {
        Node* node = freeNodes;
        if (node) {
            freeNodes = node->parent;
            node->parent = nullptr;
            --freeNodeCount;
        } else {
            // Each block twice the last, up to a huge page.
            if (nodeBlocks.empty() || nodeBlocks.back().full())
                nodeBlocks.emplace_back(nodeBlocks.empty() ? 256 : std::min(nodeBlocks.back().capacity * 2, NodesPerHugePage));
            node = nodeBlocks.back().make();
        }
        node->children = ChildList(ChildListAllocator<Node*>(&childLists));
        return node;
    }

    void freeNode(Node* node)
    {
        *node = Node{};
        node->parent = freeNodes;
        freeNodes = node;
        ++freeNodeCount;
    }

    void updateEmphasis()
    {
        QWidget* focus = QApplication::focusWidget();
        const bool value = q->isActiveWindow() && focus && (focus == q || q->isAncestorOf(focus));
        if (value == emphasized)
            return;
        emphasized = value;
        refreshRowStates();
    }

    // Forgets a subtree that has no rows any more.
    void deleteSubtree(Node* node)
    {
        for (Node* child : node->children)
            deleteSubtree(child);
        node->children.clear();
        if (node->rowView)
            releaseRowView(node, -1);
        nodes.erase(node->item, node);
        if (node->selected) {
            selection.erase(node);
            selectionDirty = true;
        }
        pendingHeights.erase(node);
        batchInserted.erase(node);
        if (anchor == node)
            anchor = nullptr;
        if (lead == node)
            lead = nullptr;
        freeNode(node);
    }

    // Asks the data source for a node's children again. Children that are the
    // same items keep their nodes (expansion, selection, views); expanded
    // ones are asked again in turn. Rows are not touched: the caller takes
    // the node's descendant rows out before and puts them back after.
    void reconcileChildren(Node* node)
    {
        ChildList old = std::move(node->children);
        node->children = ChildList(ChildListAllocator<Node*>(&childLists));
        const unsigned epoch = ++markEpoch;
        // A node expanding for the first time has no children to keep: most
        // of those an outline of every row expanded meets.
        std::unordered_map<OutlineItem, Node*> byItem;
        if (!old.empty()) {
            byItem.reserve(old.size());
            for (Node* child : old)
                byItem.emplace(child->item, child);
        }
        // The scratch list is taken, not shared: a data source may call back.
        std::vector<OutlineChildItem> answers = std::move(childAnswers);
        answers.clear();
        if (q->dataSource_)
            q->dataSource_->outlineViewChildrenOfItem(q, node->item, answers);
        if (!answers.empty()) {
            node->children.reserve(answers.size());
            nodes.reserve(nodes.size() + answers.size());
        }
        for (const OutlineChildItem& answer : answers) {
            OutlineItem item = answer.item;
            Node* child = nullptr;
            auto it = byItem.find(item);
            if (it != byItem.end() && it->second->mark != epoch) {
                child = it->second;
            } else {
                child = allocateNode();
                child->item = item;
                child->parent = node;
            }
            child->mark = epoch;
            child->expandable = answer.expandable;
            node->children.push_back(child);
            nodes.prefetch(item);
        }
        childAnswers = std::move(answers);
        // Named in the map after the loop that started reading their slots.
        for (Node* child : node->children)
            nodes.set(child->item, child);
        for (Node* child : old)
            if (child->mark != epoch)
                deleteSubtree(child);
        node->childrenLoaded = true;
        for (Node* child : node->children) {
            if (!child->expanded)
                continue;
            if (child->expandable) {
                reconcileChildren(child);
            } else {
                child->expanded = false;
                ++rowsGeneration;
            }
        }
    }

    // -- views -------------------------------------------------------------

    void trackCell(TableCellView* cell)
    {
        if (knownCells.contains(cell))
            return;
        knownCells.insert(cell);
        QObject::connect(cell, &QObject::destroyed, q, [this](QObject* object) { knownCells.remove(object); });
    }

    TableRowView* takeQueuedRowView(const QString& identifier)
    {
        auto it = rowQueue.find(identifier);
        if (it == rowQueue.end())
            return nullptr;
        auto& list = it.value();
        if (!acquiringCellIdentifier.isEmpty()) {
            for (auto at = list.rbegin(); at != list.rend(); ++at) {
                TableRowView* view = *at;
                if (view && !view->outline_ && holdsFreeCell(view, acquiringCellIdentifier)) {
                    list.erase(std::next(at).base());
                    return view;
                }
            }
        }
        while (!list.empty()) {
            QPointer<TableRowView> view = list.back();
            list.pop_back();
            if (view && !view->outline_)
                return view;
        }
        return nullptr;
    }

    static bool holdsFreeCell(const TableRowView* rowView, const QString& identifier)
    {
        for (const QObject* child : rowView->children())
            if (const auto* cell = qobject_cast<const TableCellView*>(child);
                cell && cell->identifier() == identifier && OutlineView::isViewFreeForReuse(cell))
                return true;
        return false;
    }

    QWidget* takeQueuedView(const QString& identifier)
    {
        auto it = viewQueue.find(identifier);
        if (it == viewQueue.end())
            return nullptr;
        auto& list = it.value();
        // The cell the row view being filled held before needs no reparenting.
        if (attachingRowView) {
            for (auto at = list.rbegin(); at != list.rend(); ++at) {
                QWidget* view = *at;
                if (view && view->parentWidget() == attachingRowView && OutlineView::isViewFreeForReuse(view)) {
                    list.erase(std::next(at).base());
                    return view;
                }
            }
        }
        while (!list.empty()) {
            QPointer<QWidget> view = list.back();
            list.pop_back();
            if (view && OutlineView::isViewFreeForReuse(view)) // one in a row was taken by someone else
                return view;
        }
        return nullptr;
    }

    void queueCell(TableCellView* cell)
    {
        hideWhenQueued(cell);
        cell->cellDidLeaveRow();
        const QString identifier = cell->identifier();
        if (identifier.isEmpty()) {
            cell->setParent(nullptr);
            cell->deleteLater();
            return;
        }
        // A cell leaving its row waits in that row view, which waits too; any
        // other (lent, or never placed) waits in the holder.
        auto* rowView = qobject_cast<TableRowView*>(cell->parentWidget());
        if ((!rowView || rowView->cell_ == cell) && cell->parentWidget() != holder())
            cell->setParent(holder());
        auto& list = viewQueue[identifier];
        for (const QPointer<QWidget>& queued : list)
            if (queued == cell)
                return;
        list.push_back(cell);
    }

    void attachCell(TableRowView* rowView, Node* node)
    {
        attachingRowView = rowView;
        TableCellView* cell = q->delegate_ ? q->delegate_->outlineViewViewForItem(q, node->item) : nullptr;
        attachingRowView = nullptr;
        if (!cell)
            return;
        trackCell(cell);
        // Another kind of cell the row view held waits in the holder instead.
        for (TableCellView* left : rowView->findChildren<TableCellView*>(Qt::FindDirectChildrenOnly))
            if (left != cell)
                left->setParent(holder());
        rowView->cell_ = cell; // before the reparenting: the cell is in a row when it arrives
        if (cell->parentWidget() != rowView)
            cell->setParent(rowView);
        cell->setObjectValue(node->item);
        cell->show();
        rowView->keepAboveCell(rowView->disclosure_);
    }

    void detachCell(TableRowView* rowView)
    {
        TableCellView* cell = rowView->cell_;
        rowView->cell_ = nullptr;
        if (cell)
            queueCell(cell);
    }

    TableRowView* acquireRowView(Node* node, int row)
    {
        TableRowView* rowView = nullptr;
        if (q->delegate_) {
            acquiringCellIdentifier = q->delegate_->outlineViewCellIdentifierForItem(q, node->item);
            rowView = q->delegate_->outlineViewRowViewForItem(q, node->item);
        }
        if (!rowView) {
            rowView = takeQueuedRowView(TableViewRowViewKey);
            if (rowView) {
                rowView->prepareForReuse();
            } else {
                rowView = new TableRowView;
                rowView->setIdentifier(TableViewRowViewKey);
            }
        }
        acquiringCellIdentifier.clear();
        rowView->outline_ = q;
        if (rowView->parentWidget() != q->viewport())
            rowView->setParent(q->viewport());
        node->rowView = rowView;
        nodeOfView[rowView] = node;
        live.insert(node);
        attachCell(rowView, node);
        placeRowView(node, row);
        rowView->show();
        q->didAddRowView(rowView, row);
        return rowView;
    }

    void releaseRowView(Node* node, int row)
    {
        TableRowView* rowView = node->rowView;
        if (!rowView)
            return;
        if (animation && !destroying)
            stopAnimation();
        if (!destroying)
            q->didRemoveRowView(rowView, row);
        node->rowView = nullptr;
        live.erase(node);
        nodeOfView.erase(rowView);
        if (QWidget* focus = QApplication::focusWidget(); focus && rowView->isAncestorOf(focus))
            q->setFocus(Qt::OtherFocusReason);
        detachCell(rowView);
        hideWhenQueued(rowView);
        rowView->outline_ = nullptr;
        rowView->selected_ = false;
        rowView->previousSelected_ = false;
        rowView->nextSelected_ = false;
        const QString identifier = rowView->identifier();
        if (identifier.isEmpty()) {
            rowView->deleteLater();
            return;
        }
        rowQueue[identifier].push_back(rowView);
    }

    void wireDisclosureButton(QAbstractButton* button)
    {
        if (wiredButtons.contains(button))
            return;
        wiredButtons.insert(button);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(q);
        QObject::connect(button, &QObject::destroyed, q, [this, button] { wiredButtons.remove(button); });
        QObject::connect(button, &QAbstractButton::clicked, q, [this, button] { disclosureClicked(button); });
    }

    void updateDisclosure(Node* node, int row)
    {
        TableRowView* rowView = node->rowView;
        const bool shows = node->expandable
                           && (!q->delegate_ || q->delegate_->outlineViewShouldShowOutlineCellForItem(q, node->item));
        if (!shows) {
            if (rowView->disclosure_)
                rowView->disclosure_->hide();
            return;
        }
        if (!rowView->disclosure_) {
            auto* button = qobject_cast<QAbstractButton*>(q->makeViewWithIdentifier(OutlineViewDisclosureButtonKey, q));
            if (!button)
                return;
            button->setParent(rowView);
            rowView->disclosure_ = button;
        }
        QAbstractButton* button = rowView->disclosure_;
        wireDisclosureButton(button);
        {
            const QSignalBlocker blocker(button);
            button->setChecked(node->expanded);
        }
        button->setGeometry(q->frameOfOutlineCellAtRow(row));
        rowView->keepAboveCell(button);
        button->show();
    }

    void updateRowState(Node* node, int row)
    {
        TableRowView* rowView = node->rowView;
        const bool previous = row > 0 && rows[size_t(row) - 1]->selected;
        const bool next = size_t(row) + 1 < rows.size() && rows[size_t(row) + 1]->selected;
        rowView->setSelected(node->selected);
        rowView->setPreviousRowSelected(previous);
        rowView->setNextRowSelected(next);
        rowView->setEmphasized(emphasized);
        const bool group = q->delegate_ && q->delegate_->outlineViewIsGroupItem(q, node->item);
        if (rowView->isGroupRowStyle() != group)
            rowView->setGroupRowStyle(group);
        if (TableCellView* cell = rowView->cell_) {
            const bool emphasizedInterior = rowView->interiorBackgroundIsEmphasized();
            if (cell->isBackgroundEmphasized() != emphasizedInterior)
                cell->setBackgroundStyle(emphasizedInterior);
        }
    }

    void placeRowView(Node* node, int row)
    {
        TableRowView* rowView = node->rowView;
        const QRect rect = q->rectOfRow(row);
        const int y0 = q->verticalScrollBar()->value();
        rowView->setGeometry(0, rect.y() - y0, q->viewport()->width(), rect.height());
        if (TableCellView* cell = rowView->cell_)
            cell->setGeometry(q->frameOfCellAtRow(row));
        updateDisclosure(node, row);
        updateRowState(node, row);
    }

    void refreshRowStates()
    {
        for (Node* node : live) {
            const int row = rowOf(node);
            if (row >= 0)
                updateRowState(node, row);
        }
    }

    // -- geometry and layout -------------------------------------------------

    void ensureOffsets()
    {
        ensureRows();
        if (!applyingHeights && !pendingHeights.empty() && q->updateNesting_ == 0)
            applyPendingHeights();
        if (offsetsDirty()) {
            const size_t n = heights.size();
            const size_t from = std::min(offsetsDirtyFrom, n);
            const size_t end = n - std::min(offsetsKeptTail, n - from);
            // Rows that moved within the same count (an indent, a move) only
            // change heights in place; anything else rebuilds from `from`.
            if (size_t(offsets.size()) == n && (end - from) * 32 < n) {
                for (size_t i = from; i < end; ++i)
                    offsets.setHeight(int(i), heights[i]);
            } else {
                offsets.assign(heights, int(from));
            }
            offsetsDirtyFrom = OffsetsClean;
        }
    }

    bool applyPendingHeights()
    {
        if (pendingHeights.empty() || applyingHeights)
            return false;
        applyingHeights = true;
        std::unordered_set<Node*> pending;
        pending.swap(pendingHeights);
        // The first row in view stays where it is when rows above it change
        // height (the row a selection left shrinking above the one it went to).
        QScrollBar* bar = q->verticalScrollBar();
        const int anchor = !offsetsDirty() && bar->value() > 0 && !rows.empty() ? offsets.rowAtOffset(bar->value()) : -1;
        // A selected row in full view that grows (a fluid row showing what
        // it can edit) stays in full view: the key that went to the last
        // row must not leave half of it below the edge.
        Node* keptInView = nullptr;
        if (!offsetsDirty() && lead && lead->selected && pending.count(lead)) {
            const int row = rowOf(lead);
            const QRect rect = row >= 0 ? q->rectOfRow(row) : QRect();
            const QRect visible = q->visibleRect();
            if (rect.isValid() && rect.top() >= visible.top() && rect.bottom() <= visible.bottom())
                keptInView = lead;
        }
        std::int64_t shiftAbove = 0;
        bool changed = false;
        for (Node* node : pending) {
            const int row = rowOf(node);
            if (row < 0 || !measured[size_t(row)])
                continue; // one not measured yet is measured when reached
            const int h = measure(node);
            if (size_t(row) >= rows.size() || rows[size_t(row)] != node || heights[size_t(row)] == h)
                continue;
            if (anchor >= 0 && row < anchor)
                shiftAbove += h - heights[size_t(row)];
            heights[size_t(row)] = h;
            offsetsNoteHeight(size_t(row), h);
            changed = true;
        }
        applyingHeights = false;
        if (shiftAbove != 0 && !animation) {
            updateScrollRange();
            bar->setValue(int(std::clamp<std::int64_t>(bar->value() + shiftAbove, 0, bar->maximum())));
        }
        if (keptInView && changed && !animation) {
            const int row = rowOf(keptInView);
            if (row >= 0)
                q->scrollRowToVisible(row);
        }
        if (changed)
            needsLayout = true;
        return changed;
    }

    void scheduleDisplayUpdate()
    {
        if (displayScheduled || destroying)
            return;
        displayScheduled = true;
        QPointer<OutlineView> guard(q);
        RunLoop::beforeAnyDisplayIfNeededPerformBlock([guard] {
            if (!guard)
                return;
            Private* d = guard->d_.get();
            d->displayScheduled = false;
            if (guard->updateNesting_ > 0)
                return; // the outermost endUpdates lays out
            d->applyPendingHeights();
            if (d->needsLayout)
                d->layoutRows();
        });
    }

    void updateScrollRange()
    {
        ensureOffsets();
        QScrollBar* bar = q->verticalScrollBar();
        const int viewportHeight = q->viewport()->height();
        const std::int64_t total = offsets.totalHeight();
        const int maximum = int(std::clamp<std::int64_t>(total - viewportHeight, 0, INT32_MAX));
        bar->setPageStep(std::max(1, viewportHeight));
        bar->setSingleStep(std::max(1, int(std::lround(q->rowHeight_))));
        bar->setRange(0, maximum);
    }

    void layoutRows()
    {
        if (destroying)
            return;
        if (q->updateNesting_ > 0) {
            needsLayout = true;
            return;
        }
        if (inLayout) {
            layoutAgain = true;
            return;
        }
        if (animation)
            stopAnimation();
        inLayout = true;
        int passes = 0;
        do {
            layoutAgain = false;
            layoutPass();
        } while (layoutAgain && ++passes < 4);
        inLayout = false;
        needsLayout = false;
        if (accessibilityDirty)
            resetAccessibleRows();
    }

    // Measures the rows not measured yet down to the bottom of the view. Rows
    // wholly above the view are measured as they are; each row that comes
    // into view gets its view first and is measured after, so the delegate
    // can measure it with the cell that shows it rather than bind a second
    // cell to the same item only to read a height. The views of rows that left
    // the view go back to the queues first, for the incoming rows to reuse.
    void measureRowsIntoView(int y0, int viewportHeight, QWidget* focus)
    {
        if (measuring || measuredEnd >= rows.size())
            return;
        ensureOffsets();
        measuring = true;
        while (measuredEnd < rows.size() && !offsetsDirty() && measuredEnd < size_t(offsets.size())
               && offsets.offsetOfRow(int(measuredEnd)) + offsets.heightOfRow(int(measuredEnd)) <= y0) {
            if (!measured[measuredEnd])
                measureRow(measuredEnd);
            ++measuredEnd;
        }
        const std::int64_t end = std::int64_t(y0) + std::max(viewportHeight, 1);
        if (!offsetsDirty() && measuredEnd < size_t(offsets.size()) && offsets.offsetOfRow(int(measuredEnd)) < end) {
            // The rows down to the view's top are measured: the row there is
            // exact; the last row in view is as far as the estimates say.
            const int first = std::max(0, offsets.rowAtOffset(y0) - RowMargin);
            const int lastEstimated = offsets.rowAtOffset(end - 1);
            const int last = lastEstimated < 0 ? int(rows.size()) - 1 : lastEstimated + RowMargin;
            std::vector<Node*> leaving;
            for (Node* node : live)
                if (const int row = rowOf(node); (row < first || row > last) && !(row >= 0 && focus && node->rowView->isAncestorOf(focus)))
                    leaving.push_back(node);
            for (Node* node : leaving)
                releaseRowView(node, rowOf(node));
        }
        while (measuredEnd < rows.size() && !offsetsDirty() && measuredEnd < size_t(offsets.size())
               && offsets.offsetOfRow(int(measuredEnd)) < end) {
            if (!measured[measuredEnd]) {
                Node* node = rows[measuredEnd];
                if (!node->rowView)
                    acquireRowView(node, int(measuredEnd));
                if (measuredEnd < rows.size() && rows[measuredEnd] == node)
                    measureRow(measuredEnd);
            }
            ++measuredEnd;
        }
        measuring = false;
        advanceMeasuredEnd();
    }

    void layoutPass()
    {
        ensureRows();
        applyPendingHeights();
        updateScrollRange();
        int y0 = q->verticalScrollBar()->value();
        const int viewportHeight = q->viewport()->height();
        QWidget* focus = QApplication::focusWidget();
        const bool outermost = !deferringHides;
        deferringHides = true;
        if (measuredEnd < rows.size()) {
            measureRowsIntoView(y0, viewportHeight, focus);
            updateScrollRange();
            y0 = q->verticalScrollBar()->value();
        }
        int first = 0;
        int last = -1;
        if (!rows.empty()) {
            first = offsets.rowAtOffset(y0);
            if (first < 0)
                first = y0 < 0 ? 0 : int(rows.size()) - 1;
            last = offsets.rowAtOffset(std::int64_t(y0) + std::max(viewportHeight, 1) - 1);
            if (last < 0)
                last = int(rows.size()) - 1;
            const int margin = firstFramePainted ? RowMargin : 0;
            if (margin == 0 && (first > 0 || last + 1 < int(rows.size())))
                marginDeferred = true;
            first = std::max(0, first - margin);
            last = std::min(int(rows.size()) - 1, last + margin);
        }
        std::vector<Node*> current(live.begin(), live.end());
        for (Node* node : current) {
            const int row = rowOf(node);
            if (row >= first && row <= last)
                continue;
            // A row holding the focus (a field being edited) keeps its view.
            if (row >= 0 && focus && node->rowView->isAncestorOf(focus)) {
                placeRowView(node, row);
                continue;
            }
            releaseRowView(node, row);
        }
        for (int row = first; row <= last; ++row) {
            Node* node = rows[size_t(row)];
            if (node->rowView)
                placeRowView(node, row);
            else
                acquireRowView(node, row);
        }
        if (outermost)
            hideViewsLeftInQueues();
        scheduleIdleMeasuring();
    }

    // -- animation -----------------------------------------------------------

    void stopAnimation()
    {
        if (!animation)
            return;
        QVariantAnimation* running = animation;
        animation = nullptr;
        running->disconnect(q);
        running->stop();
        running->deleteLater();
        for (RowAnimation& entry : animations) {
            if (!entry.view)
                continue;
            entry.view->move(entry.view->x(), entry.toY);
            if (entry.effect)
                entry.view->setGraphicsEffect(nullptr);
        }
        animations.clear();
    }

    // Lays out after a batch, sliding rows that had views from where they
    // were and fading in inserted rows.
    void layoutAnimated()
    {
        std::unordered_map<Node*, int> oldY;
        for (Node* node : live)
            oldY.emplace(node, node->rowView->y());
        layoutRows();
        std::vector<std::pair<int, Node*>> shown; // row, node
        for (Node* node : live)
            if (int row = rowOf(node); row >= 0)
                shown.emplace_back(row, node);
        std::sort(shown.begin(), shown.end());
        // The shift of the nearest row above that had a view gives rows that
        // just came into view their starting place.
        std::vector<int> shift(shown.size(), 0);
        std::vector<bool> known(shown.size(), false);
        for (size_t i = 0; i < shown.size(); ++i) {
            auto it = oldY.find(shown[i].second);
            if (it != oldY.end()) {
                shift[i] = shown[i].second->rowView->y() - it->second;
                known[i] = true;
            }
        }
        int carried = 0;
        bool haveCarried = false;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (known[i]) {
                carried = shift[i];
                haveCarried = true;
            } else if (haveCarried) {
                shift[i] = carried;
            }
        }
        haveCarried = false;
        for (size_t i = shown.size(); i-- > 0;) {
            if (known[i]) {
                carried = shift[i];
                haveCarried = true;
            } else if (haveCarried && shift[i] == 0) {
                shift[i] = carried;
            }
        }
        animations.clear();
        for (size_t i = 0; i < shown.size(); ++i) {
            Node* node = shown[i].second;
            TableRowView* view = node->rowView;
            RowAnimation entry;
            entry.view = view;
            entry.toY = view->y();
            if (batchInserted.count(node)) {
                entry.fromY = entry.toY;
                auto* effect = new QGraphicsOpacityEffect(view);
                effect->setOpacity(0);
                view->setGraphicsEffect(effect);
                entry.effect = effect;
            } else {
                entry.fromY = entry.toY - shift[i];
                if (entry.fromY == entry.toY)
                    continue;
            }
            view->move(view->x(), entry.fromY);
            animations.push_back(entry);
        }
        if (animations.empty())
            return;
        auto* anim = new QVariantAnimation(q);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(OutlineView::AnimationDuration);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(anim, &QVariantAnimation::valueChanged, q, [this](const QVariant& value) {
            const double t = value.toDouble();
            for (RowAnimation& entry : animations) {
                if (!entry.view)
                    continue;
                entry.view->move(entry.view->x(), int(std::lround(entry.fromY + (entry.toY - entry.fromY) * t)));
                if (entry.effect)
                    entry.effect->setOpacity(t);
            }
        });
        QObject::connect(anim, &QAbstractAnimation::finished, q, [this] {
            stopAnimation();
            layoutRows();
        });
        animation = anim;
        anim->start();
    }

    // -- batches -------------------------------------------------------------

    void noteAnimation(TableViewAnimation animationOption)
    {
        if (animationOption != TableViewAnimation::None)
            batchAnimated = true;
    }

    void endOutermostBatch()
    {
        batchSplices = 0;
        ensureRows();
        // A reload's rows, when few, are all measured, as outside a batch.
        if (std::exchange(measureFewAfterBatch, false))
            measureIfFew();
        applyPendingHeights();
        const bool animate = (batchAnimated || batchHeightsAnimated) && q->animationsEnabled_ && q->isVisible();
        if (needsLayout) {
            if (animate)
                layoutAnimated();
            else
                layoutRows();
        } else {
            refreshRowStates();
        }
        batchAnimated = false;
        batchHeightsAnimated = false;
        batchInserted.clear();
        if (selectionDirty)
            postSelectionDidChange();
    }

    // -- expansion -----------------------------------------------------------

    // Expands a node (and with `recursive` its descendants) without touching
    // rows; collects the nodes that were expanded.
    // Opens a collapsed node's structure (its children loaded, no rows
    // touched) if it can and the delegate lets it; answers whether it opened.
    bool openNode(Node* node, bool byUser)
    {
        node->expandable = q->dataSource_ && q->dataSource_->outlineViewIsItemExpandable(q, node->item);
        if (!node->expandable)
            return false;
        if (byUser && q->delegate_ && !q->delegate_->outlineViewShouldExpandItem(q, node->item))
            return false;
        if (q->delegate_)
            q->delegate_->outlineViewItemWillExpand(q, node->item);
        reconcileChildren(node);
        node->expanded = true;
        ++rowsGeneration;
        return true;
    }

    void expandStructure(Node* node, bool recursive, bool byUser, std::vector<Node*>& expanded)
    {
        if (node != &root && !node->expanded) {
            if (!openNode(node, byUser))
                return;
            expanded.push_back(node);
        } else if (node != &root && !node->childrenLoaded) {
            reconcileChildren(node);
        }
        if (recursive)
            for (Node* child : node->children)
                expandStructure(child, true, byUser, expanded);
    }

    void expand(Node* node, bool recursive, bool byUser)
    {
        if (!node || !q->dataSource_)
            return;
        if (node == &root && !recursive)
            return;
        if (node->expanded && !recursive)
            return;
        stopAnimation();
        const bool visible = isShown(node);
        const bool wasShowing = visible && (node == &root || node->expanded);
        // Inside a batch the rows wait until they are next asked for: a walk
        // expanding many rows makes them once. Expanding only loads children
        // of nodes without rows, so the rows left stale name live nodes.
        const bool deferRows = q->updateNesting_ > 0;
        if (visible && wasShowing && !deferRows)
            hideDescendantRows(node, false);
        std::vector<Node*> expanded;
        expandStructure(node, recursive, byUser, expanded);
        if (visible) {
            // A few rows opening in a batch (an indent opening the new
            // parent) go in where they belong; making every row again would
            // cost a walk of the whole outline. A walk opening many rows
            // (a restored state) makes them once at the end.
            if (deferRows && !rowsStale && !wasShowing && batchSplices < MaxSplicesPerBatch) {
                ++batchSplices;
                showDescendantRows(node, false);
            } else if (deferRows) {
                rowsStale = true;
            } else {
                showDescendantRows(node);
            }
            if (byUser && q->animationsEnabled_) {
                batchAnimated = true;
                for (Node* n : expanded)
                    for (Node* child : n->children)
                        if (isShown(child))
                            batchInserted.insert(child);
            }
        }
        layoutRows();
        for (Node* n : expanded) {
            if (q->delegate_)
                q->delegate_->outlineViewItemDidExpand(q, n->item);
            emit q->itemDidExpand(n->item);
        }
    }

    // A restored expansion: every level below the walk's top, one after the
    // other (a level's entries stay while the levels under it are walked).
    struct RestoreWalk {
        const OutlineView::RestoredExpansionAnswer& answer;
        std::vector<OutlineChildItem> children;
        std::vector<OutlineView::RestoredExpansion> answers;
    };

    // `shown`: the parent's children have rows (it and every node above it expanded).
    void restoreExpansionOfChildren(Node* parent, bool shown, RestoreWalk& walk)
    {
        using Restored = OutlineView::RestoredExpansion;
        const size_t begin = walk.children.size();
        for (Node* child : parent->children)
            walk.children.push_back({child->item, child->expandable});
        const size_t end = walk.children.size();
        if (begin == end)
            return;
        walk.answers.resize(end, Restored::Unchanged);
        walk.answer(parent == &root ? nullptr : parent->item, std::span(walk.children).subspan(begin),
                    std::span(walk.answers).subspan(begin));
        for (size_t at = begin; at < end; ++at) {
            const Restored answer = walk.answers[at];
            if (answer == Restored::Unchanged)
                continue;
            // The delegate, told of an expansion, may have changed the level.
            const size_t index = at - begin;
            Node* child = index < parent->children.size() && parent->children[index]->item == walk.children[at].item
                              ? parent->children[index]
                              : nodes.find(walk.children[at].item);
            if (!child || child->parent != parent)
                continue;
            if (answer == Restored::Collapsed) {
                if (child->expanded)
                    collapse(child, false, false);
                continue;
            }
            if (!child->expanded)
                expandOne(child, shown);
            if (child->expanded)
                restoreExpansionOfChildren(child, shown, walk);
        }
        walk.children.resize(begin);
        walk.answers.resize(begin);
    }

    // expand(node, false, false) of a collapsed node inside a batch, whose
    // place the caller knows (`shown`: its parent's children have rows).
    void expandOne(Node* node, bool shown)
    {
        if (!openNode(node, false))
            return;
        if (shown) {
            if (!rowsStale && batchSplices < MaxSplicesPerBatch) {
                ++batchSplices;
                showDescendantRows(node, false);
            } else {
                rowsStale = true;
            }
        }
        needsLayout = true;
        if (q->delegate_)
            q->delegate_->outlineViewItemDidExpand(q, node->item);
        emit q->itemDidExpand(node->item);
    }

    void restoreExpansion(Node* top, const OutlineView::RestoredExpansionAnswer& answer)
    {
        if (!top || !q->dataSource_ || !answer || (top != &root && !top->childrenLoaded))
            return;
        stopAnimation();
        q->beginUpdates();
        RestoreWalk walk{answer, {}, {}};
        walk.children.reserve(64);
        walk.answers.reserve(64);
        restoreExpansionOfChildren(top, isShown(top) && (top == &root || top->expanded), walk);
        q->endUpdates();
    }

    void collapseStructure(Node* node, bool recursive, std::vector<Node*>& collapsed)
    {
        if (recursive)
            for (Node* child : node->children)
                collapseStructure(child, true, collapsed);
        if (node != &root && node->expanded) {
            if (q->delegate_)
                q->delegate_->outlineViewItemWillCollapse(q, node->item);
            node->expanded = false;
            ++rowsGeneration;
            collapsed.push_back(node);
        }
    }

    void collapse(Node* node, bool recursive, bool byUser)
    {
        if (!node)
            return;
        if (node == &root && !recursive)
            return;
        if (node != &root && byUser && node->expanded && q->delegate_
            && !q->delegate_->outlineViewShouldCollapseItem(q, node->item))
            return;
        stopAnimation();
        ensureRows();
        const bool visible = node == &root || rowOf(node) >= 0;
        bool hiddenSelection = false;
        // The rows that go out of view lose their views and their selection;
        // the keyboard lead and anchor move to the row that stays.
        auto hide = [&](Node* hidden, Node* keeper) {
            if (hidden->rowView)
                releaseRowView(hidden, -1);
            if (hidden->selected) {
                hidden->selected = false;
                selection.erase(hidden);
                selectionDirty = true;
                hiddenSelection = true;
            }
            if (lead == hidden)
                lead = keeper;
            if (anchor == hidden)
                anchor = keeper;
        };
        std::vector<Node*> collapsed;
        if (node == &root) {
            for (Node* row : rows) {
                if (row->parent == &root)
                    continue;
                Node* top = row;
                while (top->parent != &root)
                    top = top->parent;
                hide(row, top);
            }
            collapseStructure(node, true, collapsed);
            rows.clear();
            heights.clear();
            measured.clear();
            unmeasuredCount = 0;
            measuredEnd = 0;
            renumberFrom = 0;
            insertRows(0, std::vector<Node*>(root.children.begin(), root.children.end()));
        } else {
            if (visible && showsChildren(node)) {
                const size_t count = visibleDescendantCount(node);
                const size_t start = size_t(rowOf(node)) + 1;
                for (size_t i = start; i < start + count; ++i)
                    hide(rows[i], node);
                eraseRows(start, count);
            }
            collapseStructure(node, recursive, collapsed);
            // A person collapsing the parent of a selected row moves the
            // selection to the parent, as the row went out of view.
            if (hiddenSelection && byUser && !node->selected && visible) {
                node->selected = true;
                selection.insert(node);
            }
        }
        if (byUser && visible && q->animationsEnabled_)
            batchAnimated = true;
        layoutRows();
        refreshRowStates();
        for (Node* n : collapsed) {
            if (q->delegate_)
                q->delegate_->outlineViewItemDidCollapse(q, n->item);
            emit q->itemDidCollapse(n->item);
        }
        if (selectionDirty)
            postSelectionDidChange();
    }

    void disclosureClicked(QAbstractButton* button)
    {
        Node* node = nullptr;
        for (QWidget* w = button->parentWidget(); w; w = w->parentWidget())
            if (auto* rowView = qobject_cast<TableRowView*>(w)) {
                auto it = nodeOfView.find(rowView);
                if (it != nodeOfView.end())
                    node = it->second;
                break;
            }
        const Qt::KeyboardModifiers modifiers =
            disclosureModifiersValid ? disclosureModifiers : QGuiApplication::keyboardModifiers();
        disclosureModifiersValid = false;
        if (!node)
            return;
        const bool all = modifierFlagsFromQt(modifiers) & AlternateKeyMask;
        userToggle(node, all);
        if (node->rowView && node->rowView->disclosure_ == button) {
            const QSignalBlocker blocker(button);
            button->setChecked(node->expanded);
        }
    }

    void userToggle(Node* node, bool withChildren)
    {
        q->beginUpdates();
        if (node->expanded)
            collapse(node, withChildren, true);
        else
            expand(node, withChildren, true);
        q->endUpdates();
    }

    // -- selection -----------------------------------------------------------

    void setSelectedNodes(const std::vector<Node*>& selected)
    {
        std::unordered_set<Node*> next(selected.begin(), selected.end());
        if (next == selection)
            return;
        for (Node* node : selection)
            if (!next.count(node))
                node->selected = false;
        for (Node* node : next)
            node->selected = true;
        selection.swap(next);
        selectionDirty = true;
        refreshRowStates();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(q, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&event);
        }
    }

    void setSelectedRows(const IndexSet& selectedRows)
    {
        ensureRows();
        std::vector<Node*> selected;
        selected.reserve(selectedRows.size());
        for (int row : selectedRows)
            if (row >= 0 && size_t(row) < rows.size())
                selected.push_back(rows[size_t(row)]);
        setSelectedNodes(selected);
    }

    void postSelectionDidChange()
    {
        if (q->updateNesting_ > 0 || mouseTracking)
            return;
        selectionDirty = false;
        if (q->delegate_)
            q->delegate_->outlineViewSelectionDidChange(q);
        emit q->selectionDidChange();
    }

    // A change a person asked for: the delegate's hooks decide.
    bool proposeSelection(const IndexSet& proposed)
    {
        ensureRows();
        OutlineViewDelegate* delegate = q->delegate_;
        if (delegate && !delegate->outlineViewSelectionShouldChange(q))
            return false;
        IndexSet filtered;
        for (int row : proposed) {
            if (row < 0 || size_t(row) >= rows.size())
                continue;
            Node* node = rows[size_t(row)];
            if (node->selected || !delegate || delegate->outlineViewShouldSelectItem(q, node->item))
                filtered.insert(row);
        }
        // A click or key on rows none of which may be selected does nothing.
        if (filtered.empty() && !proposed.empty())
            return false;
        if (delegate)
            filtered = delegate->outlineViewSelectionIndexesForProposedSelection(q, filtered);
        if (!q->allowsMultiple_ && filtered.size() > 1)
            filtered = IndexSet{*filtered.rbegin()};
        if (filtered.empty() && !q->allowsEmpty_ && !selection.empty())
            return false;
        const std::unordered_set<Node*> before = selection;
        setSelectedRows(filtered);
        if (selection == before)
            return false;
        if (mouseTracking) {
            selectionChangedWhileTracking = true;
            if (delegate)
                delegate->outlineViewSelectionIsChanging(q);
            emit q->selectionIsChanging();
        } else {
            postSelectionDidChange();
        }
        return true;
    }

    int leadRow()
    {
        if (lead) {
            const int row = rowOf(lead);
            if (row >= 0 && (lead->selected || selection.empty()))
                return row;
        }
        return q->selectedRow();
    }

    int anchorRow(int fallback)
    {
        if (anchor) {
            const int row = rowOf(anchor);
            if (row >= 0)
                return row;
        }
        return fallback;
    }

    static IndexSet range(int a, int b)
    {
        IndexSet set;
        for (int r = std::min(a, b); r <= std::max(a, b); ++r)
            set.insert(r);
        return set;
    }

    // Moves the keyboard lead to `row`, selecting it alone or, extending,
    // the rows from the anchor to it.
    void moveLeadTo(int row, bool extend)
    {
        ensureRows();
        if (row < 0 || size_t(row) >= rows.size())
            return;
        const int current = leadRow();
        if (extend && q->allowsMultiple_) {
            const int from = anchorRow(current >= 0 ? current : row);
            proposeSelection(range(from, row));
            if (!anchor)
                anchor = rows[size_t(from)];
        } else {
            proposeSelection(IndexSet{row});
            if (rows[size_t(row)]->selected)
                anchor = rows[size_t(row)];
        }
        if (rows[size_t(row)]->selected)
            lead = rows[size_t(row)];
        q->scrollRowToVisible(row);
    }

    // Row interfaces stand for row indexes, so after a change they describe
    // the rows now there; those beyond the last row go, on the next turn (one
    // of them may be running the action that changed the rows).
    void resetAccessibleRows()
    {
        accessibilityDirty = false;
        std::vector<QAccessible::Id> gone;
        for (auto it = accessibleRows.begin(); it != accessibleRows.end();) {
            if (size_t(it->first) >= rows.size()) {
                gone.push_back(it->second);
                it = accessibleRows.erase(it);
            } else {
                ++it;
            }
        }
        if (!gone.empty())
            RunLoop::performOnNextTurn([gone] {
                for (QAccessible::Id id : gone)
                    QAccessible::deleteAccessibleInterface(id);
            });
        if (QAccessible::isActive() && !destroying) {
            QAccessibleEvent event(q, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }
};

// ---------------------------------------------------------------------------
// OutlineView

OutlineView::OutlineView(QWidget* parent) : QAbstractScrollArea(parent), d_(std::make_unique<Private>(this))
{
    installOutlineViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new OutlineViewScroller(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::Base);
    updateViewportOpacity();
    attachToWidget(this);
    setUpDragging();

    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, [this] {
        liveScrolling_ = true;
        NotificationCenter::defaultCenter().postNotification(ScrollViewWillStartLiveScrollNotification, this);
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        liveScrolling_ = false;
        NotificationCenter::defaultCenter().postNotification(ScrollViewDidEndLiveScrollNotification, this);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this] { NotificationCenter::defaultCenter().postNotification(ViewBoundsDidChangeNotification, this); });
    connect(qApp, &QApplication::focusChanged, this, [this] { d_->updateEmphasis(); });

    addActionHandler(QStringLiteral("selectAll:"), [this](QObject*) {
        if (!allowsMultiple_)
            return;
        IndexSet all;
        for (int r = 0; r < numberOfRows(); ++r)
            all.insert(r);
        d_->proposeSelection(all);
    });
    addActionHandler(QStringLiteral("deselectAll:"), [this](QObject*) { d_->proposeSelection({}); });
}

OutlineView::~OutlineView()
{
    Private* d = d_.get();
    d->destroying = true;
    if (d->animation) {
        d->animation->disconnect(this);
        delete d->animation.data();
    }
    disconnect(qApp, nullptr, this, nullptr);
    verticalScrollBar()->disconnect(this);
    for (QObject* cell : std::as_const(d->knownCells))
        disconnect(cell, nullptr, this, nullptr);
    for (QAbstractButton* button : std::as_const(d->wiredButtons))
        disconnect(button, nullptr, this, nullptr);
    // Cells waiting for reuse (in the holder, or never placed) are ours to delete.
    for (QObject* cell : std::as_const(d->knownCells))
        if (auto* widget = qobject_cast<QWidget*>(cell); widget && isViewFreeForReuse(widget))
            delete widget;
    for (auto& list : d->viewQueue)
        for (QPointer<QWidget>& view : list)
            if (view && isViewFreeForReuse(view))
                delete view.data();
    delete d->reuseHolder.data();
    for (const auto& [row, id] : d->accessibleRows)
        QAccessible::deleteAccessibleInterface(id);
    d->accessibleRows.clear();
    for (Private::Node* child : d->root.children)
        d->freeSubtree(child);
    d->root.children.clear();
}

void OutlineView::setDataSource(OutlineViewDataSource* dataSource, bool reload)
{
    dataSource_ = dataSource;
    if (reload)
        reloadData();
}

void OutlineView::setDelegate(OutlineViewDelegate* delegate)
{
    delegate_ = delegate;
    if (dataSource_)
        reloadData();
}

// -- structure ----------------------------------------------------------------

void OutlineView::reloadData()
{
    Private* d = d_.get();
    d->stopAnimation();
    std::vector<Private::Node*> current(d->live.begin(), d->live.end());
    for (Private::Node* node : current)
        d->releaseRowView(node, d->rowOf(node));
    d->rows.clear();
    d->heights.clear();
    d->measured.clear();
    d->unmeasuredCount = 0;
    d->measuredEnd = 0;
    d->renumberFrom = 0;
    d->rowsStale = false;
    ++d->rowsGeneration;
    d->invalidateOffsetsFrom(0);
    d->pendingHeights.clear();
    if (dataSource_) {
        const size_t hint = dataSource_->outlineViewNumberOfItemsHint(this);
        d->nodes.reserve(hint);
        d->reserveNodes(hint > d->nodes.size() ? hint - d->nodes.size() : 0);
    }
    d->reconcileChildren(&d->root);
    // Inside a batch the rows are measured when its end lays them out: the
    // batch may open or close rows first.
    d->showDescendantRows(&d->root, updateNesting_ == 0);
    d->measureFewAfterBatch = updateNesting_ > 0;
    d->needsLayout = true;
    d->accessibilityDirty = true;
    d->layoutRows();
    if (d->selectionDirty)
        d->postSelectionDidChange();
}

void OutlineView::reloadItem(OutlineItem item, bool reloadChildren)
{
    Private* d = d_.get();
    Private::Node* node = d->nodeFor(item);
    if (!node || !dataSource_)
        return;
    d->stopAnimation();
    d->ensureRows();
    if (node != &d->root) {
        node->expandable = dataSource_->outlineViewIsItemExpandable(this, item);
        if (node->expanded && !node->expandable) {
            d->hideDescendantRows(node, true);
            node->expanded = false;
            ++d->rowsGeneration;
        }
    }
    if ((reloadChildren || node == &d->root) && (node->childrenLoaded || node == &d->root)) {
        const bool showing = d->showsChildren(node);
        if (showing)
            d->hideDescendantRows(node, false);
        d->reconcileChildren(node);
        if (showing)
            d->showDescendantRows(node);
    }
    const int row = d->rowOf(node);
    if (row >= 0) {
        // Inside a batch the height and the place wait for its end, so that
        // many reloads cost one layout.
        d->pendingHeights.insert(node);
        if (updateNesting_ == 0)
            d->applyPendingHeights();
        if (TableRowView* rowView = node->rowView) {
            d->detachCell(rowView);
            d->attachCell(rowView, node);
            if (updateNesting_ == 0)
                d->placeRowView(node, row);
        }
    }
    d->needsLayout = true;
    d->layoutRows();
    if (d->selectionDirty)
        d->postSelectionDidChange();
}

int OutlineView::numberOfRows() const
{
    d_->ensureRows();
    return int(d_->rows.size());
}

OutlineItem OutlineView::itemAtRow(int row) const
{
    d_->ensureRows();
    if (row < 0 || size_t(row) >= d_->rows.size())
        return nullptr;
    return d_->rows[size_t(row)]->item;
}

int OutlineView::rowForItem(OutlineItem item) const
{
    if (!item)
        return -1;
    Private::Node* node = d_->nodeFor(item);
    return node ? d_->rowOf(node) : -1;
}

OutlineItem OutlineView::parentForItem(OutlineItem item) const
{
    Private::Node* node = item ? d_->nodeFor(item) : nullptr;
    return node && node->parent ? node->parent->item : nullptr;
}

int OutlineView::levelForItem(OutlineItem item) const
{
    Private::Node* node = item ? d_->nodeFor(item) : nullptr;
    if (!node)
        return -1;
    int level = -1;
    for (Private::Node* n = node; n && n != &d_->root; n = n->parent)
        ++level;
    return level;
}

int OutlineView::levelForRow(int row) const { return row < 0 || row >= numberOfRows() ? -1 : levelForItem(itemAtRow(row)); }

int OutlineView::childIndexForItem(OutlineItem item) const
{
    Private::Node* node = item ? d_->nodeFor(item) : nullptr;
    if (!node || !node->parent)
        return -1;
    const auto& siblings = node->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), node);
    return it == siblings.end() ? -1 : int(it - siblings.begin());
}

std::vector<OutlineItem> OutlineView::visibleChildItemsOfItem(OutlineItem parent) const
{
    std::vector<OutlineItem> items;
    Private::Node* node = d_->nodeFor(parent);
    if (!node || !(node == &d_->root || (node->expanded && d_->isShown(node))))
        return items;
    items.reserve(node->children.size());
    for (Private::Node* child : node->children)
        items.push_back(child->item);
    return items;
}

unsigned long long OutlineView::rowsGeneration() const { return d_->rowsGeneration; }

bool OutlineView::isExpandable(OutlineItem item) const
{
    Private::Node* node = d_->nodeFor(item);
    return node && node->expandable;
}

// -- batches ----------------------------------------------------------------

void OutlineView::beginUpdates()
{
    if (updateNesting_ == 0)
        d_->stopAnimation();
    ++updateNesting_;
}

void OutlineView::endUpdates()
{
    assert(updateNesting_ > 0 && "endUpdates without beginUpdates");
    if (updateNesting_ <= 0) {
        qCWarning(lcOutlineView, "endUpdates without beginUpdates");
        return;
    }
    if (--updateNesting_ == 0)
        d_->endOutermostBatch();
}

void OutlineView::insertItems(const IndexSet& indexes, OutlineItem parent, TableViewAnimation animation)
{
    Private* d = d_.get();
    Private::Node* parentNode = d->nodeFor(parent);
    if (!parentNode || !parentNode->childrenLoaded || !dataSource_ || indexes.empty())
        return;
    d->ensureRows();
    beginUpdates();
    d->noteAnimation(animation);
    const bool showing = d->showsChildren(parentNode);
    auto it = indexes.begin();
    while (it != indexes.end()) {
        // A run of consecutive indexes goes in as one block of rows.
        const int start = *it;
        int end = start;
        ++it;
        while (it != indexes.end() && *it == end + 1) {
            end = *it;
            ++it;
        }
        if (start < 0 || size_t(start) > parentNode->children.size()) {
            qCWarning(lcOutlineView, "insertItems: index %d beyond the %zu children", start, parentNode->children.size());
            break;
        }
        std::vector<Private::Node*> block;
        for (int index = start; index <= end; ++index) {
            OutlineItem item = dataSource_->outlineViewChildOfItem(this, index, parent);
            Private::Node* node = d->makeNode(item, parentNode);
            parentNode->children.insert(parentNode->children.begin() + index, node);
            block.push_back(node);
            if (animation != TableViewAnimation::None)
                d->batchInserted.insert(node);
        }
        if (showing)
            d->insertRows(size_t(d->insertionRow(parentNode, size_t(start))), block);
    }
    d->needsLayout = true;
    endUpdates();
}

void OutlineView::removeItems(const IndexSet& indexes, OutlineItem parent, TableViewAnimation animation)
{
    Private* d = d_.get();
    Private::Node* parentNode = d->nodeFor(parent);
    if (!parentNode || !parentNode->childrenLoaded || indexes.empty())
        return;
    d->ensureRows();
    beginUpdates();
    d->noteAnimation(animation);
    const bool showing = d->showsChildren(parentNode);
    auto it = indexes.rbegin();
    while (it != indexes.rend()) {
        const int end = *it;
        int start = end;
        ++it;
        while (it != indexes.rend() && *it == start - 1) {
            start = *it;
            ++it;
        }
        if (start < 0 || size_t(end) >= parentNode->children.size()) {
            qCWarning(lcOutlineView, "removeItems: indexes %d…%d beyond the %zu children", start, end,
                      parentNode->children.size());
            continue;
        }
        if (showing) {
            Private::Node* first = parentNode->children[size_t(start)];
            Private::Node* last = Private::lastVisibleDescendant(parentNode->children[size_t(end)]);
            const int firstRow = d->rowOf(first);
            const int lastRow = d->rowOf(last);
            if (firstRow >= 0 && lastRow >= firstRow) {
                for (int r = firstRow; r <= lastRow; ++r)
                    if (d->rows[size_t(r)]->rowView)
                        d->releaseRowView(d->rows[size_t(r)], -1);
                d->eraseRows(size_t(firstRow), size_t(lastRow - firstRow + 1));
            }
        }
        std::vector<Private::Node*> removed(parentNode->children.begin() + start, parentNode->children.begin() + end + 1);
        parentNode->children.erase(parentNode->children.begin() + start, parentNode->children.begin() + end + 1);
        for (Private::Node* node : removed)
            d->deleteSubtree(node);
    }
    d->needsLayout = true;
    endUpdates();
}

void OutlineView::moveItem(int fromIndex, OutlineItem oldParent, int toIndex, OutlineItem newParent)
{
    Private* d = d_.get();
    Private::Node* from = d->nodeFor(oldParent);
    Private::Node* to = d->nodeFor(newParent);
    const bool fromLoaded = from && from->childrenLoaded && fromIndex >= 0 && size_t(fromIndex) < from->children.size();
    if (!fromLoaded) {
        if (to && to->childrenLoaded)
            insertItems(IndexSet{toIndex}, newParent, TableViewAnimation::Fade);
        return;
    }
    d->ensureRows();
    beginUpdates();
    d->batchAnimated = true;
    Private::Node* node = from->children[size_t(fromIndex)];
    const int row = d->rowOf(node);
    if (row >= 0)
        d->eraseRows(size_t(row), 1 + Private::visibleDescendantCount(node));
    from->children.erase(from->children.begin() + fromIndex);
    if (!to || !to->childrenLoaded || toIndex < 0 || size_t(toIndex) > to->children.size()) {
        if (to && to->childrenLoaded)
            qCWarning(lcOutlineView, "moveItem: index %d beyond the %zu children", toIndex, to->children.size());
        d->deleteSubtree(node);
    } else {
        to->children.insert(to->children.begin() + toIndex, node);
        node->parent = to;
        if (d->showsChildren(to)) {
            std::vector<Private::Node*> block;
            Private::appendVisibleSubtree(node, block);
            d->insertRows(size_t(d->insertionRow(to, size_t(toIndex))), block);
        } else {
            std::vector<Private::Node*> hidden;
            Private::appendVisibleSubtree(node, hidden);
            for (Private::Node* n : hidden)
                if (n->rowView)
                    d->releaseRowView(n, -1);
        }
    }
    d->needsLayout = true;
    endUpdates();
}

void OutlineView::noteHeightOfRowsWithIndexesChanged(const IndexSet& rows)
{
    Private* d = d_.get();
    d->ensureRows();
    for (int row : rows)
        if (row >= 0 && size_t(row) < d->rows.size())
            d->pendingHeights.insert(d->rows[size_t(row)]);
    if (d->pendingHeights.empty())
        return;
    if (updateNesting_ > 0)
        d->batchHeightsAnimated = true;
    else
        d->scheduleDisplayUpdate();
}

void OutlineView::noteHeightOfRowsNeedMeasuring(const std::vector<int>& rows)
{
    Private* d = d_.get();
    d->ensureRows();
    bool any = false;
    for (int row : rows) {
        if (row < 0 || size_t(row) >= d->rows.size() || !d->measured[size_t(row)])
            continue;
        d->measured[size_t(row)] = 0;
        ++d->unmeasuredCount;
        d->measuredEnd = std::min(d->measuredEnd, size_t(row));
        d->pendingHeights.erase(d->rows[size_t(row)]);
        any = true;
    }
    if (!any)
        return;
    d->needsLayout = true;
    d->scheduleDisplayUpdate();
}

void OutlineView::noteHeightOfAllRowsNeedMeasuring()
{
    Private* d = d_.get();
    d->ensureRows();
    if (d->rows.empty())
        return;
    std::fill(d->measured.begin(), d->measured.end(), char(0));
    d->unmeasuredCount = d->rows.size();
    d->measuredEnd = 0;
    d->pendingHeights.clear();
    d->needsLayout = true;
    d->scheduleDisplayUpdate();
}

void OutlineView::noteNumberOfRowsChanged() { reloadItem(nullptr, true); }

bool OutlineView::isAnimating() const { return !d_->animation.isNull(); }

void OutlineView::finishAnimations()
{
    if (!d_->animation)
        return;
    d_->stopAnimation();
    d_->layoutRows();
}

// -- expansion ----------------------------------------------------------------

bool OutlineView::isItemExpanded(OutlineItem item) const
{
    if (!item)
        return true;
    Private::Node* node = d_->nodeFor(item);
    return node && node->expanded;
}

void OutlineView::expandItem(OutlineItem item, bool expandChildren) { d_->expand(d_->nodeFor(item), expandChildren, false); }

void OutlineView::collapseItem(OutlineItem item, bool collapseChildren)
{
    d_->collapse(d_->nodeFor(item), collapseChildren, false);
}

void OutlineView::restoreExpansionBelowItem(OutlineItem item, const RestoredExpansionAnswer& answer)
{
    d_->restoreExpansion(d_->nodeFor(item), answer);
}

// -- selection ----------------------------------------------------------------

IndexSet OutlineView::selectedRowIndexes() const
{
    IndexSet set;
    for (Private::Node* node : d_->selection)
        if (int row = d_->rowOf(node); row >= 0)
            set.insert(row);
    return set;
}

int OutlineView::selectedRow() const
{
    int last = -1;
    for (Private::Node* node : d_->selection)
        last = std::max(last, d_->rowOf(node));
    return last;
}

int OutlineView::numberOfSelectedRows() const { return int(d_->selection.size()); }

bool OutlineView::isRowSelected(int row) const
{
    d_->ensureRows();
    return row >= 0 && size_t(row) < d_->rows.size() && d_->rows[size_t(row)]->selected;
}

void OutlineView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection)
{
    IndexSet next = byExtendingSelection ? selectedRowIndexes() : IndexSet{};
    for (int row : rows)
        if (row >= 0 && row < numberOfRows())
            next.insert(row);
    if (!allowsMultiple_ && next.size() > 1)
        next = IndexSet{rows.empty() ? *next.rbegin() : *rows.rbegin()};
    d_->setSelectedRows(next);
    if (!rows.empty() && *rows.rbegin() < numberOfRows()) {
        Private::Node* last = d_->rows[size_t(*rows.rbegin())];
        d_->lead = last;
        if (!byExtendingSelection || !d_->anchor)
            d_->anchor = last;
    }
    if (d_->selectionDirty)
        d_->postSelectionDidChange();
}

void OutlineView::deselectRow(int row)
{
    IndexSet next = selectedRowIndexes();
    if (!next.erase(row))
        return;
    d_->setSelectedRows(next);
    if (d_->selectionDirty)
        d_->postSelectionDidChange();
}

void OutlineView::selectAll()
{
    if (!allowsMultiple_)
        return;
    IndexSet all;
    for (int r = 0; r < numberOfRows(); ++r)
        all.insert(r);
    selectRowIndexes(all, false);
}

void OutlineView::deselectAll()
{
    d_->setSelectedRows({});
    if (d_->selectionDirty)
        d_->postSelectionDidChange();
}

// -- geometry -------------------------------------------------------------------

void OutlineView::setRowHeight(double height)
{
    rowHeight_ = std::max(1.0, height);
    d_->ensureRows();
    for (Private::Node* node : d_->rows)
        d_->pendingHeights.insert(node);
    // Rows not measured yet count the new default.
    for (size_t i = 0; i < d_->rows.size(); ++i)
        if (!d_->measured[i])
            d_->heights[i] = d_->estimatedHeight();
    d_->invalidateOffsetsFrom(0);
    d_->layoutRows();
}

void OutlineView::setIndentationPerLevel(double indentation)
{
    indentationPerLevel_ = std::max(0.0, indentation);
    d_->needsLayout = true;
    d_->layoutRows();
}

QRect OutlineView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    d_->measureUpTo(size_t(row) + 1);
    d_->ensureOffsets();
    const std::int64_t y = d_->offsets.offsetOfRow(row);
    return QRect(0, int(y), viewport()->width(), d_->offsets.heightOfRow(row));
}

int OutlineView::rowAtPoint(const QPoint& documentPoint) const
{
    d_->measureToOffset(std::int64_t(documentPoint.y()) + 1);
    d_->ensureOffsets();
    if (documentPoint.x() < 0 || documentPoint.x() >= viewport()->width())
        return -1;
    return d_->offsets.rowAtOffset(documentPoint.y());
}

std::pair<int, int> OutlineView::rowsInRect(const QRect& documentRect) const
{
    if (documentRect.isEmpty() || numberOfRows() == 0)
        return {0, 0};
    d_->measureToOffset(std::int64_t(documentRect.bottom()) + 1);
    d_->ensureOffsets();
    int first = d_->offsets.rowAtOffset(std::max(0, documentRect.top()));
    if (first < 0)
        return {0, 0};
    int last = d_->offsets.rowAtOffset(documentRect.bottom());
    if (last < 0)
        last = numberOfRows() - 1;
    return {first, last - first + 1};
}

QRect OutlineView::visibleRect() const { return QRect(QPoint(0, verticalScrollBar()->value()), viewport()->size()); }

void OutlineView::scrollRowToVisible(int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    d_->updateScrollRange();
    const QRect rect = rectOfRow(row);
    const QRect visible = visibleRect();
    QScrollBar* bar = verticalScrollBar();
    if (rect.top() < visible.top())
        bar->setValue(rect.top());
    else if (rect.bottom() > visible.bottom())
        bar->setValue(std::min(rect.top(), rect.bottom() + 1 - visible.height()));
}

void OutlineView::scrollToPoint(const QPoint& documentPoint)
{
    d_->updateScrollRange();
    verticalScrollBar()->setValue(documentPoint.y());
}

QRect OutlineView::frameOfCellAtRow(int row) const
{
    const QRect rowRect = rectOfRow(row);
    if (rowRect.isEmpty())
        return {};
    const int x = int(std::lround(indentationPerLevel_ * (levelForRow(row) + 1)));
    return QRect(x, 0, std::max(0, rowRect.width() - x), rowRect.height());
}

int OutlineView::widthOfCellAtRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return 0;
    const int x = int(std::lround(indentationPerLevel_ * (levelForRow(row) + 1)));
    return std::max(0, viewport()->width() - x);
}

QRect OutlineView::frameOfOutlineCellAtRow(int row) const
{
    const QRect rowRect = rectOfRow(row);
    if (rowRect.isEmpty())
        return {};
    const int indent = int(std::lround(indentationPerLevel_));
    const int size = std::min({indent, 16, rowRect.height()});
    const int x = int(std::lround(indentationPerLevel_ * levelForRow(row))) + (indent - size) / 2;
    return QRect(x, (rowRect.height() - size) / 2, size, size);
}

// -- views --------------------------------------------------------------------

QWidget* OutlineView::makeViewWithIdentifier(const QString& identifier, QObject*)
{
    if (identifier == OutlineViewDisclosureButtonKey) {
        if (QWidget* queued = d_->takeQueuedView(identifier))
            return queued;
        QAbstractButton* button = makeDisclosureButton();
        if (button)
            d_->wireDisclosureButton(button);
        return button;
    }
    if (TableRowView* rowView = d_->takeQueuedRowView(identifier))
        return rowView;
    return d_->takeQueuedView(identifier);
}

bool OutlineView::isViewFreeForReuse(const QWidget* view)
{
    if (!view)
        return false;
    const QWidget* parent = view->parentWidget();
    if (!parent || parent->property(ReuseHolderProperty).toBool())
        return true;
    // A cell left in a row view that no longer shows it.
    if (const auto* rowView = qobject_cast<const TableRowView*>(parent))
        return rowView->cell_ != view;
    return false;
}

QAbstractButton* OutlineView::makeDisclosureButton()
{
    auto* button = new OutlineDisclosureButton;
    button->setObjectName(OutlineViewDisclosureButtonKey);
    return button;
}

TableRowView* OutlineView::rowViewAtRow(int row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    Private::Node* node = d_->rows[size_t(row)];
    if (!node->rowView && makeIfNecessary) {
        d_->acquireRowView(node, row);
        // A view made outside the rows in view lives until the next layout.
        d_->needsLayout = true;
        d_->scheduleDisplayUpdate();
    }
    return node->rowView;
}

TableRowView* OutlineView::rowViewForItem(OutlineItem item) const
{
    // Asked of every row a restored expansion opens, before any has a view.
    if (d_->live.empty())
        return nullptr;
    Private::Node* node = item ? d_->nodeFor(item) : nullptr;
    return node ? node->rowView : nullptr;
}

TableCellView* OutlineView::viewAtRow(int row, bool makeIfNecessary)
{
    TableRowView* rowView = rowViewAtRow(row, makeIfNecessary);
    return rowView ? rowView->cell_ : nullptr;
}

int OutlineView::rowForView(const QWidget* view) const
{
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* rowView = qobject_cast<const TableRowView*>(w)) {
            auto it = d_->nodeOfView.find(rowView);
            if (it != d_->nodeOfView.end())
                return d_->rowOf(it->second);
        }
        if (w == this)
            break;
    }
    return -1;
}

void OutlineView::enumerateAvailableRowViews(const std::function<void(TableRowView*, int row)>& block) const
{
    std::vector<std::pair<int, TableRowView*>> views;
    for (Private::Node* node : d_->live)
        if (int row = d_->rowOf(node); row >= 0)
            views.emplace_back(row, node->rowView);
    std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [row, view] : views)
        block(view, row);
}

QString OutlineView::accessibleTextForRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    OutlineItem item = itemAtRow(row);
    if (delegate_) {
        const QString text = delegate_->outlineViewAccessibleTextForItem(const_cast<OutlineView*>(this), item);
        if (!text.isEmpty())
            return text;
    }
    auto* self = const_cast<OutlineView*>(this);
    if (TableCellView* cell = self->viewAtRow(row, false))
        return cell->accessibleName();
    // A row out of view: a cell, lent for the question, without a row view.
    TableCellView* cell = delegate_ ? delegate_->outlineViewViewForItem(self, item) : nullptr;
    if (!cell)
        return {};
    d_->trackCell(cell);
    cell->setObjectValue(item);
    const QString name = cell->accessibleName();
    if (isViewFreeForReuse(cell))
        d_->queueCell(cell);
    return name;
}

void OutlineView::didAddRowView(TableRowView* rowView, int row)
{
    if (delegate_)
        delegate_->outlineViewDidAddRowView(this, rowView, row);
}

void OutlineView::didRemoveRowView(TableRowView* rowView, int row)
{
    if (delegate_)
        delegate_->outlineViewDidRemoveRowView(this, rowView, row);
}

bool OutlineView::validateUserInterfaceItem(UserInterfaceItem* item)
{
    const QString action = item->action();
    if (action == QLatin1String("selectAll:"))
        return allowsMultiple_ && numberOfRows() > 0;
    if (action == QLatin1String("deselectAll:"))
        return allowsEmpty_;
    return Responder::validateUserInterfaceItem(item);
}

// -- events -------------------------------------------------------------------

void OutlineView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
    d_->noteViewportPainted();
}

void OutlineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    d_->needsLayout = true;
    d_->layoutRows();
}

void OutlineView::scrollContentsBy(int, int)
{
    d_->layoutRows();
    viewport()->update();
}

void OutlineView::keyPressEvent(QKeyEvent* event)
{
    Private* d = d_.get();
    const unsigned flags = modifierFlagsFromQt(event->modifiers());
    const bool extend = flags & ShiftKeyMask;
    const bool option = flags & AlternateKeyMask;
    const int count = numberOfRows();
    const int current = d->leadRow();

    auto selectable = [this, d](int row) {
        return !delegate_ || d->rows[size_t(row)]->selected
               || delegate_->outlineViewShouldSelectItem(this, d->rows[size_t(row)]->item);
    };
    // The next row from `from` in `step` direction the delegate lets be selected.
    auto nextSelectable = [&](int from, int step) {
        for (int row = from; row >= 0 && row < count; row += step)
            if (selectable(row))
                return row;
        return -1;
    };

    if (event->matches(QKeySequence::SelectAll)) {
        performAction(QStringLiteral("selectAll:"), this);
        event->accept();
        return;
    }

    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (count == 0)
            break;
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        const int start = current < 0 ? (step > 0 ? 0 : count - 1) : current + step;
        const int target = nextSelectable(start, step);
        if (target >= 0)
            d->moveLeadTo(target, extend);
        event->accept();
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (count == 0)
            break;
        const int target = event->key() == Qt::Key_Home ? nextSelectable(0, 1) : nextSelectable(count - 1, -1);
        if (target >= 0)
            d->moveLeadTo(target, extend);
        event->accept();
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (count == 0)
            break;
        const int step = event->key() == Qt::Key_PageUp ? -1 : 1;
        const QRect from = rectOfRow(current < 0 ? 0 : current);
        const int page = std::max(1, viewport()->height());
        int target = rowAtPoint(QPoint(0, from.center().y() + step * page));
        if (target < 0)
            target = step > 0 ? count - 1 : 0;
        if (target == current && current >= 0)
            target = std::clamp(current + step, 0, count - 1);
        target = nextSelectable(target, -step) >= 0 && selectable(target) ? target : nextSelectable(target, step);
        if (target >= 0) {
            d->moveLeadTo(target, extend);
            // The page moves with the lead, as far as the document allows.
            const QRect to = rectOfRow(target);
            scrollToPoint(QPoint(0, to.top() - (from.top() - visibleRect().top())));
            scrollRowToVisible(target);
        }
        event->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (current < 0)
            break;
        Private::Node* node = d->rows[size_t(current)];
        if (event->key() == Qt::Key_Left) {
            if (node->expanded && node->expandable) {
                d->userToggle(node, option);
            } else if (option && node->expandable) {
                // Collapsed already: Alt-Left folds its descendants too.
                d->collapse(node, true, true);
            } else if (node->parent && node->parent != &d->root) {
                const int parentRow = d->rowOf(node->parent);
                if (parentRow >= 0)
                    d->moveLeadTo(parentRow, false);
            }
        } else {
            if (node->expandable && !node->expanded) {
                d->userToggle(node, option);
            } else if (node->expanded && option) {
                beginUpdates();
                d->expand(node, true, true);
                endUpdates();
            } else if (node->expanded && !node->children.empty()) {
                const int childRow = d->rowOf(node->children.front());
                if (childRow >= 0)
                    d->moveLeadTo(childRow, false);
            }
        }
        event->accept();
        return;
    }
    default:
        break;
    }

    // Type select: the typed letters pick the next row whose name starts with them.
    const QString text = event->text();
    if (allowsTypeSelect_ && count > 0 && !text.isEmpty() && text.at(0).isPrint()
        && !(flags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask))) {
        const bool continuing = d->typedTimer.isValid() && d->typedTimer.elapsed() < 1000;
        d->typed = continuing ? d->typed + text : text;
        d->typedTimer.start();
        const int start = current < 0 ? 0 : (continuing ? current : current + 1);
        for (int i = 0; i < count; ++i) {
            const int row = (start + i) % count;
            if (accessibleTextForRow(row).startsWith(d->typed, Qt::CaseInsensitive) && selectable(row)) {
                d->moveLeadTo(row, false);
                break;
            }
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void OutlineView::mousePressEvent(QMouseEvent* event)
{
    Private* d = d_.get();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint viewportPos = event->position().toPoint();
    const int row = rowAtPoint(viewportPos + QPoint(0, verticalScrollBar()->value()));
    clickedRow_ = row;
    d->pressPos = viewportPos;
    d->pendingSingleSelectRow = -1;
    d->dragSelecting = false;
    notePressForDrag(event->modifiers());
    event->accept();
    if (event->button() == Qt::RightButton) {
        // A contextual click acts on the clicked row: it joins no selection.
        if (row >= 0 && !isRowSelected(row))
            d->proposeSelection(IndexSet{row});
        return;
    }
    const unsigned flags = modifierFlagsFromQt(event->modifiers());
    const bool toggle = (flags & CommandKeyMask) && allowsMultiple_;
    const bool extend = (flags & ShiftKeyMask) && allowsMultiple_;
    d->mouseTracking = true;
    d->selectionChangedWhileTracking = false;
    if (row < 0) {
        if (!toggle && !extend)
            d->proposeSelection({});
        return;
    }
    Private::Node* node = d->rows[size_t(row)];
    if (extend) {
        const int from = d->anchorRow(d->leadRow() >= 0 ? d->leadRow() : row);
        IndexSet next = toggle ? selectedRowIndexes() : IndexSet{};
        const IndexSet span = Private::range(from, row);
        next.insert(span.begin(), span.end());
        d->proposeSelection(next);
        if (!d->anchor)
            d->anchor = d->rows[size_t(from)];
        d->lead = node;
        d->dragSelecting = true;
    } else if (toggle) {
        IndexSet next = selectedRowIndexes();
        if (next.count(row))
            next.erase(row);
        else
            next.insert(row);
        d->proposeSelection(next);
        d->anchor = d->lead = node;
    } else {
        if (node->selected && numberOfSelectedRows() > 1) {
            // Decided on release, so that a drag can carry the whole selection.
            d->pendingSingleSelectRow = row;
        } else {
            d->proposeSelection(IndexSet{row});
            d->dragSelecting = allowsMultiple_;
        }
        if (node->selected)
            d->anchor = d->lead = node;
    }
}

void OutlineView::mouseMoveEvent(QMouseEvent* event)
{
    Private* d = d_.get();
    if (!d->mouseTracking || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint viewportPos = event->position().toPoint();
    if ((viewportPos - d->pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    if (clickedRow_ >= 0 && wantsDragFromRow(clickedRow_, d->pressPos)) {
        // The drag takes the mouse from here on (see OutlineViewDragging.cpp).
        d->pendingSingleSelectRow = -1;
        d->dragSelecting = false;
        d->mouseTracking = false;
        if (d->selectionChangedWhileTracking || d->selectionDirty)
            d->postSelectionDidChange();
        d->selectionChangedWhileTracking = false;
        const int row = clickedRow_;
        clickedRow_ = -1;
        startDragFromRow(row, d->pressPos);
        return;
    }
    d->pendingSingleSelectRow = -1;
    if (!d->dragSelecting || !allowsMultiple_)
        return;
    int row = rowAtPoint(QPoint(0, viewportPos.y() + verticalScrollBar()->value()));
    if (row < 0)
        row = viewportPos.y() < 0 ? 0 : numberOfRows() - 1;
    if (row < 0)
        return;
    const int from = d->anchorRow(row);
    d->proposeSelection(Private::range(from, row));
    d->lead = d->rows[size_t(row)];
    scrollRowToVisible(row);
}

void OutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    Private* d = d_.get();
    if (d->pendingSingleSelectRow >= 0 && d->pendingSingleSelectRow < numberOfRows())
        d->proposeSelection(IndexSet{d->pendingSingleSelectRow});
    d->pendingSingleSelectRow = -1;
    d->dragSelecting = false;
    const bool wasTracking = d->mouseTracking;
    d->mouseTracking = false;
    if (wasTracking && (d->selectionChangedWhileTracking || d->selectionDirty))
        d->postSelectionDidChange();
    d->selectionChangedWhileTracking = false;
    clickedRow_ = -1;
    event->accept();
}

void OutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && clickedRow_ >= 0 && delegate_)
        delegate_->outlineViewDoubleClickedRow(this, clickedRow_);
}

void OutlineView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    d_->updateEmphasis();
}

void OutlineView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    d_->updateEmphasis();
}

void OutlineView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        d_->updateEmphasis();
    } else if (event->type() == QEvent::PaletteChange) {
        updateViewportOpacity();
        d_->refreshRowStates();
        viewport()->update();
    }
}

void OutlineView::updateViewportOpacity()
{
    // The paint fills the viewport with an opaque base: what is behind it
    // (the window's own background) need not be painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, palette().brush(QPalette::Base).isOpaque());
}

bool OutlineView::eventFilter(QObject* watched, QEvent* event)
{
    // The modifiers of the click on a disclosure button (Alt expands all).
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) && button
        && d_->wiredButtons.contains(button)) {
        d_->disclosureModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        d_->disclosureModifiersValid = true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Accessibility hooks that need the outline's insides

QAccessibleInterface* OutlineViewAccessible::rowInterface(OutlineView* outline, int row)
{
    auto& rows = outline->d_->accessibleRows;
    if (auto it = rows.find(row); it != rows.end())
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
            return iface;
    auto* iface = new OutlineRowAccessible(outline, row);
    rows[row] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void OutlineViewAccessible::pressRow(OutlineView* outline, int row)
{
    if (row < 0 || row >= outline->numberOfRows())
        return;
    outline->d_->proposeSelection(IndexSet{row});
    outline->d_->anchor = outline->d_->lead = outline->d_->rows[size_t(row)];
}

void OutlineViewAccessible::toggleRow(OutlineView* outline, int row)
{
    if (row < 0 || row >= outline->numberOfRows())
        return;
    outline->d_->userToggle(outline->d_->rows[size_t(row)], false);
}

} // namespace platform
