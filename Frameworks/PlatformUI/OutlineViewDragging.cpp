// The outline as a drag source and a drag destination (see "Dragging" in
// OutlineView.h), and the dragging info and operation bits of Dragging.h.

#include "PlatformUI/Dragging.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/Pasteboard.h"

#include "Platform/Error.h"

#include <QApplication>
#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------------------
// Operations

unsigned dragOperationMaskFromDropActions(Qt::DropActions actions)
{
    unsigned mask = DragOperationNone;
    if (actions & Qt::CopyAction)
        mask |= DragOperationCopy;
    if (actions & Qt::LinkAction)
        mask |= DragOperationLink;
    if (actions & Qt::MoveAction)
        mask |= DragOperationGeneric | DragOperationMove;
    return mask;
}

Qt::DropActions dropActionsFromDragOperationMask(unsigned mask)
{
    Qt::DropActions actions;
    if (mask & DragOperationCopy)
        actions |= Qt::CopyAction;
    if (mask & DragOperationLink)
        actions |= Qt::LinkAction;
    if (mask & (DragOperationGeneric | DragOperationMove))
        actions |= Qt::MoveAction;
    return actions;
}

Qt::DropAction dropActionFromDragOperation(unsigned operation)
{
    if (operation & DragOperationCopy)
        return Qt::CopyAction;
    if (operation & DragOperationLink)
        return Qt::LinkAction;
    if (operation & (DragOperationGeneric | DragOperationMove))
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

unsigned dragOperationMaskForModifiers(unsigned mask, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (control && shift)
        return mask & DragOperationLink;
    if (control)
        return mask & DragOperationCopy;
    if (shift)
        return mask & (DragOperationGeneric | DragOperationMove);
    return mask;
}

// ---------------------------------------------------------------------------
// The drag of this process

namespace {

ActiveDrag& activeDragStorage()
{
    static ActiveDrag drag;
    return drag;
}

int& draggingSequenceCounter()
{
    static int counter = 0;
    return counter;
}

Qt::DropAction execDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    return drag->exec(supported, defaultAction);
}

OutlineView::DragPerformer& dragPerformer()
{
    static OutlineView::DragPerformer performer = execDrag;
    return performer;
}

} // namespace

const ActiveDrag& activeDrag() { return activeDragStorage(); }

void setActiveDrag(const ActiveDrag& drag) { activeDragStorage() = drag; }

void clearActiveDrag(const QMimeData* mimeData)
{
    ActiveDrag& drag = activeDragStorage();
    if (!drag.mimeData || drag.mimeData.data() == mimeData)
        drag = ActiveDrag();
}

// ---------------------------------------------------------------------------
// DraggingInfo

DraggingInfo::DraggingInfo(QDropEvent* event, QWidget* destination)
    : destination_(destination), mimeData_(event->mimeData()), eventSource_(event->source()),
      sequenceNumber_(++draggingSequenceCounter())
{
    update(event);
}

DraggingInfo::~DraggingInfo() = default;

void DraggingInfo::update(QDropEvent* event)
{
    location_ = event->position().toPoint();
    possibleActions_ = event->possibleActions();
    modifiers_ = event->modifiers();
}

namespace {

bool isOurActiveDrag(const QMimeData* mime) { return mime && activeDrag().mimeData.data() == mime; }

} // namespace

QObject* DraggingInfo::draggingSource() const
{
    if (eventSource_)
        return eventSource_;
    if (isOurActiveDrag(mimeData_))
        return activeDrag().source;
    return nullptr;
}

unsigned DraggingInfo::draggingSourceOperationMask() const
{
    const unsigned offered = isOurActiveDrag(mimeData_) ? activeDrag().withinApplicationMask
                                                         : dragOperationMaskFromDropActions(possibleActions_);
    return dragOperationMaskForModifiers(offered, modifiers_);
}

QPoint DraggingInfo::draggedImageLocation() const
{
    return isOurActiveDrag(mimeData_) ? location_ - activeDrag().hotSpot : location_;
}

