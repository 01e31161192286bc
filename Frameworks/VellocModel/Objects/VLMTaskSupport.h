#pragma once
// Helpers shared by the files that implement actions and projects.

#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QStringList>
#include <functional>
#include <vector>

class TDOEditingContext;
namespace platform {
class UndoManager;
}

namespace vlm_task_detail {

// Keys of objects whose value follows from other objects (an action's tags,
// its project information). The editing context announces each underlying
// change itself; a bracket around an operation makes its several changes one
// observation (nested brackets notify once).
struct KeyAnnouncement {
    std::vector<TDOObject*> objects;
    QStringList keys;
};
// Runs `edit` between will- and did-change of the keys, and has undo and redo
// of the step announce them the same way.
void changeAnnounced(TDOEditingContext* context, const KeyAnnouncement& announcement, const std::function<void()>& edit);

// One undo group for its lifetime, named when it ends (no undo manager: nothing).
class UndoStep {
public:
    UndoStep(TDOEditingContext* context, const QString& name);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    platform::UndoManager* undo_;
    QString name_;
};

} // namespace vlm_task_detail
