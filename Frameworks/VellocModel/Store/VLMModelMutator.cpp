// Mutations of a database as undo steps, saved as the delegate decides.
#include "VellocModel/Store/VLMModelMutator.h"

#include "Platform/UndoManager.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

std::unique_ptr<VLMModelMutator> VLMModelMutator::initWithDataStore(VLMXMLDataStore* store)
{
    return std::make_unique<VLMModelMutator>(store);
}

bool VLMModelMutator::performMutation(const QString& actionName,
                                      const std::function<void(VLMEditingContext* context)>& body)
{
    VLMEditingContext* context = store_ ? store_->editingContext() : nullptr;
    if (!context || !body)
        return false;
    platform::UndoManager* undo = context->undoManager();
    // Read before beginUndoGrouping raises the level: 0 here means that this mutation opens the
    // outermost group, so its name replaces whatever name the undo manager still holds.
    const bool outermost = undo && undo->groupingLevel() == 0;
    if (undo)
        undo->beginUndoGrouping();
    body(context);
    if (undo) {
        if (outermost || undo->undoActionName().isEmpty())
            undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    // Must stay after the body and ahead of the delegate call, so that a save sees the changes
    // already processed. It also runs when the context has no undo manager.
    context->processPendingChanges();
    if (delegate_)
        delegate_->saveTransactionIfNeededForMutator(this);
    return true;
}