Pasteboard* DraggingInfo::draggingPasteboard() const
{
    if (!pasteboard_) {
        pasteboard_ = Pasteboard::withUniqueName();
        const QList<PasteboardItem> items = pasteboardItemsFromMimeData(mimeData_);
        if (!items.isEmpty())
            pasteboard_->writeObjects(items);
    }
    return pasteboard_.get();
}

// ---------------------------------------------------------------------------
// The outline's dragging state

namespace {

// The outline's own drop highlight: a line where a drop would insert, a frame
// around the row it would go into, in the palette's accent colour.
class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("OutlineViewDropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void showLine(int y, int left, int width)
    {
        onItem_ = false;
        setGeometry(left, y - 1, width - left, 3);
        show();
        raise();
        update();
    }
    void showFrame(const QRect& rect)
    {
        onItem_ = true;
        setGeometry(rect);
        show();
        raise();
        update();
    }
    bool isOnItem() const { return onItem_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        if (onItem_) {
            painter.setPen(QPen(accent, 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        } else {
            painter.fillRect(rect().adjusted(0, 1, 0, -1), accent);
        }
    }

private:
    bool onItem_ = false;
};

} // namespace

struct OutlineView::DraggingState {
    OutlineView::DraggingDestinationFeedbackStyle feedback = OutlineView::DraggingDestinationFeedbackStyle::Regular;
    // Destination.
    std::unique_ptr<DraggingInfo> info;
    OutlineItem dropItem = nullptr;
    int dropChildIndex = -1;
    bool hasDropTarget = false;
    QTimer* autoscrollTimer = nullptr;
    DropHighlight* highlight = nullptr;
    // Source.
    IndexSet draggedRows;
    int startRow = -1;
    Qt::KeyboardModifiers pressModifiers;
    bool pressDecided = false;
    IndexSet pendingRows;
    QList<PasteboardItem> pendingItems;
};

void OutlineView::DraggingStateDeleter::operator()(DraggingState* state) const { delete state; }

OutlineView::DraggingState& OutlineView::draggingState() const
{
    if (!dragging_)
        dragging_.reset(new DraggingState);
    return *dragging_;
}

void OutlineView::setUpDragging()
{
    // Drags arrive at the viewport, which passes them to the outline.
    viewport()->setAcceptDrops(true);
}

unsigned OutlineView::draggingSourceOperationMaskForContext(DraggingContext context) const
{
    switch (context) {
    case DraggingContext::WithinApplication:
        return DragOperationCopy | DragOperationLink | DragOperationGeneric | DragOperationMove | DragOperationDelete;
    case DraggingContext::OutsideApplication:
        return DragOperationCopy | DragOperationLink | DragOperationGeneric;
    }
    return DragOperationNone;
}

bool OutlineView::canDragRowsWithIndexes(const IndexSet&, const QPoint&) { return true; }

IndexSet OutlineView::draggedRowIndexes() const { return dragging_ ? dragging_->draggedRows : IndexSet{}; }

int OutlineView::draggingStartRow() const { return dragging_ ? dragging_->startRow : -1; }

void OutlineView::setDragPerformer(DragPerformer performer)
{
    dragPerformer() = performer ? std::move(performer) : DragPerformer(execDrag);
}

namespace {

IndexSet rowsToDrag(const OutlineView& outline, int row)
{
    return outline.isRowSelected(row) ? outline.selectedRowIndexes() : IndexSet{row};
}

} // namespace

void OutlineView::notePressForDrag(Qt::KeyboardModifiers modifiers)
{
    DraggingState& state = draggingState();
    state.pressModifiers = modifiers;
    state.pressDecided = false;
}

bool OutlineView::wantsDragFromRow(int row, const QPoint& pressViewportPoint)
{
    DraggingState& state = draggingState();
    const Qt::KeyboardModifiers modifiers = state.pressModifiers;
    state.pendingRows.clear();
    state.pendingItems.clear();
    // Asked once per press: a press that does not drag at its first move
    // drag-selects for the rest of it, without asking the writers again.
    if (state.pressDecided)
        return false;
    state.pressDecided = true;
    if (row < 0 || row >= numberOfRows() || !dataSource_ || (modifiers & Qt::ShiftModifier))
        return false;
    const IndexSet rows = rowsToDrag(*this, row);
    if (!canDragRowsWithIndexes(rows, pressViewportPoint))
        return false;
    QList<PasteboardItem> items;
    for (int r : rows) {
        if (OutlineItem item = itemAtRow(r))
            if (std::optional<PasteboardItem> written = dataSource_->pasteboardWriterForItem(this, item))
                if (!written->isEmpty())
                    items.append(*written);
    }
    if (items.isEmpty())
        return false;
    state.pendingRows = rows;
    state.pendingItems = items;
    return true;
}

void OutlineView::startDragFromRow(int row, const QPoint& pressViewportPoint)
{
    DraggingState& state = draggingState();
    const IndexSet rows = state.pendingRows.empty() ? rowsToDrag(*this, row) : state.pendingRows;
    beginDraggingSession(rows, pressViewportPoint);
}

namespace {

// The dragged rows as they look, stacked one under the other (rows between
// them are left out, so the image stays small and hides little of the
// outline), half transparent; rows out of view are left out. The hot spot
// keeps the pointer where it was on the pressed row.
QPixmap snapshotOfRows(OutlineView& outline, const IndexSet& rows, const QPoint& viewportPoint, QPoint* outHotSpot)
{
    std::vector<std::pair<int, QWidget*>> parts; // stacked top, row view
    const QRect viewportRect = outline.viewport()->rect();
    int height = 0;
    int width = 0;
    QPoint hotSpot;
    for (int row : rows) {
        TableRowView* rowView = outline.rowViewAtRow(row, false);
        if (!rowView || !rowView->isVisible())
            continue;
        const QRect geometry = rowView->geometry();
        if (geometry.intersected(viewportRect).isEmpty())
            continue;
        if (geometry.contains(viewportPoint) || parts.empty())
            hotSpot = QPoint(viewportPoint.x() - geometry.x(), height + viewportPoint.y() - geometry.y());
        parts.emplace_back(height, rowView);
        height += geometry.height();
        width = std::max(width, geometry.width());
        if (parts.size() >= 12)
            break;
    }
    *outHotSpot = hotSpot;
    if (parts.empty())
        return {};
    const qreal ratio = outline.devicePixelRatioF();
    QPixmap image(QSize(width, height) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.7);
    for (const auto& [top, view] : parts)
        painter.drawPixmap(QPoint(0, top), view->grab());
    return image;
}

} // namespace

bool OutlineView::beginDraggingSession(const IndexSet& rows, const QPoint& viewportPoint)
{
    DraggingState& state = draggingState();
    QList<PasteboardItem> items;
    if (!state.pendingItems.isEmpty() && state.pendingRows == rows) {
        items = state.pendingItems;
    } else if (dataSource_) {
        for (int r : rows)
            if (OutlineItem item = itemAtRow(r))
                if (std::optional<PasteboardItem> written = dataSource_->pasteboardWriterForItem(this, item))
                    if (!written->isEmpty())
                        items.append(*written);
    }
    state.pendingItems.clear();
    state.pendingRows.clear();
    if (items.isEmpty())
        return false;

    QMimeData* mime = mimeDataForPasteboardItems(items);
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mime);
    QPoint hotSpot;
    const QPixmap image = snapshotOfRows(*this, rows, viewportPoint, &hotSpot);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot);
    }

    state.draggedRows = rows;
    state.startRow = rowAtPoint(viewportPoint + QPoint(0, verticalScrollBar()->value()));
    setActiveDrag({mime, this, draggingSourceOperationMaskForContext(DraggingContext::WithinApplication), hotSpot});
    draggingSessionWillBegin(viewport()->mapToGlobal(viewportPoint));

    QPointer<OutlineView> alive(this);
    const unsigned offered = draggingSourceOperationMaskForContext(DraggingContext::OutsideApplication);
    const Qt::DropAction performed =
        dragPerformer()(drag, dropActionsFromDragOperationMask(offered), Qt::MoveAction);
    clearActiveDrag(mime);
    if (drag)
        drag->deleteLater();
    if (!alive)
        return true;
    const unsigned operation = performed == Qt::IgnoreAction ? DragOperationNone
                                                             : dragOperationMaskFromDropActions(performed);
    draggingSessionEnded(QCursor::pos(), operation);
    state.draggedRows.clear();
    state.startRow = -1;
    return true;
}

