/*
 * Builds reports of programming errors with a backtrace and sends them to one logging category.
 * Recording returns to the caller, while the fatal reports pass through a replaceable handler and
 * end in an abort if it returns. The handler is kept in an atomic, so it can be exchanged while
 * other threads report.
 */
#include "TesselBase/TBAssertions.h"

#include "Platform/Backtrace.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

Q_LOGGING_CATEGORY(lcProgrammingErrors, "velloc.programmingerror")

namespace {

[[noreturn]] void abortWithReport(const QString& report)
{
    qCCritical(lcProgrammingErrors).noquote() << report;
    std::abort();
}

std::atomic<TBFatalErrorHandler> fatalHandler {&abortWithReport};

[[noreturn]] void fatal(const QString& report)
{
    fatalHandler.load()(report);
    // A handler that returns is not allowed to let the caller continue.
    abortWithReport(report);
}

} // namespace

QString TBDemangledTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter. On failure the raw type
    // name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

void TBRecordBacktrace(const char* tag, const QString& message, const char* file, int line, const char* function)
{
    // Skip this function: the trace starts at the code that reported.
    const QString trace = platform::captureBacktrace(1);
    QString record = QString::fromUtf8(tag);
    if (!message.isEmpty())
        record += QStringLiteral(": ") + message;
    // Only the literal goes through arg(), so percent signs in the message stay as they are, and
    // the trace goes in last for the same reason.
    record += QStringLiteral(" (%1 at %2:%3)\n%4").arg(QString::fromUtf8(function), QString::fromUtf8(file)).arg(line).arg(trace);
    qCWarning(lcProgrammingErrors).noquote() << record;
}

TBFatalErrorHandler TBSetFatalErrorHandler(TBFatalErrorHandler handler)
{
    // Null puts the aborting handler back, so the stored pointer is never null and fatal() can
    // call it unchecked.
    return fatalHandler.exchange(handler ? handler : &abortWithReport);
}

void TBReportSubclassMustImplement(const char* className, const char* function, const char* file, int line)
{
    fatal(QStringLiteral("%1 must implement %2 (%3:%4)\n%5")
              .arg(QString::fromUtf8(className), QString::fromUtf8(function), QString::fromUtf8(file))
              .arg(line)
              .arg(platform::captureBacktrace(1)));
}

void TBRejectInvalidCall(const char* className, const char* function, const QString& reason)
{
    fatal(QStringLiteral("Invalid call of %1 on %2: %3\n%4")
              .arg(QString::fromUtf8(function), QString::fromUtf8(className), reason, platform::captureBacktrace(1)));
}
