/*
 * Writes messages that pass the level check to the logger's category.
 */
#include "TesselBase/TBLogger.h"

#include <cstdarg>

// QLoggingCategory keeps the name pointer without copying, so value_ must be declared before
// category_ and own the bytes for as long.
TBLogger::TBLogger(const char* name, int defaultLevel, platform::UserDefaults* defaults)
    : value_(name, defaultLevel, 0, std::numeric_limits<int>::max(), defaults), category_(value_.name().constData())
{
}

void TBLogger::log(int messageLevel, const char* format, ...) const
{
    if (!isEnabled(messageLevel))
        return;
    va_list args;
    va_start(args, format);
    const QString message = QString::vasprintf(format, args);
    va_end(args);
    logMessage(messageLevel, message);
}

void TBLogger::logMessage(int messageLevel, const QString& message) const
{
    if (!isEnabled(messageLevel))
        return;
    qCInfo(category_).noquote() << message;
}
