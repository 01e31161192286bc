#pragma once
// Accessibility of the outline: the outline is a tree whose children are its
// rows, in row order (a screen reader walks them like a list). Each row tells
// its name (the delegate's accessible text, else the cell's accessible name),
// level, expandable/expanded/collapsed and selected state, and offers the
// actions "press" (select the row) and "toggle" (expand or collapse).
//
// Row interfaces are made when asked for and dropped when the rows change;
// Qt 6.4 has no attribute for a row's level, so level() is there for
// in-process clients and tests.

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace platform {

class OutlineView;

// Installs the factory that gives every OutlineView (and subclass) its
// interface. Installing again does nothing.
void installOutlineViewAccessibility();

class OutlineViewAccessible : public QAccessibleWidget {
public:
    explicit OutlineViewAccessible(OutlineView* outline);
    OutlineView* outline() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessible::State state() const override;

    // The interface of a row (made and registered on first use).
    static QAccessibleInterface* rowInterface(OutlineView* outline, int row);
    // The row actions, as a person's own (the delegate's hooks are asked).
    static void pressRow(OutlineView* outline, int row);
    static void toggleRow(OutlineView* outline, int row);
};

class OutlineRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OutlineRowAccessible(OutlineView* outline, int row);

    int row() const { return row_; }
    OutlineView* outline() const { return outline_; }
    // 0 for a top-level row.
    int level() const;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<OutlineView> outline_;
    int row_;
};

} // namespace platform
