// Alarms: the action an alarm belongs to.
#include "VellocModel/Objects/VLMAlarm.h"

#include "VellocModel/Objects/VLMTask.h"

VLMTask* VLMAlarm::task() const { return static_cast<VLMTask*>(referenceValue(TaskIndex)); }
