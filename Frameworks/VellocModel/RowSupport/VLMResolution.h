#pragma once
// Completing, dropping and deleting items, with the questions asked first:
// whether to take a project's or group's remaining actions (or a folder's
// or tag's contents) along, and whether a repeating action is dropped for
// this occurrence only or completely. The questions are shown by the
// application (a sheet) through a hook; the model decides whether and what
// to ask, and performs the answer as one undo step.

#include "VellocModel/VLMTr.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TDOObject;
class VLMTask;

enum class VLMTreeObjectResolutionOperation : int { Complete = 0, Drop = 1, Delete = 2 };

// Whether to drop repeating actions for this occurrence only or completely.
class VLMDropRepeatingTaskAlertInfo {
public:
    enum AutomaticBehavior : int { Ask = 0, DropThisOccurrence = 1, DropCompletely = 2 };

    // None when no remaining action of the list repeats.
    static std::optional<VLMDropRepeatingTaskAlertInfo> initWithTasks(const std::vector<VLMTask*>& tasks);

    const std::vector<VLMTask*>& repeatingTasks() const { return repeating_; }
    // Always asks: the person chooses between this occurrence and the whole
    // repetition.
    int automaticBehavior() const { return Ask; }
    QString localizedTitle() const;
    QString localizedInformativeText() const;
    QString localizedDropThisOccurrenceButtonTitle() const { return VLMTr::tr("Drop This Occurrence"); }
    QString localizedDropCompletelyButtonTitle() const { return VLMTr::tr("Drop Completely"); }

private:
    std::vector<VLMTask*> repeating_;
};

// The confirmation asked before a resolution that takes more than the
// targets themselves along: completing or dropping a project or group with
// remaining actions, deleting anything that holds other objects.
class VLMResolveTreeObjectAlertInfo {
public:
    struct Target {
        std::vector<TDOObject*> targetObjects; // the rows' model objects
    };

    // None when nothing needs confirming.
    static std::optional<VLMResolveTreeObjectAlertInfo> make(const Target& target, VLMTreeObjectResolutionOperation operation);

    VLMTreeObjectResolutionOperation operation() const { return operation_; }
    const std::vector<TDOObject*>& targetObjects() const { return targets_; }
    QString localizedTitle() const { return title_; }
    QString localizedInformativeText() const { return informative_; }
    QString localizedPerformButtonTitle() const;
    // The second question, for a drop of repeating actions.
    const std::optional<VLMDropRepeatingTaskAlertInfo>& performResolutionContinuation() const { return continuation_; }

private:
    VLMTreeObjectResolutionOperation operation_ = VLMTreeObjectResolutionOperation::Complete;
    std::vector<TDOObject*> targets_;
    QString title_;
    QString informative_;
    std::optional<VLMDropRepeatingTaskAlertInfo> continuation_;
};

namespace VLMTreeObject {

// What the application is asked to show. It shows `alert` when there is one
// (and then `dropQuestion`, its continuation, when the caller allowed it),
// otherwise `dropQuestion`; then calls `performUpdate` with the answer
// (true = drop this occurrence only, or simply "go ahead") or `cancellation`.
struct SheetRequest {
    void* window = nullptr;
    VLMTreeObjectResolutionOperation operation = VLMTreeObjectResolutionOperation::Complete;
    std::vector<TDOObject*> objects;
    std::optional<VLMResolveTreeObjectAlertInfo> alert;
    std::optional<VLMDropRepeatingTaskAlertInfo> dropQuestion;
    std::function<void(bool)> performUpdate;
    std::function<void()> cancellation; // may be empty
};
using SheetPresenter = std::function<void(SheetRequest)>;
// Set by the application. Without one, a question cannot be asked and the
// resolution is cancelled (nothing changes).
void setSheetPresenter(SheetPresenter presenter);

// Resolves the objects: asks what needs asking (through the presenter), then
// runs `performUpdate` with the answer, by default performResolutionAction.
// Nothing needing a question runs the update at once, before returning.
void beginSheetModalFor(void* window, VLMTreeObjectResolutionOperation operation, const std::vector<TDOObject*>& objects,
                        const QDateTime& date, bool allowToggle, bool allowPromptForDroppingRepeatingTask,
                        std::function<void()> cancellation = {}, std::function<void(bool)> performUpdate = {});

// Completes, drops or deletes the objects as one undo step (deleted and
// invalidated ones are skipped). Actions and projects complete or drop at
// `date` (invalid: now); with `allowToggle`, ones already completed or
// dropped are made remaining again. Folders drop; tags drop by their status.
// `allowRepeatForDrop` is handed to the action's drop (this occurrence
// only for a repeating one). Answers whether anything was done.
bool performResolutionAction(VLMTreeObjectResolutionOperation operation, const std::vector<TDOObject*>& objects,
                             const QDateTime& date, bool allowRepeatForDrop, bool allowToggle);

} // namespace VLMTreeObject

// "Repeating": the action has a repetition rule.
bool VLMTaskHasRepetition(const VLMTask* task);
