/*
 * Keeps an index by name of the configuration values now alive, filled by the constructor and
 * emptied by the destructor.
 */
#include "TesselBase/TBConfigurationValue.h"

#include <QMap>

#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    // A multimap, because two values may share a name. Removal therefore matches the pointer as
    // well, and leaves the other one registered.
    QMultiMap<QString, TBConfigurationValue*> values;
};
Registry& registry()
{
    // Created within the first value's constructor, so it also outlives a static value that
    // registers in it.
    static Registry r;
    return r;
}
} // namespace

TBConfigurationValue::TBConfigurationValue(const char* name, qint64 defaultValue, qint64 minimumValue,
                                           qint64 maximumValue, platform::UserDefaults* defaults)
    : value_(name, defaultValue, minimumValue, maximumValue, defaults)
{
    std::lock_guard lock(registry().mutex);
    registry().values.insert(this->name(), this);
}

TBConfigurationValue::~TBConfigurationValue()
{
    std::lock_guard lock(registry().mutex);
    registry().values.remove(name(), this);
}

TBConfigurationValue* TBConfigurationValue::configurationValueNamed(const QString& name)
{
    std::lock_guard lock(registry().mutex);
    return registry().values.value(name, nullptr);
}

QList<TBConfigurationValue*> TBConfigurationValue::registeredConfigurationValues()
{
    std::lock_guard lock(registry().mutex);
    return registry().values.values();
}
