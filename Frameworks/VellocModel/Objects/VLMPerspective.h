#pragma once
// A custom perspective: its identifier is the persistent identifier; its
// settings are a property-list dictionary owned by the perspective code.

#include "VellocModel/Objects/VLMObject.h"

#include <QVariantMap>

class VLMPerspective : public VLMObject {
public:
    enum : int { NameIndex = 2, SettingsIndex, AttributeCount };
    explicit VLMPerspective(const TDOEntity* entity) : VLMObject(entity) {}

    const QString& identifier() const { return persistentIdentifier(); }
    QString name() const { return stringValue(NameIndex); }
    void setName(const QString& name) { setStoredValue(NameIndex, name); }
    static QString displayStringForEmptyName();
    QString displayName() const { return nameOrEmptyFallback(); }
    QString nameOrEmptyFallback() const { return name().isEmpty() ? displayStringForEmptyName() : name(); }
    QVariantMap settings() const { return storedValue(SettingsIndex).toMap(); }
    void setSettings(const QVariantMap& settings) { setStoredValue(SettingsIndex, settings.isEmpty() ? QVariant() : QVariant(settings)); }
    bool isSyncedUrgently() const override { return false; }
};
