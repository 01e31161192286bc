// Settings objects: how the editing context follows their changes.
#include "VellocModel/Objects/VLMSetting.h"

#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

namespace {
// The due-soon settings change every action's derived values.
void noteSettingValueChange(VLMObjectChanges& changes, const QString& key)
{
    if (key == VLMSettingDueSoonInterval || key == VLMSettingDueSoonGranularity)
        changes.derivedValues().markAll();
}

// A setting object that comes or goes (insert, delete, undo of either).
void noteSettingPresence(VLMObjectChanges& changes, const VLMSetting* setting)
{
    const QString& key = setting->key();
    noteSettingValueChange(changes, key);
    // An empty setting object reads as the default: nothing changed.
    if (!changes.isLoading() && setting->hasStoredValue(VLMSetting::ValueIndex))
        changes.settingWrapper().settingDidChange(key);
}
} // namespace

void VLMSetting::willBeInserted(VLMObjectChanges& changes)
{
    if (hasStoredValue(ValueIndex))
        changes.settingWrapper().settingWillChange(key());
}

void VLMSetting::wasInserted(VLMObjectChanges& changes)
{
    noteSettingPresence(changes, this);
}

void VLMSetting::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant&)
{
    if (index == ValueIndex)
        changes.settingWrapper().settingWillChange(key());
}

void VLMSetting::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant&)
{
    if (index != ValueIndex)
        return;
    noteSettingValueChange(changes, key());
    if (!changes.isLoading())
        changes.settingWrapper().settingDidChange(key());
}

void VLMSetting::willBeRemoved(VLMObjectChanges& changes)
{
    if (!changes.isLoading() && hasStoredValue(ValueIndex))
        changes.settingWrapper().settingWillChange(key());
}

void VLMSetting::wasRemoved(VLMObjectChanges& changes)
{
    noteSettingPresence(changes, this);
}
