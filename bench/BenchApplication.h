#pragma once
// The application as the GUI benchmarks need it: the application object, a
// private home (preferences read at set-up must not be the developer's), the
// offscreen platform unless another is asked for, and the application's own
// set-up of load actions, display hook, theme and fonts. Once per process.

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/Theme/ThemedConditionalDisplayColors.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLIThemeCoordinator.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "App/Theme/VellocAppearance.h"
#include "PlatformUI/DisplayHook.h"
#include "TesselBase/TBLoadAction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

// True the first time (the caller then adds what only it needs).
inline bool ensureBenchGuiApplication(const char* programName)
{
    static bool done = false;
    if (done)
        return false;
    done = true;
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velloc-bench-XXXXXX"));
    const QByteArray root = home.path().toLocal8Bit();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(variable, root.constData(), 1);
    // Qt wants a private runtime directory and warns without one.
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    // Never destroyed: a static QApplication would go after Qt's own statics.
    new QApplication(argc, argv);
    TBInvokeRegisteredLoadActions();
    platform::installDisplayHook();
    velloc::VellocAppearance::chooseColorTheme();
    static velloc::VLIThemeCoordinator theme;
    velloc::VLIThemeCoordinator::setSharedCoordinator(&theme);
    velloc::VLIThemedAppearance::appearance();
    velloc::ConditionalDisplayColors::setShared(std::make_unique<velloc::ThemedConditionalDisplayColors>());
    velloc::VLIFontRegistry::setSharedFontRegistry(nullptr);
    velloc::VLIFontRegistry::sharedFontRegistry();
    return true;
}

// A profile of only the timed part of a GUI benchmark: under
//   perf record --delay=-1 --control fd:CTL,ACK ...
// with VELLOC_BENCH_PERF_CONTROL="CTL,ACK" (the two descriptors perf was
// given, inherited), BenchProfiled turns the events on for its lifetime and
// off again, waiting for perf's answer each time so nothing outside leaks in.
// Without the variable it does nothing.
//
// Under callgrind (valgrind --tool=callgrind --collect-atstart=no) it turns
// the collection on and off the same way: instruction counts of only the
// timed part, the same whatever else the machine is doing.
#include <cstring>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELLOC_BENCH_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define VELLOC_BENCH_CALLGRIND_TOGGLE() ((void)0)
#endif

// VELLOC_BENCH_ITERATIONS=N runs each benchmark it is applied to N times
// exactly (a callgrind run compares two counts of iterations).
inline void iterationsFromEnvironment(benchmark::internal::Benchmark* benchmark)
{
    if (const int n = qEnvironmentVariableIntValue("VELLOC_BENCH_ITERATIONS"); n > 0)
        benchmark->Iterations(n);
}

class BenchProfiled {
public:
    BenchProfiled()
    {
        send("enable\n");
        VELLOC_BENCH_CALLGRIND_TOGGLE();
    }
    ~BenchProfiled()
    {
        VELLOC_BENCH_CALLGRIND_TOGGLE();
        send("disable\n");
    }
    BenchProfiled(const BenchProfiled&) = delete;
    BenchProfiled& operator=(const BenchProfiled&) = delete;

private:
    static void send(const char* command)
    {
        static const std::pair<int, int> fds = [] {
            const QByteArrayList parts = qgetenv("VELLOC_BENCH_PERF_CONTROL").split(',');
            if (parts.size() != 2)
                return std::pair<int, int>(-1, -1);
            return std::pair<int, int>(parts[0].toInt(), parts[1].toInt());
        }();
        if (fds.first < 0)
            return;
        if (::write(fds.first, command, strlen(command)) < 0)
            return;
        char ack[8];
        (void)::read(fds.second, ack, sizeof ack);
    }
};
