#pragma once
// Named loggers with levels. A logger's level is the integer user default of
// the same name (0, the usual default, is off); a message at level N is
// written when the logger's level is N or more. Output goes to the Qt logging
// category of the same name at info severity.
//
//   static TBLogger QuiescenceDelayedIntegrationLogger("QuiescenceDelayedIntegrationLogger");
//   TB_LOG(QuiescenceDelayedIntegrationLogger, 1, QStringLiteral("quiet: %1").arg(quiet));
//   QuiescenceDelayedIntegrationLogger.log(1, "Starting sync %s", name);
//
// Both forms cost one relaxed atomic load when the level is too low: the
// macro does not evaluate its message, log() does not format.

#include "TesselBase/TBDefaultsInteger.h"

#include <QLoggingCategory>
#include <QString>

class TBLogger {
public:
    // `name` is copied. `defaults` null: the standard user defaults.
    explicit TBLogger(const char* name, int defaultLevel = 0, platform::UserDefaults* defaults = nullptr);

    const char* name() const { return value_.name().constData(); }
    int level() const { return int(value_.value()); }
    bool isEnabled(int messageLevel) const { return messageLevel > 0 && level() >= messageLevel; }
    // Stores the level as the user default (what a debug setting does).
    void setLevel(int level) { value_.setValue(level); }

    void log(int messageLevel, const char* format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void logMessage(int messageLevel, const QString& message) const;

    const QLoggingCategory& category() const { return category_; }

private:
    tb_detail::DefaultsInteger value_;
    QLoggingCategory category_;
};

#define TB_LOG(logger, messageLevel, message)                        \
    do {                                                             \
        if ((logger).isEnabled(messageLevel))                        \
            (logger).logMessage((messageLevel), (message));          \
    } while (0)
