/*
 * Turns the model's internal values (times, object pointers, status codes) into the variants and
 * status strings that derived values are given as, with an unset time becoming an invalid variant.
 */
#pragma once
// Small helpers shared by the files that implement the model classes.

#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMTask.h"

#include <vector>

namespace vlm_detail {
inline QVariant dateVariant(VLMTime t)
{
    return t == VLMNoTime ? QVariant() : QVariant(VLMDateFromTime(t));
}
inline QVariant objectVariant(TDOObject* o)
{
    return TDOObject::referenceVariant(o);
}
// A code without a case of its own reads as active.
inline QString statusName(uint8_t s)
{
    switch (s) {
    case VLMTask::StatusOnHold: return VLMStatusInactive;
    case VLMTask::StatusDone: return VLMStatusDone;
    case VLMTask::StatusDropped: return VLMStatusDropped;
    default: return VLMStatusActive;
    }
}
// The cast is unchecked: the caller must pass objects that are all of type T. Order is kept.
template <typename T>
std::vector<T*> castAll(const std::vector<TDOObject*>& objects)
{
    std::vector<T*> out;
    out.reserve(objects.size());
    for (TDOObject* o : objects)
        out.push_back(static_cast<T*>(o));
    return out;
}
} // namespace vlm_detail
