#pragma once
// An alarm of an action: stored values only; firing belongs to the
// notification code.

#include "VellocModel/Objects/VLMObject.h"

class VLMTask;

class VLMAlarm : public VLMObject {
public:
    enum : int { TaskIndex = 2, KindIndex, FireDateIndex, FireOffsetIndex, RepeatIntervalIndex, SnoozeDateIndex,
                 AttributeCount };
    explicit VLMAlarm(const TDOEntity* entity) : VLMObject(entity) {}

    VLMTask* task() const;
    QString kind() const { return stringValue(KindIndex); }
    QDateTime fireDate() const { return dateValue(FireDateIndex); }
};