void OutlineView::draggingSessionWillBegin(const QPoint&) {}

void OutlineView::draggingSessionEnded(const QPoint&, unsigned) {}

// ---------------------------------------------------------------------------
// Destination

OutlineView::DraggingDestinationFeedbackStyle OutlineView::draggingDestinationFeedbackStyle() const
{
    return draggingState().feedback;
}

void OutlineView::setDraggingDestinationFeedbackStyle(DraggingDestinationFeedbackStyle style)
{
    draggingState().feedback = style;
    updateDropHighlight();
}

void OutlineView::setDropItem(OutlineItem item, int childIndex)
{
    DraggingState& state = draggingState();
    state.dropItem = item;
    state.dropChildIndex = childIndex;
    updateDropHighlight();
}

OutlineItem OutlineView::dropItem() const { return dragging_ ? dragging_->dropItem : nullptr; }

int OutlineView::dropChildIndex() const { return dragging_ ? dragging_->dropChildIndex : -1; }

DraggingInfo* OutlineView::currentDraggingInfo() const { return dragging_ ? dragging_->info.get() : nullptr; }

std::pair<OutlineItem, int> OutlineView::proposedDropLocationAtPoint(const QPoint& viewportPoint) const
{
    const int documentY = viewportPoint.y() + verticalScrollBar()->value();
    const int row = rowAtPoint(QPoint(0, documentY));
    if (row < 0) {
        if (documentY < 0 && numberOfRows() > 0)
            return {nullptr, 0};
        return {nullptr, int(visibleChildItemsOfItem(nullptr).size())};
    }
    const QRect rect = rectOfRow(row);
    OutlineItem item = itemAtRow(row);
    OutlineItem parent = parentForItem(item);
    const int index = childIndexForItem(item);
    const double fraction = rect.height() > 0 ? double(documentY - rect.top()) / rect.height() : 0.5;
    // The upper and lower quarters of a row are the gaps above and below it;
    // the middle is the item itself.
    if (fraction < 0.25)
        return {parent, index};
    if (fraction >= 0.75) {
        if (isItemExpanded(item) && !visibleChildItemsOfItem(item).empty())
            return {item, 0};
        return {parent, index + 1};
    }
    return {item, -1};
}

