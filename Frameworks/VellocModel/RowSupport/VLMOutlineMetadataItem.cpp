// Outline metadata items and their keys.
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Notes/VLMNoteText.h"

#include <vector>

// Casts each number from 0 to OutlineMetadataItemCount - 1, so the raw values must run without
// gaps. A new item takes the next number and the count goes up with it.
const std::vector<OutlineMetadataItem>& OutlineMetadataItemAllCases()
{
    static const std::vector<OutlineMetadataItem> all = [] {
        std::vector<OutlineMetadataItem> v;
        for (int i = 0; i < OutlineMetadataItemCount; ++i)
            v.push_back(static_cast<OutlineMetadataItem>(i));
        return v;
    }();
    return all;
}

std::optional<OutlineMetadataItem> OutlineMetadataItemFromRawValue(int raw)
{
    // Checked before the cast because the number comes from stored settings: 10 gives Planned,
    // while 11 and -1 give none.
    if (raw < 0 || raw >= OutlineMetadataItemCount)
        return std::nullopt;
    return static_cast<OutlineMetadataItem>(raw);
}

// OutlineMetadataItemFromModelKey searches through this function, so the keys must stay distinct;
// with a shared key, only the item earlier in its search order would be found.
QString OutlineMetadataItemModelKey(OutlineMetadataItem item)
{
    switch (item) {
    case OutlineMetadataItem::Project: return VLMTaskAssignedProjectTask;
    case OutlineMetadataItem::Flagged: return VLMTaskFlagged;
    case OutlineMetadataItem::Tags: return VLMTaskOrderedTags;
    case OutlineMetadataItem::EstimatedDuration: return VLMTaskEstimatedTimeSpan;
    case OutlineMetadataItem::Defer: return VLMTaskDateToStart;
    case OutlineMetadataItem::Due: return VLMTaskDateDue;
    case OutlineMetadataItem::Completed: return VLMTaskDateCompleted;
    case OutlineMetadataItem::Repeat: return VLMTaskRepeats;
    case OutlineMetadataItem::Note: return VLMNamedObjectNoteXMLElement;
    case OutlineMetadataItem::Notifications: return VLMTaskAlarms;
    case OutlineMetadataItem::Planned: return VLMTaskDatePlanned;
    }
    return {};
}

// Has to list every item: one left out of the array still has a model key but can't be found by
// it.
std::optional<OutlineMetadataItem> OutlineMetadataItemFromModelKey(const QString& key)
{
    // The items most often looked up come first.
    static const OutlineMetadataItem order[] = {
        OutlineMetadataItem::Tags,      OutlineMetadataItem::Defer,   OutlineMetadataItem::Due,
        OutlineMetadataItem::Planned,   OutlineMetadataItem::Note,    OutlineMetadataItem::Flagged,
        OutlineMetadataItem::Repeat,    OutlineMetadataItem::Project, OutlineMetadataItem::EstimatedDuration,
        OutlineMetadataItem::Completed, OutlineMetadataItem::Notifications,
    };
    if (key.isEmpty())
        return std::nullopt;
    for (OutlineMetadataItem item : order)
        if (OutlineMetadataItemModelKey(item) == key)
            return item;
    return std::nullopt;
}

// The date items watch the effective key as well as the stored one, so the row also refreshes when
// only the effective date changes.
QSet<QString> OutlineMetadataItemObservedKeyPaths(OutlineMetadataItem item)
{
    switch (item) {
    case OutlineMetadataItem::Project: return {};
    case OutlineMetadataItem::Defer: return {VLMTaskDateToStart, VLMTaskEffectiveDateToStart};
    case OutlineMetadataItem::Due: return {VLMTaskDateDue, VLMTaskEffectiveDateDue};
    case OutlineMetadataItem::Planned: return {VLMTaskDatePlanned, VLMTaskEffectiveDatePlanned};
    case OutlineMetadataItem::Repeat:
        return {VLMTaskRepeats, VLMTaskRepetitionScheduleType, VLMTaskRepetitionAnchorDateKey,
                VLMTaskRepetitionRuleString};
    case OutlineMetadataItem::Notifications:
        // Effective dates and the estimate are watched along with the alarms and their policies,
        // so a change to any of them refreshes the item.
        return {VLMTaskAlarms, VLMTaskDeferDateAlarmPolicy, VLMTaskPlannedDateAlarmPolicy, VLMTaskLatestTimeToStartAlarmPolicy,
                VLMTaskDueDateAlarmPolicy, VLMTaskEffectiveDateDue, VLMTaskEffectiveDateToStart, VLMTaskEffectiveDatePlanned,
                VLMTaskEstimatedMinutes};
    // Flagged, Tags, EstimatedDuration, Completed and Note watch just their model key.
    default: return {OutlineMetadataItemModelKey(item)};
    }
}
