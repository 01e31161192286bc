#pragma once
// Reports of programming errors.
//
// TB_NOTREACHED(reason): a branch that should never run did. Logs "NOTREACHED"
// with the reason, the place and a backtrace, and carries on; the caller then
// does whatever its safe fallback is.
//
// TB_RECORD_BACKTRACE(tag, message): the same record under another tag, for
// diagnostics (undo-group events and the like).
//
// TB_SUBCLASS_MUST_IMPLEMENT(): in an abstract member function; reports the
// concrete class and the function, then stops the program.
//
// TBRejectInvalidCall(...) / TB_REJECT_INVALID_CALL(reason): a call that must
// not be made (an initialiser that is not to be used); the reason names the one
// to use. Stops the program.

#include <QString>
#include <typeinfo>

void TBRecordBacktrace(const char* tag, const QString& message, const char* file, int line, const char* function);

// What stops the program after a fatal report; tests may install one that
// throws instead. Returns the previous handler. The handler must not return.
using TBFatalErrorHandler = void (*)(const QString& report);
TBFatalErrorHandler TBSetFatalErrorHandler(TBFatalErrorHandler handler);

[[noreturn]] void TBReportSubclassMustImplement(const char* className, const char* function, const char* file, int line);
[[noreturn]] void TBRejectInvalidCall(const char* className, const char* function, const QString& reason);

// The readable name of a type or of an object's dynamic type.
QString TBDemangledTypeName(const std::type_info& type);

#define TB_NOTREACHED(reason) ::TBRecordBacktrace("NOTREACHED", QString(reason), __FILE__, __LINE__, Q_FUNC_INFO)
#define TB_RECORD_BACKTRACE(tag, message) ::TBRecordBacktrace((tag), QString(message), __FILE__, __LINE__, Q_FUNC_INFO)

#define TB_SUBCLASS_MUST_IMPLEMENT()                                                                            \
    ::TBReportSubclassMustImplement(::TBDemangledTypeName(typeid(*this)).toUtf8().constData(), Q_FUNC_INFO, \
                                    __FILE__, __LINE__)
// For static member functions and free functions, which have no object.
#define TB_SUBCLASS_MUST_IMPLEMENT_STATIC(className) \
    ::TBReportSubclassMustImplement(#className, Q_FUNC_INFO, __FILE__, __LINE__)

#define TB_REJECT_INVALID_CALL(reason) \
    ::TBRejectInvalidCall(::TBDemangledTypeName(typeid(*this)).toUtf8().constData(), Q_FUNC_INFO, QString(reason))
