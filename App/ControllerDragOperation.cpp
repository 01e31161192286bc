// The one operation a drop into an outline performs, out of those the drop
// target allows (Controller::draggingOperationToPerform).

#include "App/Controller.h"

#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"

namespace velloc {

unsigned Controller::draggingOperationToPerform(const BKDraggingInfo* info, unsigned allowedOperations,
                                                const BKTreeNodeInsertionLocation& location,
                                                const std::function<bool(const BKDraggingInfo*)>& isSameDatabase)
{
    unsigned allowed = allowedOperations;
    // A drop onto a row links (a tag onto an action, a file into a note).
    if ((allowed & BKDragOperationLink) && BKTreeNodeInsertionLocationIsOnParent(location))
        return BKDragOperationLink;
    // Rows of this database move; those of another one are copied.
    if ((allowed & (BKDragOperationGeneric | BKDragOperationMove)) && info && info->draggingSource() && isSameDatabase
        && isSameDatabase(info))
        allowed = BKDragOperationMove;
    for (unsigned operation : {unsigned(BKDragOperationCopy), unsigned(BKDragOperationMove), unsigned(BKDragOperationLink)})
        if (allowed & operation)
            return operation;
    return BKDragOperationNone;
}

} // namespace velloc
