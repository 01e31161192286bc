#pragma once
// The editor's say in whether a command may be performed: asked by
// BKTreeController::canPerformEdit after the tree's own rules allow it, so an
// outline can refuse a command (while it edits a row's text, say).

#include "BKDataTypes/BKTreeEdit.h"

#include <vector>

class BKTreeController;
class BKTreeNode;

class BKActionValidator {
public:
    virtual ~BKActionValidator() = default;

    virtual bool actionValidatorValidateAction(const BKTreeController* controller, BKTreeEdit action)
    {
        (void)controller, (void)action;
        return true;
    }
    // For the command on these nodes (in tree order); by default the answer
    // for the command alone.
    virtual bool actionValidatorValidateActionForNodes(const BKTreeController* controller, BKTreeEdit action,
                                                       const std::vector<BKTreeNode*>& nodes)
    {
        (void)nodes;
        return actionValidatorValidateAction(controller, action);
    }
};