unsigned OutlineView::validateDropEvent(QDropEvent* event)
{
    DraggingState& state = draggingState();
    if (!state.info)
        return DragOperationNone;
    state.info->update(event);
    const auto [item, index] = proposedDropLocationAtPoint(state.info->draggingLocation());
    setDropItem(item, index);
    QPointer<OutlineView> alive(this);
    const unsigned answered = dataSource_ ? dataSource_->validateDrop(this, state.info.get(), item, index) : 0;
    if (!alive)
        return DragOperationNone;
    const unsigned operation = answered & state.info->draggingSourceOperationMask();
    state.hasDropTarget = operation != DragOperationNone;
    if (!state.hasDropTarget)
        setDropItem(nullptr, -1);
    return operation;
}

void OutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    DraggingState& state = draggingState();
    state.info = std::make_unique<DraggingInfo>(event, viewport());
    state.hasDropTarget = false;
    draggingEntered(state.info.get());
    const unsigned operation = validateDropEvent(event);
    // Taken even when refused here: the moves that follow may find a place.
    event->setDropAction(dropActionFromDragOperation(operation));
    event->accept();
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    DraggingState& state = draggingState();
    if (!state.info) {
        state.info = std::make_unique<DraggingInfo>(event, viewport());
        draggingEntered(state.info.get());
    }
    state.info->update(event);
    autoscrollForDrag();
    const unsigned operation = validateDropEvent(event);
    if (operation != DragOperationNone) {
        event->setDropAction(dropActionFromDragOperation(operation));
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void OutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    DraggingState& state = draggingState();
    if (state.autoscrollTimer)
        state.autoscrollTimer->stop();
    if (state.info)
        draggingExited(state.info.get());
    setDropItem(nullptr, -1);
    state.hasDropTarget = false;
    state.info.reset();
    event->accept();
}

