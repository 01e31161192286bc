#include "App/ContentTableView/VLIConfirmationSheets.h"

#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Alert.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QWidget>
#include <memory>

namespace velloc::VLIConfirmationSheets {

namespace {

std::vector<TDOObject*> objectsOfNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes)
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
            if (std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
    return objects;
}

// The actions among the objects: an action itself, a project as its action.
std::vector<VLMTask*> actionsAmong(const std::vector<TDOObject*>& objects)
{
    std::vector<VLMTask*> tasks;
    VLMTask::partitionObjects(objects, &tasks, nullptr);
    return tasks;
}

} // namespace

void beginSheetForAlertInfo(QWidget* window, const VLMDropRepeatingTaskAlertInfo& info, Cancellation cancellation,
                            Update completion)
{
    switch (info.automaticBehavior()) {
    case VLMDropRepeatingTaskAlertInfo::DropCompletely:
        completion(false);
        return;
    case VLMDropRepeatingTaskAlertInfo::DropThisOccurrence:
        completion(true);
        return;
    default:
        break;
    }
    auto* alert = new platform::Alert;
    alert->setAlertStyle(platform::AlertStyle::Informational);
    alert->setMessageText(info.localizedTitle());
    alert->setInformativeText(info.localizedInformativeText());
    alert->addButtonWithTitle(info.localizedDropThisOccurrenceButtonTitle());
    alert->addButtonWithTitle(info.localizedDropCompletelyButtonTitle());
    alert->addButtonWithTitle(Tr::tr("Cancel"))->setKeyEquivalent(QStringLiteral("\x1b"));
    alert->beginSheetModalForWindow(window, [alert, cancellation, completion](int response) {
        alert->deleteLater();
        if (response == platform::AlertFirstButtonReturn)
            completion(true);
        else if (response == platform::AlertSecondButtonReturn)
            completion(false);
        else if (cancellation)
            cancellation();
    });
}

void beginSheetForChoosingDropActionForTasks(QWidget* window, const std::vector<VLMTask*>& tasks,
                                             Cancellation cancellation, Update completion)
{
    const std::optional<VLMDropRepeatingTaskAlertInfo> info = VLMDropRepeatingTaskAlertInfo::initWithTasks(tasks);
    if (!info) {
        completion(true);
        return;
    }
    beginSheetForAlertInfo(window, *info, std::move(cancellation), std::move(completion));
}

void beginSheetModalForObjects(QWidget* window, VLMTreeObjectResolutionOperation operation,
                               const std::vector<TDOObject*>& objects, const QDateTime& date, bool allowToggle,
                               bool allowPromptForDroppingRepeatingTask, Cancellation cancellation,
                               Update performUpdate)
{
    Update update = performUpdate ? std::move(performUpdate) : Update([operation, objects, date, allowToggle](bool allowRepeat) {
        VLMTreeObject::performResolutionAction(operation, objects, date, allowRepeat, allowToggle);
    });

    const std::optional<VLMResolveTreeObjectAlertInfo> info = VLMResolveTreeObjectAlertInfo::make({objects}, operation);
    if (!info) {
        if (operation == VLMTreeObjectResolutionOperation::Drop) {
            const std::vector<VLMTask*> tasks = actionsAmong(objects);
            if (!tasks.empty()) {
                // The caller's cancellation goes along: whoever holds state
                // for the answer hears of Cancel too.
                beginSheetForChoosingDropActionForTasks(window, tasks, std::move(cancellation), std::move(update));
                return;
            }
        }
        update(true);
        return;
    }

    auto* alert = new platform::Alert;
    alert->setAlertStyle(platform::AlertStyle::Informational);
    alert->setMessageText(info->localizedTitle());
    alert->setInformativeText(info->localizedInformativeText());
    alert->addButtonWithTitle(info->localizedPerformButtonTitle())->setKeyEquivalent(QStringLiteral("\r"));
    alert->addButtonWithTitle(Tr::tr("Cancel"))->setKeyEquivalent(QStringLiteral("\x1b"));
    const std::optional<VLMDropRepeatingTaskAlertInfo> continuation
        = allowPromptForDroppingRepeatingTask ? info->performResolutionContinuation() : std::nullopt;
    QPointer<QWidget> guardedWindow = window;
    alert->beginSheetModalForWindow(window, [alert, guardedWindow, continuation, cancellation, update](int response) {
        alert->deleteLater();
        if (response != platform::AlertFirstButtonReturn) {
            if (cancellation)
                cancellation();
            return;
        }
        if (continuation) {
            beginSheetForAlertInfo(guardedWindow, *continuation, cancellation, update);
            return;
        }
        update(true);
    });
}

void beginSheetModalFor(QWidget* window, VLMTreeObjectResolutionOperation operation, const std::vector<BKTreeNode*>& nodes,
                        const QDateTime& date, bool allowToggle, bool allowPromptForDroppingRepeatingTask,
                        Cancellation cancellation, Update performUpdate)
{
    beginSheetModalForObjects(window, operation, objectsOfNodes(nodes), date, allowToggle,
                              allowPromptForDroppingRepeatingTask, std::move(cancellation), std::move(performUpdate));
}

void installAsModelSheetPresenter()
{
    VLMTreeObject::setSheetPresenter([](VLMTreeObject::SheetRequest request) {
        auto* window = static_cast<QWidget*>(request.window);
        Update update = std::move(request.performUpdate);
        Cancellation cancellation = std::move(request.cancellation);
        if (!request.alert) {
            if (request.dropQuestion)
                beginSheetForAlertInfo(window, *request.dropQuestion, cancellation, update);
            else
                update(true);
            return;
        }
        // The model has worked out both questions; ask them in order.
        const std::optional<VLMDropRepeatingTaskAlertInfo> continuation = request.dropQuestion;
        auto* alert = new platform::Alert;
        alert->setAlertStyle(platform::AlertStyle::Informational);
        alert->setMessageText(request.alert->localizedTitle());
        alert->setInformativeText(request.alert->localizedInformativeText());
        alert->addButtonWithTitle(request.alert->localizedPerformButtonTitle())->setKeyEquivalent(QStringLiteral("\r"));
        alert->addButtonWithTitle(Tr::tr("Cancel"))->setKeyEquivalent(QStringLiteral("\x1b"));
        QPointer<QWidget> guardedWindow = window;
        alert->beginSheetModalForWindow(window, [alert, guardedWindow, continuation, cancellation, update](int response) {
            alert->deleteLater();
            if (response != platform::AlertFirstButtonReturn) {
                if (cancellation)
                    cancellation();
            } else if (continuation) {
                beginSheetForAlertInfo(guardedWindow, *continuation, cancellation, update);
            } else {
                update(true);
            }
        });
    });
}

} // namespace velloc::VLIConfirmationSheets
