#pragma once
// The questions asked before completing, dropping or deleting rows, shown as
// sheets on a window: the model says whether and what to ask (a project or
// group with remaining actions, a folder's contents, a repeating action's
// drop); the sheet asks; the answer is then performed as one undo step, or
// handed to the caller's update.
//
// Whatever road a resolution takes, exactly one of the update and the
// cancellation runs (the cancellation only when one is given), once; nothing
// changes before the person has answered. Without a question the update runs
// at once, before the call returns; otherwise when the last sheet ends.
//
// Main thread only.

#include "VellocModel/RowSupport/VLMResolution.h"

#include <QDateTime>
#include <functional>
#include <vector>

class BKTreeNode;
class QWidget;
class TDOObject;
class VLMTask;

namespace velloc::VLIConfirmationSheets {

// The update's argument: true drops this occurrence only of a repeating
// action (its repetition goes on), or simply "go ahead".
using Update = std::function<void(bool dropThisOccurrenceOnly)>;
using Cancellation = std::function<void()>;

// Resolves the rows' model objects. Without an update, the model's
// performResolutionAction with the operation, the date (invalid: now) and
// allowToggle. allowPromptForDroppingRepeatingTask lets a confirmation go
// on to the repeating-action question; a drop that needs no confirmation
// asks it whenever an action repeats.
void beginSheetModalFor(QWidget* window, VLMTreeObjectResolutionOperation operation, const std::vector<BKTreeNode*>& nodes,
                        const QDateTime& date, bool allowToggle, bool allowPromptForDroppingRepeatingTask,
                        Cancellation cancellation = {}, Update performUpdate = {});
void beginSheetModalForObjects(QWidget* window, VLMTreeObjectResolutionOperation operation,
                               const std::vector<TDOObject*>& objects, const QDateTime& date, bool allowToggle,
                               bool allowPromptForDroppingRepeatingTask, Cancellation cancellation = {},
                               Update performUpdate = {});

// How to drop repeating actions: the completion with true at once when none
// repeats; otherwise the three-button question (this occurrence, completely,
// Cancel).
void beginSheetForChoosingDropActionForTasks(QWidget* window, const std::vector<VLMTask*>& tasks,
                                             Cancellation cancellation, Update completion);
void beginSheetForAlertInfo(QWidget* window, const VLMDropRepeatingTaskAlertInfo& info, Cancellation cancellation,
                            Update completion);

// Makes these sheets the model's way of asking (VLMTreeObject::setSheetPresenter),
// so questions the model asks on its own are shown too. The composition root calls it.
void installAsModelSheetPresenter();

} // namespace velloc::VLIConfirmationSheets
