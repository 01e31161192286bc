/*
 * Drives the assertion macros and error helpers down their failing paths and checks what each one
 * reports. Soft assertions are watched through a Qt message handler that copies warnings into a
 * list lent by the test; fatal ones through a handler that throws, so the test survives and can
 * read the report. Both handlers are process-wide, so a test that installs one puts the previous
 * one back. One test keeps the default fatal handler and lets it end a child process.
 */
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Null except while a test lends its local list; warnings that arrive while it is null are
// dropped.
QStringList* warnings = nullptr;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (warnings && type == QtWarningMsg)
        warnings->append(text);
}

struct FatalReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A handler marked noreturn may still throw: the exception unwinds through the macro and the
// function that used it, which brings control back to the test.
[[noreturn]] void throwingHandler(const QString& report) { throw FatalReport(report.toStdString()); }

class Shape {
public:
    virtual ~Shape() = default;
    virtual double area() const { TB_SUBCLASS_MUST_IMPLEMENT(); }
    Shape() = default;
    explicit Shape(int) { TB_REJECT_INVALID_CALL("Use Shape() instead."); }
};
// Leaves area() out, so the call runs Shape's body on a Blob. The report must therefore name the
// object's dynamic class, not the class that holds the macro.
class Blob : public Shape {};

int chooseButton(int code)
{
    switch (code) {
    case 1000:
        return 0;
    default:
        TB_NOTREACHED(QStringLiteral("unexpected alert code %1").arg(code));
        return -1;
    }
}

} // namespace

TEST(NotReached, LogsReasonPlaceAndBacktraceAndCarriesOn)
{
    QStringList captured;
    warnings = &captured;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const int answer = chooseButton(1003);
    // The handler goes before the list pointer is cleared and before the expectations run, so the
    // record under test stays the only one captured.
    qInstallMessageHandler(previous);
    warnings = nullptr;

    EXPECT_EQ(answer, -1); // execution went on
    ASSERT_EQ(captured.size(), 1);
    const QString& record = captured.first();
    EXPECT_TRUE(record.startsWith(QStringLiteral("NOTREACHED: unexpected alert code 1003"))) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("AssertionTests.cpp"))) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("chooseButton"))) << record.toStdString();
    // The backtrace has several numbered frames.
    EXPECT_GE(record.count(QLatin1Char('\n')), 3) << record.toStdString();
}

TEST(ProgrammingErrors, SubclassMustImplementNamesClassAndMethod)
{
    const TBFatalErrorHandler previous = TBSetFatalErrorHandler(throwingHandler);
    Blob blob;
    try {
        (void)blob.area();
        // If the call came back, no catch block would run and its checks would be skipped without
        // a sound, hence the explicit failure.
        ADD_FAILURE() << "the report must not return";
    } catch (const FatalReport& report) {
        const QString text = QString::fromStdString(report.what());
        EXPECT_TRUE(text.contains(QStringLiteral("Blob must implement"))) << report.what();
        EXPECT_TRUE(text.contains(QStringLiteral("area"))) << report.what();
    }
    try {
        Shape wrong(3);
        ADD_FAILURE() << "the rejection must not return";
    } catch (const FatalReport& report) {
        EXPECT_TRUE(QString::fromStdString(report.what()).contains(QStringLiteral("Use Shape() instead."))) << report.what();
    }
    TBSetFatalErrorHandler(previous);
}

TEST(ProgrammingErrorsDeathTest, StopTheProgramByDefault)
{
    // The threadsafe style starts the test binary afresh for the dying statement instead of only
    // forking, which matters once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Blob blob;
    // The pattern is searched for in the child's standard error, so the report must be written
    // there before the process ends.
    EXPECT_DEATH((void)blob.area(), "Blob must implement .*area");
    EXPECT_DEATH(TBRejectInvalidCall("TDOObject", "init", QStringLiteral("-init is not valid on TDOObject instances")),
                 "-init is not valid on TDOObject instances");
}

TEST(ErrorWrapping, WrapsWhateverTheLowerLevelReported)
{
    using namespace platform;
    // The same object is input and output: the POSIX error goes in, the new error replaces it and
    // keeps the old one as its underlying error.
    Error error = Error::make(POSIXErrorDomain, 2, QStringLiteral("No such file"));
    EXPECT_FALSE(TBErrorWithInfo(&error, QStringLiteral("Velloc.ErrorDomain"), 2127, QStringLiteral("Paste failed"),
                                 QStringLiteral("Data conversion failed."), {{FilePathErrorKey, QStringLiteral("/x")}}));
    EXPECT_TRUE(error.is(QStringLiteral("Velloc.ErrorDomain"), 2127));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Data conversion failed."));
    EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), QStringLiteral("/x"));
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(POSIXErrorDomain, 2));

    // Nothing below: no underlying error; no out-parameter: nothing happens.
    Error fresh;
    TBErrorWithInfo(&fresh, QStringLiteral("D"), 1, QStringLiteral("d"));
    EXPECT_FALSE(fresh.underlyingError());
    EXPECT_FALSE(TBErrorWithInfo(nullptr, QStringLiteral("D"), 1, QStringLiteral("d")));

    Error posix;
    EXPECT_FALSE(TBErrorWithErrno(&posix, ENOENT, "open", QStringLiteral("/missing")));
    EXPECT_TRUE(posix.is(POSIXErrorDomain, ENOENT));
    EXPECT_TRUE(posix.localizedDescription().startsWith(QStringLiteral("open: ")));
    EXPECT_EQ(posix.userInfoValue(FilePathErrorKey).toString(), QStringLiteral("/missing"));
}
