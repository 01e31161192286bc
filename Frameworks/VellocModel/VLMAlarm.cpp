// Alarms: the action an alarm belongs to.
#include "VellocModel/VLMAlarm.h"

#include "VellocModel/VLMTask.h"

VLMTask* VLMAlarm::task() const { return static_cast<VLMTask*>(referenceValue(TaskIndex)); }
