/*
 * Loads an integer from the defaults on first use and then serves it from an atomic cache. Writes
 * change only the stored default, and an observer brings the new number into the cache.
 */
#include "TesselBase/TBDefaultsInteger.h"

#include "Platform/UserDefaults.h"

namespace tb_detail {

DefaultsInteger::DefaultsInteger(const char* name, qint64 defaultValue, qint64 minimum, qint64 maximum,
                                 platform::UserDefaults* defaults)
    : name_(name), default_(defaultValue), minimum_(minimum), maximum_(qMax(minimum, maximum)), defaults_(defaults)
{
    // With minimum 5 and maximum 3 the range has become 5 to 5, so a default of 9 turns into 5.
    default_ = clamped(default_);
}

platform::UserDefaults& DefaultsInteger::defaults() const
{
    return defaults_ ? *defaults_ : platform::UserDefaults::standardUserDefaults();
}

qint64 DefaultsInteger::readClamped() const
{
    const QString key = QString::fromLatin1(name_);
    const QVariant stored = defaults().objectForKey(key);
    // Anything that is not a number is the default; numbers are held to the range.
    const auto v = platform::integerFromPropertyListValue(stored);
    return v ? clamped(*v) : default_;
}

qint64 DefaultsInteger::load() const
{
    // Threads racing on the first read wait here until one of them has filled the cache.
    std::call_once(once_, [this] {
        const QString key = QString::fromLatin1(name_);
        platform::UserDefaults& d = defaults();
        // A default registered by the owner (for instance a raised minimum level) wins over ours.
        if (!d.isRegistered(key))
            d.registerDefaults({{key, default_}});
        // Observing starts before the first read, so a change made between the two is not missed.
        token_ = d.addObserver(key, [this](const QString&) { cached_.store(readClamped(), std::memory_order_relaxed); });
        cached_.store(readClamped(), std::memory_order_relaxed);
    });
    return cached_.load(std::memory_order_relaxed);
}

void DefaultsInteger::setValue(qint64 value)
{
    // Puts the observer in place before the write that it has to see.
    load();
    defaults().setIntegerForKey(clamped(value), QString::fromLatin1(name_));
}

void DefaultsInteger::restoreDefaultValue()
{
    load();
    defaults().removeObjectForKey(QString::fromLatin1(name_));
}

} // namespace tb_detail
