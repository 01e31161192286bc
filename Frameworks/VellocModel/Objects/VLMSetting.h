/*
 * Gives one setting's row typed access to its key and value, and hooks through which the settings
 * wrapper and the derived values hear of its insertion, its value changes and its removal.
 */
#pragma once
// One database setting: the key is the persistent identifier, the value a
// property-list value. Read and written through VLMSettingWrapper.

#include "VellocModel/Objects/VLMObject.h"

class VLMSetting : public VLMObject {
public:
    // AttributeCount follows ValueIndex and so is 3; the change hooks act on ValueIndex alone.
    enum : int { ValueIndex = 2, AttributeCount };
    explicit VLMSetting(const TDOEntity* entity) : VLMObject(entity) {}

    const QString& key() const { return persistentIdentifier(); }
    QVariant value() const { return storedValue(ValueIndex); }
    void setValue(const QVariant& value) { setStoredValue(ValueIndex, value); }
    bool isSyncedUrgently() const override { return false; }

protected:
    void willBeInserted(VLMObjectChanges& changes) override;
    void wasInserted(VLMObjectChanges& changes) override;
    void willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue) override;
    void didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue) override;
    void willBeRemoved(VLMObjectChanges& changes) override;
    void wasRemoved(VLMObjectChanges& changes) override;
};
