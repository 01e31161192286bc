#pragma once
// Integer configuration values: debug switches and tuning numbers kept in the
// user defaults under their name, with a default and an allowed range. A
// stored value outside the range is held to it; one that is not a number
// reads as the default.
//
//   static TBConfigurationValue VLIDataDebug("VLIDataDebug", 0, 0, 10);
//   if (VLIDataDebug.integerValue() >= 1) ...

#include "TesselBase/TBDefaultsInteger.h"

#include <QList>
#include <QString>

class TBConfigurationValue {
public:
    // `defaults` null: the standard user defaults.
    TBConfigurationValue(const char* name, qint64 defaultValue, qint64 minimumValue, qint64 maximumValue,
                         platform::UserDefaults* defaults = nullptr);
    ~TBConfigurationValue();

    QString name() const { return QString::fromLatin1(value_.name()); }
    qint64 integerValue() const { return value_.value(); }
    qint64 defaultValue() const { return value_.defaultValue(); }
    qint64 minimumValue() const { return value_.minimum(); }
    qint64 maximumValue() const { return value_.maximum(); }

    void setIntegerValue(qint64 value) { value_.setValue(value); }
    void restoreDefaultValue() { value_.restoreDefaultValue(); }

    // Every configuration value alive in the process, by name.
    static TBConfigurationValue* configurationValueNamed(const QString& name);
    static QList<TBConfigurationValue*> registeredConfigurationValues();

private:
    tb_detail::DefaultsInteger value_;
};
