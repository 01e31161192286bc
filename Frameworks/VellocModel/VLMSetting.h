#pragma once
// One database setting: the key is the persistent identifier, the value a
// property-list value. Read and written through VLMSettingWrapper.

#include "VellocModel/VLMObject.h"

class VLMSetting : public VLMObject {
public:
    enum : int { ValueIndex = 2, AttributeCount };
    explicit VLMSetting(const TDOEntity* entity) : VLMObject(entity) {}

    const QString& key() const { return persistentIdentifier(); }
    QVariant value() const { return storedValue(ValueIndex); }
    void setValue(const QVariant& value) { setStoredValue(ValueIndex, value); }
};
