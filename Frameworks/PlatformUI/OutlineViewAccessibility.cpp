#include "PlatformUI/OutlineViewAccessibility.h"

#include "PlatformUI/OutlineView.h"

#include <QScrollBar>

namespace platform {

namespace {

QAccessibleInterface* outlineFactory(const QString&, QObject* object)
{
    if (auto* outline = qobject_cast<OutlineView*>(object))
        return new OutlineViewAccessible(outline);
    return nullptr;
}

} // namespace

void installOutlineViewAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(outlineFactory);
}

OutlineViewAccessible::OutlineViewAccessible(OutlineView* outline) : QAccessibleWidget(outline, QAccessible::Tree) {}

OutlineView* OutlineViewAccessible::outline() const { return static_cast<OutlineView*>(widget()); }

int OutlineViewAccessible::childCount() const { return outline() ? outline()->numberOfRows() : 0; }

QAccessibleInterface* OutlineViewAccessible::child(int index) const
{
    OutlineView* view = outline();
    if (!view || index < 0 || index >= view->numberOfRows())
        return nullptr;
    return rowInterface(view, index);
}

int OutlineViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    auto* row = dynamic_cast<const OutlineRowAccessible*>(child);
    if (!row || row->outline() != outline() || !row->isValid())
        return -1;
    return row->row();
}

QAccessibleInterface* OutlineViewAccessible::childAt(int x, int y) const
{
    OutlineView* view = outline();
    if (!view)
        return nullptr;
    const QPoint local = view->viewport()->mapFromGlobal(QPoint(x, y));
    const int row = view->rowAtPoint(local + QPoint(0, view->verticalScrollBar()->value()));
    return row >= 0 ? rowInterface(view, row) : nullptr;
}

QAccessible::State OutlineViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (OutlineView* view = outline()) {
        if (view->allowsMultipleSelection())
            s.multiSelectable = true;
        else
            s.selectable = true;
    }
    return s;
}

OutlineRowAccessible::OutlineRowAccessible(OutlineView* outline, int row) : outline_(outline), row_(row) {}

bool OutlineRowAccessible::isValid() const { return outline_ && row_ >= 0 && row_ < outline_->numberOfRows(); }

int OutlineRowAccessible::level() const { return isValid() ? outline_->levelForRow(row_) : -1; }

QWindow* OutlineRowAccessible::window() const
{
    return outline_ && outline_->window() ? outline_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* OutlineRowAccessible::parent() const
{
    return outline_ ? QAccessible::queryAccessibleInterface(outline_.data()) : nullptr;
}

QString OutlineRowAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return {};
    return outline_->accessibleTextForRow(row_);
}

QRect OutlineRowAccessible::rect() const
{
    if (!isValid())
        return {};
    QRect r = outline_->rectOfRow(row_);
    r.translate(0, -outline_->visibleRect().top());
    return QRect(outline_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State OutlineRowAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    OutlineItem item = outline_->itemAtRow(row_);
    s.selectable = true;
    s.selected = outline_->isRowSelected(row_);
    if (outline_->isExpandable(item)) {
        s.expandable = true;
        s.expanded = outline_->isItemExpanded(item);
        s.collapsed = !s.expanded;
    }
    if (!outline_->visibleRect().intersects(outline_->rectOfRow(row_)))
        s.offscreen = true;
    return s;
}

void* OutlineRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList OutlineRowAccessible::actionNames() const
{
    QStringList names{pressAction()};
    if (isValid() && outline_->isExpandable(outline_->itemAtRow(row_)))
        names << toggleAction();
    return names;
}

void OutlineRowAccessible::doAction(const QString& actionName)
{
    if (!isValid())
        return;
    if (actionName == pressAction())
        OutlineViewAccessible::pressRow(outline_, row_);
    else if (actionName == toggleAction())
        OutlineViewAccessible::toggleRow(outline_, row_);
}

} // namespace platform
