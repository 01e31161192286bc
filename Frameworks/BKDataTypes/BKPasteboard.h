#pragma once
// What the trees see of a pasteboard and of a drag, below any GUI: a
// pasteboard is a list of items (platform::PasteboardItem, each with several
// typed representations); a drag is its source, the operations its source
// allows and its pasteboard. The application wraps the clipboard and its drag
// events in these; BKMemoryPasteboard is a plain one for private pasteboards
// and tests.
//
// Main thread only.

#include "BKDataTypes/BKErrors.h"

#include "Platform/Error.h"
#include "Platform/PasteboardItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// Drag operations, combined as `unsigned` masks. Inside the application a
// drag offers Copy | Link | Generic | Move | Delete (55); outside it Copy |
// Link | Generic (7): nothing there can take a delete or a move of our rows.
enum BKDragOperation : unsigned {
    BKDragOperationNone = 0,
    BKDragOperationCopy = 1,
    BKDragOperationLink = 2,
    BKDragOperationGeneric = 4,
    BKDragOperationMove = 16,
    BKDragOperationDelete = 32,
};

inline constexpr unsigned BKDragOperationMaskInsideApplication
    = BKDragOperationCopy | BKDragOperationLink | BKDragOperationGeneric | BKDragOperationMove | BKDragOperationDelete;
inline constexpr unsigned BKDragOperationMaskOutsideApplication
    = BKDragOperationCopy | BKDragOperationLink | BKDragOperationGeneric;
inline constexpr unsigned BKDragOperationEvery = ~0u;

// Errors of pasting and writing rows, in BKErrorDomain.
enum BKPasteboardErrorCode : int {
    BKErrorNothingToPaste = 20,           // the pasteboard holds nothing this outline can take
    BKErrorCannotWriteToPasteboard = 21,  // the rows cannot be written as the types asked for
    BKErrorPasteboardDataUnreadable = 22, // the pasteboard's data is damaged or not what its type says
};
// Fills *outError with the code's error and description; returns false.
bool BKSetPasteboardError(platform::Error* outError, BKPasteboardErrorCode code);

class BKPasteboard {
public:
    virtual ~BKPasteboard();

    // Every type any item holds, in the order of the items and, within one,
    // of its types; each once.
    virtual QStringList types() const;
    virtual QList<platform::PasteboardItem> items() const = 0;
    // Clears the pasteboard, then holds exactly these items. False when the
    // pasteboard cannot be written (it is then left as it was).
    virtual bool writeItems(const QList<platform::PasteboardItem>& items) = 0;

    // The first of `types` that some item holds; empty when none does.
    QString availableTypeFromArray(const QStringList& types) const;
    // The data for the type of the first item holding it; empty when none does.
    QByteArray dataForType(const QString& type) const;
    // The same as UTF-8 text.
    QString stringForType(const QString& type) const;
};

// An in-memory pasteboard. changeCount grows with each write.
class BKMemoryPasteboard final : public BKPasteboard {
public:
    BKMemoryPasteboard() = default;
    explicit BKMemoryPasteboard(QList<platform::PasteboardItem> items) : items_(std::move(items)) {}

    QList<platform::PasteboardItem> items() const override { return items_; }
    bool writeItems(const QList<platform::PasteboardItem>& items) override;
    void clearContents();
    int changeCount() const { return changeCount_; }

private:
    QList<platform::PasteboardItem> items_;
    int changeCount_ = 0;
};

// The dragging info the trees are asked with: the application wraps its
// platform drag (the source is recognised by the object itself, for drags
// from this process, never by anything the data says).
class BKDraggingInfo {
public:
    virtual ~BKDraggingInfo();
    // The drag's source inside this process (an outline view), none for a
    // drag from another application.
    virtual QObject* draggingSource() const = 0;
    // The BKDragOperation bits the source allows.
    virtual unsigned draggingSourceOperationMask() const = 0;
    // The drag's data; never none while the drag lasts.
    virtual BKPasteboard* draggingPasteboard() const = 0;
};

// A dragging info made of given values (a drag the application builds
// itself, and tests). It does not own the source or the pasteboard.
class BKSimpleDraggingInfo final : public BKDraggingInfo {
public:
    BKSimpleDraggingInfo(QObject* source, unsigned sourceOperationMask, BKPasteboard* pasteboard)
        : source_(source), mask_(sourceOperationMask), pasteboard_(pasteboard)
    {
    }
    QObject* draggingSource() const override { return source_; }
    unsigned draggingSourceOperationMask() const override { return mask_; }
    BKPasteboard* draggingPasteboard() const override { return pasteboard_; }

private:
    QObject* source_;
    unsigned mask_;
    BKPasteboard* pasteboard_;
};
