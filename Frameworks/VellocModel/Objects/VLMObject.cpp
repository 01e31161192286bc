// What every model object shares: stored times and the editing context it lives in.
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"

VLMTime VLMTimeFromDate(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : VLMNoTime;
}

QDateTime VLMDateFromTime(VLMTime time)
{
    return time == VLMNoTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
}

VLMEditingContext* VLMObject::vlmEditingContext() const
{
    return static_cast<VLMEditingContext*>(editingContext());
}

VLMTime VLMObject::timeValue(int index) const
{
    const QVariant& v = storedValue(index);
    return v.isValid() ? v.toDateTime().toMSecsSinceEpoch() : VLMNoTime;
}

bool VLMObject::canMoveToContainer(const TDOObject*, const QString&) const { return false; }
