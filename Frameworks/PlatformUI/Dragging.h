#pragma once
// Drag and drop on Qt: the operation bits a drag offers and performs, their
// Qt actions, and the dragging info a drop destination reads.
//
// Operations are `unsigned` masks of DragOperation bits. Qt::CopyAction is
// Copy, Qt::LinkAction is Link and Qt::MoveAction is Generic|Move; Delete has
// no Qt action (it is only ever offered within this program).
//
// A drag is known to come from this process by its source (QDropEvent::source,
// or the drag a view of ours started and still runs, recognised by its own
// QMimeData object), never by what its data says.

#include "Platform/PasteboardItem.h"
#include "PlatformUI/Pasteboard.h"

#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <Qt>
#include <memory>

class QDrag;
class QDropEvent;
class QObject;
class QWidget;

namespace platform {

class Pasteboard;

enum DragOperation : unsigned {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = 0xffffffffu,
};

unsigned dragOperationMaskFromDropActions(Qt::DropActions actions);
Qt::DropActions dropActionsFromDragOperationMask(unsigned mask);
// The Qt action of one operation (the first of Copy, Link, Generic/Move in a
// mask of several); Qt::IgnoreAction for none.
Qt::DropAction dropActionFromDragOperation(unsigned operation);
// What the person's modifier keys leave of a source mask, as Linux desktops
// read them: Ctrl copies, Shift moves, Ctrl+Shift links; none keeps the mask.
unsigned dragOperationMaskForModifiers(unsigned mask, Qt::KeyboardModifiers modifiers);


// The drag a view of this process is running: its data, the object that
// started it and the operations it offers within the application. Set for
// the length of the drag by its source.
struct ActiveDrag {
    QPointer<QMimeData> mimeData;
    QPointer<QObject> source;
    unsigned withinApplicationMask = DragOperationNone;
    // The pointer's place in the drag's image.
    QPoint hotSpot;
};
const ActiveDrag& activeDrag();
void setActiveDrag(const ActiveDrag& drag);
void clearActiveDrag(const QMimeData* mimeData);

// What a drop destination knows of the drag over it, made from its
// QDragEnterEvent and updated by every move.
class DraggingInfo {
public:
    // `destination` is the widget the events arrive at (the outline's
    // viewport); locations are in its coordinates.
    DraggingInfo(QDropEvent* event, QWidget* destination);
    ~DraggingInfo();
    DraggingInfo(const DraggingInfo&) = delete;
    DraggingInfo& operator=(const DraggingInfo&) = delete;

    // Takes the position, modifiers and actions of a later event of the same drag.
    void update(QDropEvent* event);

    // The pointer, in the destination's coordinates.
    QPoint draggingLocation() const { return location_; }
    // Where the drag's image is: its top-left corner in the destination's
    // coordinates (the image's hot spot, when the drag is ours, else the pointer).
    QPoint draggedImageLocation() const;
    // The object that started a drag of this process; none for drags from
    // other programs.
    QObject* draggingSource() const;
    // The operations the source offers, narrowed by the modifier keys: for a
    // drag of ours its within-application mask, else from the Qt actions.
    unsigned draggingSourceOperationMask() const;
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    // The drag's data as Qt has it (valid while the drag lasts), and as a
    // private pasteboard made from it on first ask (a copy: writing to it
    // changes nothing of the drag).
    const QMimeData* mimeData() const { return mimeData_; }
    Pasteboard* draggingPasteboard() const;
    // Counts the drags the process has seen; one value per drag.
    int draggingSequenceNumber() const { return sequenceNumber_; }
    QWidget* destination() const { return destination_; }

private:
    QPointer<QWidget> destination_;
    QPointer<const QMimeData> mimeData_;
    QPointer<QObject> eventSource_;
    QPoint location_;
    Qt::DropActions possibleActions_;
    Qt::KeyboardModifiers modifiers_;
    int sequenceNumber_ = 0;
    mutable std::unique_ptr<Pasteboard> pasteboard_;
};

} // namespace platform
