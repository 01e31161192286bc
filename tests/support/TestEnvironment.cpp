/*
 * Gives the test process a temporary home by rewriting environment variables, and finds the source
 * tree. One directory object, shared through a file-level pointer, backs both the set-up and the
 * path query. The path is empty before set-up and after exit clean-up.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace velloc::test {

namespace {
QTemporaryDir* home = nullptr;
}

void isolateHome()
{
    // Later calls keep the first directory, so paths already handed out stay valid.
    if (home)
        return;
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/velloc-test-XXXXXX"));
    const QByteArray root = home->path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    // Qt wants a private runtime directory and warns without one.
    const QByteArray runtime = root + "/runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    // Deleting the QTemporaryDir removes the directory and its contents at normal exit.
    std::atexit([] { delete home; home = nullptr; });
}

QString homePath() { return home ? home->path() : QString(); }

QString sourceDir()
{
    const QByteArray dir = qgetenv("VELLOC_TEST_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(VELLOC_SOURCE_DIR) : QString::fromLocal8Bit(dir);
}

} // namespace velloc::test