void OutlineView::dropEvent(QDropEvent* event)
{
    DraggingState& state = draggingState();
    if (state.autoscrollTimer)
        state.autoscrollTimer->stop();
    if (!state.info)
        state.info = std::make_unique<DraggingInfo>(event, viewport());
    QPointer<OutlineView> alive(this);
    const unsigned operation = validateDropEvent(event);
    bool accepted = false;
    if (alive && operation != DragOperationNone && dataSource_)
        accepted = dataSource_->acceptDrop(this, state.info.get(), state.dropItem, state.dropChildIndex);
    if (!alive)
        return;
    if (accepted) {
        event->setDropAction(dropActionFromDragOperation(operation));
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    if (dragging_->info)
        draggingExited(dragging_->info.get());
    setDropItem(nullptr, -1);
    dragging_->hasDropTarget = false;
    dragging_->info.reset();
}

void OutlineView::draggingEntered(DraggingInfo*) {}

void OutlineView::draggingExited(DraggingInfo*) {}

void OutlineView::autoscrollForDrag()
{
    DraggingState& state = draggingState();
    if (!state.info)
        return;
    const int y = state.info->draggingLocation().y();
    const int height = viewport()->height();
    const bool nearEdge = y < DragAutoscrollMargin || y >= height - DragAutoscrollMargin;
    if (!nearEdge) {
        if (state.autoscrollTimer)
            state.autoscrollTimer->stop();
        return;
    }
    if (!state.autoscrollTimer) {
        state.autoscrollTimer = new QTimer(this);
        state.autoscrollTimer->setInterval(50);
        connect(state.autoscrollTimer, &QTimer::timeout, this, [this] {
            DraggingState& s = draggingState();
            if (!s.info) {
                s.autoscrollTimer->stop();
                return;
            }
            const int py = s.info->draggingLocation().y();
            const int h = viewport()->height();
            QScrollBar* bar = verticalScrollBar();
            const int step = std::max(4, int(rowHeight() / 2));
            if (py < DragAutoscrollMargin && bar->value() > bar->minimum())
                bar->setValue(bar->value() - step);
            else if (py >= h - DragAutoscrollMargin && bar->value() < bar->maximum())
                bar->setValue(bar->value() + step);
            else
                s.autoscrollTimer->stop();
        });
    }
    if (!state.autoscrollTimer->isActive()) {
        // One step at once, then on while the drag stays near the edge.
        state.autoscrollTimer->start();
        QScrollBar* bar = verticalScrollBar();
        const int step = std::max(4, int(rowHeight() / 2));
        bar->setValue(bar->value() + (y < DragAutoscrollMargin ? -step : step));
    }
}

void OutlineView::updateDropHighlight()
{
    DraggingState& state = draggingState();
    const bool showing = state.feedback == DraggingDestinationFeedbackStyle::Regular && state.info
                         && (state.dropItem || state.dropChildIndex >= 0);
    if (!showing) {
        if (state.highlight)
            state.highlight->hide();
        return;
    }
    if (!state.highlight)
        state.highlight = new DropHighlight(viewport());
    const int top = verticalScrollBar()->value();
    if (state.dropChildIndex < 0) {
        const int row = rowForItem(state.dropItem);
        if (row < 0) {
            state.highlight->hide();
            return;
        }
        state.highlight->showFrame(rectOfRow(row).translated(0, -top));
        return;
    }
    const std::vector<OutlineItem> children = visibleChildItemsOfItem(state.dropItem);
    int y = 0;
    int row = -1;
    if (size_t(state.dropChildIndex) < children.size()) {
        row = rowForItem(children[size_t(state.dropChildIndex)]);
        y = rectOfRow(row).top();
    } else {
        // After the parent's last shown descendant (or the parent itself).
        OutlineItem last = state.dropItem;
        std::vector<OutlineItem> below = children;
        while (!below.empty()) {
            last = below.back();
            below = visibleChildItemsOfItem(last);
        }
        row = last ? rowForItem(last) : -1;
        y = row >= 0 ? rectOfRow(row).bottom() + 1 : 0;
    }
    const int level = state.dropItem ? levelForItem(state.dropItem) + 1 : 0;
    state.highlight->showLine(y - top, int(level * indentationPerLevel()), viewport()->width());
}

} // namespace platform
