#pragma once
// An integer user default read once, kept current by observing the defaults,
// and clamped to a range. The common part of named loggers and configuration
// values; both are usually file-scope statics, so nothing here touches the
// defaults before the first read.

#include "Platform/ObservationToken.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <limits>
#include <mutex>

namespace platform {
class UserDefaults;
}

namespace tb_detail {

class DefaultsInteger {
public:
    // `defaults` null: the standard user defaults.
    DefaultsInteger(const char* name, qint64 defaultValue, qint64 minimum, qint64 maximum, platform::UserDefaults* defaults);
    DefaultsInteger(const DefaultsInteger&) = delete;
    DefaultsInteger& operator=(const DefaultsInteger&) = delete;

    const QByteArray& name() const { return name_; }
    qint64 value() const
    {
        const qint64 v = cached_.load(std::memory_order_relaxed);
        return v != Unloaded ? v : load();
    }
    qint64 defaultValue() const { return default_; }
    qint64 minimum() const { return minimum_; }
    qint64 maximum() const { return maximum_; }
    qint64 clamped(qint64 v) const { return v < minimum_ ? minimum_ : (v > maximum_ ? maximum_ : v); }

    // Stores the value (clamped) as the user default.
    void setValue(qint64 value);
    void restoreDefaultValue();
    platform::UserDefaults& defaults() const;

private:
    static constexpr qint64 Unloaded = std::numeric_limits<qint64>::min();
    qint64 load() const;
    qint64 readClamped() const;

    QByteArray name_;
    qint64 default_;
    qint64 minimum_;
    qint64 maximum_;
    platform::UserDefaults* defaults_;
    mutable std::atomic<qint64> cached_ {Unloaded};
    mutable std::once_flag once_;
    mutable platform::ObservationToken token_;
};

} // namespace tb_detail
