#pragma once
// What every fuzz target sets up once, in LLVMFuzzerInitialize: the
// QCoreApplication the core libraries expect (the model layer is headless, but
// its run loop, file watchers and notifications are Qt Core's), quiet logging
// (a damaged input is the normal case here, and a warning per input would slow
// the fuzzer down), and a private temporary folder as $HOME and the XDG
// folders, so that nothing reaches the real settings or data.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Inputs that stand for several files join them with a separator line.
inline const QByteArray transactionSeparator = QByteArrayLiteral("\n--next-transaction--\n");
inline const QByteArray settingsSeparator = QByteArrayLiteral("\n--next-settings-file--\n");

// The private folder, under $TMPDIR; removed at exit (scripts/run-fuzzers
// points $TMPDIR into memory, as settings are written with fsync for every
// input, and removes what a crash leaves).
inline const QString& scratchDirectory()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velloc-fuzz-XXXXXX"));
    static const QString path = dir.isValid() ? dir.path() : (std::abort(), QString());
    return path;
}

// VELLOC_FUZZ_VERBOSE=1 keeps the libraries' warnings and tells why an input
// was refused (to check that a seed gets as far as meant).
inline bool verbose()
{
    static const bool on = qEnvironmentVariableIntValue("VELLOC_FUZZ_VERBOSE") != 0;
    return on;
}

inline void note(const char* what, const QString& detail = {})
{
    if (verbose())
        std::fprintf(stderr, "velloc-fuzz: %s %s\n", what, qPrintable(detail));
}

inline void initialize(int* argc, char*** argv)
{
    // Before Qt or the libraries read any of them.
    const QByteArray home = scratchDirectory().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.constData(), 1);
    if (!verbose())
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    // Lives until exit; QCoreApplication keeps a reference to the count.
    static int count = *argc;
    new QCoreApplication(count, *argv);
}

// Runs what an input left queued (deferred work, posted events), so that
// nothing piles up from one input to the next.
inline void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A broken promise of the code under test: the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "velloc-fuzz: %s\n", what);
    std::abort();
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
