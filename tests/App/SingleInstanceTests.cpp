// One Velloc per session. Launches are real processes (this test program in
// its child mode, running the application as main does) on a session bus of
// the test's own, so nothing else owns the name and ctest's own bus is never
// touched: a second launch hands its request to the first and ends at once,
// without a window and without the database; racing launches end with one
// instance; a launch while Velloc quits waits for it and takes over; without
// a bus, or with the name held by something that does not take the launch,
// Velloc starts as it always did. Closing the last window (as a person does,
// with File ▸ Close) ends the first process through the quit sequence, its
// locks released.

#include "AppTestSupport.h"

#include "App/ApplicationIdentity.h"
#include "App/ApplicationMain.h"
#include "App/SingleInstance.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "VellocModel/Store/VLMLockFile.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

using namespace apptest;

namespace {

// ---- the child: Velloc as main runs it, watched ----

constexpr char childHomeVariable[] = "VELLOC_TEST_LAUNCH_HOME";
// The parent sets these variables because the child's command line is taken up by the gtest flags.
// The home and the journal must be present or the child test skips itself; the others may be
// missing.
constexpr char childJournalVariable[] = "VELLOC_TEST_LAUNCH_JOURNAL";
// One argument per line, joined with '\n' by Launch and split again in the child. Empty arguments
// are dropped on the way, and an argument holding a newline would arrive as two.
constexpr char childArgumentsVariable[] = "VELLOC_TEST_LAUNCH_ARGUMENTS";
constexpr char childWorkingDirectoryVariable[] = "VELLOC_TEST_LAUNCH_CWD";
constexpr char childMinimizeVariable[] = "VELLOC_TEST_LAUNCH_MINIMIZE";

// Opens and closes the file for one line, so the text has left this process when the function
// returns and the parent can read it while the child still runs. A file that does not open loses
// the line silently.
void appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

// What is on screen: the windows front to back, and the key window.
QString describeScreen(platform::Application* app)
{
    QStringList windows;
    for (platform::Window* window : app->orderedWindows())
        windows << window->title() + (window->isMinimized() ? QStringLiteral("(minimized)") : QString());
    // Without a key window the line ends in "key=-", so a lone minimized window that has lost the
    // keyboard reads "windows=Inbox(minimized) key=-".
    platform::Window* key = app->keyWindow();
    return QStringLiteral("windows=%1 key=%2").arg(windows.join(QLatin1Char(',')), key ? key->title() : QStringLiteral("-"));
}

// Runs Velloc with the arguments the parent gave and writes every change of
// what is on screen to the journal, then how it ended. With the minimize
// variable set, the person minimizes the database's window once it shows;
// once "<journal>.close" exists, they close the front window with File ▸
// Close, window after window.
TEST(LaunchChild, DISABLED_RunsVelloc)
{
    // These two come from Launch. Someone running the disabled tests by hand has neither, and the
    // skip keeps Velloc from starting on that person's real home.
    const QString home = qEnvironmentVariable(childHomeVariable);
    const QString journal = qEnvironmentVariable(childJournalVariable);
    if (home.isEmpty() || journal.isEmpty())
        GTEST_SKIP() << "run by the launch tests";
    // The redirection has to come before the request is built and the application runs, so that
    // paths taken from HOME or the XDG variables fall inside the test's folder.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    DefaultDatabase::resetForTesting();
    const LaunchRequest request = LaunchRequest::fromCommandLine(
        qEnvironmentVariable(childArgumentsVariable).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        qEnvironmentVariable(childWorkingDirectoryVariable), LaunchRequest::platformDataFromEnvironment());

    // Spent after one use: when a later launch brings the window forward again, the watcher must
    // not minimize it a second time.
    bool minimize = !qEnvironmentVariableIsEmpty(childMinimizeVariable);
    // The steps in the timer's handler may run the event loop and so fire the timer inside itself.
    // While busy is set, such a nested call returns at once.
    bool busy = false;
    QString last;
    QTimer watch;
    // The screen is sampled, not observed: a state that comes and goes between two ticks may never
    // reach the journal.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer runs before runApplication has made an application, and a launch that hands
        // over never makes one. Its journal then holds nothing but the exit line.
        platform::Application* app = platform::Application::sharedIfExists();
        if (!app || busy)
            return;
        busy = true;
        const QList<platform::Window*> windows = app->orderedWindows();
        // Done before the screen is described in the same tick, so the journal does not first
        // record the plain window. A later "windows=Inbox key=Inbox" then shows that the window
        // came forward.
        if (minimize && !windows.isEmpty() && windows.first()->title() == QStringLiteral("Inbox")) {
            minimize = false;
            windows.first()->showMinimized();
        }
        // The ".close" file stays in place, so a later tick finds the next front window and closes
        // that too. Once the application is terminating nothing more is sent, which leaves the
        // quit sequence undisturbed.
        if (QFile::exists(journal + QStringLiteral(".close")) && !windows.isEmpty() && !app->isTerminating()) {
            platform::test::makeKey(windows.first(), 500);
            platform::test::sendAction(QStringLiteral("performClose:"));
        }
        // A line is written when the description differs from the last one, which makes the
        // journal a history of distinct states instead of a line per tick.
        if (const QString now = describeScreen(app); now != last) {
            last = now;
            appendLine(journal, now);
        }
        busy = false;
    });
    watch.start();
    // Returns when Velloc has ended or has handed its request over. The watcher works from the
    // timer in the meantime.
    const int code = runApplication(request);
    watch.stop();
    // "application=none" marks a launch that never made an application object, "application=made"
    // one that ran as an instance. The tests tell the two apart by this word, since both exit with
    // 0.
    appendLine(journal, QStringLiteral("exit %1 application=%2").arg(code).arg(platform::Application::sharedIfExists() ? "made" : "none"));
}

// ---- the parent's side ----

// A session bus of this test's own.
class PrivateSessionBus {
public:
    // Starts the daemon, reads its address, then connects. Whichever step fails, the address ends
    // up empty and isRunning() is false, so the fixture can skip instead of failing.
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // The daemon prints its address on standard output, where QProcess can read it. With
        // --nofork it stays the process started here, so killing that process in the destructor
        // ends the bus.
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        if (!daemon_.waitForStarted(3000))
            return;
        QElapsedTimer clock;
        clock.start();
        // Waits for a complete line, since part of an address would be useless. Waiting in slices
        // of 100 ms lets the loop check the limit of 3 seconds.
        while (!daemon_.canReadLine() && clock.elapsed() < 3000)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty())
            return;
        // Qt keeps connections by name for the whole process. The object's own address in the name
        // keeps two living buses from sharing a connection.
        connectionName_ = QStringLiteral("velloc-test-private-bus-%1").arg(quintptr(this));
        connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, connectionName_));
        // connectToBus does not register with the bus as sessionBus() does.
        if (!connection_->isConnected())
            address_.clear();
    }
    ~PrivateSessionBus()
    {
        // The handle goes first and the name after it: Qt closes a connection when its last
        // reference is gone, and the named entry is one of them. The daemon is killed once its
        // client has let go.
        connection_.reset();
        if (!connectionName_.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName_);
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    bool isRunning() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // Valid after isRunning() has returned true; when no daemon was found there is no connection
    // to refer to. The same holds for isOwned().
    QDBusConnection& connection() { return *connection_; }
    // Asks the bus daemon itself and waits for the reply, so the answer covers names owned by
    // other processes. A failed call reads as not owned.
    bool isOwned(const QString& name) { return connection_->interface()->isServiceRegistered(name).value(); }

private:
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    std::unique_ptr<QDBusConnection> connection_;
};

// One launch of Velloc: this program in its child mode.
class Launch {
public:
    // Starts the child at once and does not wait for it. The name must be unique within a home:
    // two launches of one name would append to the same journal and obey the same ".close" file.
    Launch(const QString& home, const QString& busAddress, const QString& name, const QStringList& arguments = {},
           const QMap<QString, QString>& environment = {})
        : journal_(home + QStringLiteral("/launch-%1.journal").arg(name))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childHomeVariable), home);
        env.insert(QString::fromLatin1(childJournalVariable), journal_);
        env.insert(QString::fromLatin1(childArgumentsVariable), arguments.join(QLatin1Char('\n')));
        env.insert(QString::fromLatin1(childWorkingDirectoryVariable), home);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velloc.singleinstance.info=true;velloc.platform.application.info=true"));
        // The system environment may carry the startup id or token of the desktop session that
        // started the tests. Left in, it would show up as this launch's own platform data.
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        // The caller's entries go in last so that they win over those above, the bus address
        // included: the test without a bus replaces DBUS_SESSION_BUS_ADDRESS this way.
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        process_.setProcessEnvironment(env);
        // Keeps gtest's report on standard output apart from standard error, which log() reads for
        // Velloc's messages.
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        // The child test is disabled so that a normal run passes over it. The filter selects it,
        // and the second flag is needed for it to run at all.
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=LaunchChild.DISABLED_RunsVelloc"), QStringLiteral("--gtest_also_run_disabled_tests")});
        clock_.start();
    }
    // A failed ASSERT leaves the test early with the child still running. Killing it here keeps it
    // from outliving the test and its folder.
    ~Launch()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    // Reads the whole file anew on every call. A child that has written nothing yet gives an empty
    // list, the same as a missing file.
    QStringList journal() const
    {
        QFile file(journal_);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether the journal comes to a line that starts so.
    bool showed(const QString& screen, int timeoutMs = 5000) const
    {
        return platform::test::runUntil([&] {
            const QStringList lines = journal();
            // Matches the start of a line anywhere in the history, not just the latest state.
            // "windows=Inbox" alone would also accept "windows=Inbox(minimized) key=-", so callers
            // include the space or the key window.
            return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(screen); });
        }, timeoutMs);
    }
    // The person closes the windows, front to back.
    void closeWindows() { QFile(journal_ + QStringLiteral(".close")).open(QIODevice::WriteOnly); }
    bool finished(int timeoutMs = 5000)
    {
        platform::test::runUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
        if (process_.state() != QProcess::NotRunning)
            return false;
        // Taken when the end is noticed, not when the process ended: a late call to finished()
        // gives a larger figure.
        elapsedMs_ = clock_.elapsed();
        return true;
    }
    // A crashed or killed child gives -1, so it cannot pass for an exit with 0.
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    qint64 elapsedMs() const { return elapsedMs_; }
    // QProcess gives 0 once the process has ended, so a test that needs the pid later must take it
    // while the child runs.
    qint64 pid() const { return process_.processId(); }
    QString log()
    {
        // Reading drains the channel, so the text is gathered in log_. A message seen by one call
        // is still there for the next.
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }

private:
    QString journal_;
    QProcess process_;
    QElapsedTimer clock_;
    // Stays -1 until finished() has seen the process end.
    qint64 elapsedMs_ = -1;
    QString log_;
};

// The pid written in the package's lock file, as text: a line "pid=4242" gives "4242". Empty when
// there is no lock file or no such line.
QString lockHolder(const QString& package)
{
    QFile file(VLMLockFile::lockPathForPackage(package));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("pid=")))
            return line.mid(4);
    return {};
}

// Gives the launches of a test one home and one bus, which makes them launches within one session.
class Launches : public IsolatedTest {
protected:
    void SetUp() override
    {
        if (!bus_.isRunning())
            GTEST_SKIP() << "no dbus-daemon to run a session bus of the test's own";
        // The children get scratch() as their home, so this is the database a launch without
        // arguments opens.
        makeDatabase(defaultPath());
    }
    std::unique_ptr<Launch> launch(const QString& name, const QStringList& arguments = {}, const QMap<QString, QString>& environment = {})
    {
        return std::make_unique<Launch>(scratch(), bus_.address(), name, arguments, environment);
    }
    // Blocks without running this process's event loop, so the instance called must live in
    // another process. After 3 seconds the result is an error message.
    QDBusMessage callFirst(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ApplicationId, ApplicationObjectPath, SingleInstance::Interface, method);
        call.setArguments(arguments);
        return bus_.connection().call(call, QDBus::Block, 3000);
    }

    // As a member it outlives the Launch objects local to a test body, so the children are gone
    // before their bus is.
    PrivateSessionBus bus_;
};

TEST_F(Launches, ASecondLaunchHandsItsRequestToTheFirstAndEndsWithoutTouchingTheDatabase)
{
    const QString other = scratch() + QStringLiteral("/Other database.vldb");
    makeDatabase(other);
    // Starts minimized so that coming forward is a visible change. With the window already in
    // front, the second launch would leave nothing new in the journal.
    auto first = launch(QStringLiteral("first"), {}, {{QString::fromLatin1(childMinimizeVariable), QStringLiteral("1")}});
    ASSERT_TRUE(first->showed(QStringLiteral("windows=Inbox(minimized) "))) << first->journal().join(QLatin1Char(10)).toStdString() << first->log().toStdString();
    ASSERT_TRUE(bus_.isOwned(ApplicationId));
    const QString holder = QString::number(first->pid());
    EXPECT_EQ(lockHolder(defaultPath()), holder);

    // Launched again from the launcher: the first one comes forward with its window.
    auto again = launch(QStringLiteral("again"), {}, {{QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7_TIME42")}});
    ASSERT_TRUE(again->finished());
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_LT(again->elapsedMs(), SingleInstance::HandOverTimeoutMs) << "answered, not given up on";
    EXPECT_EQ(again->journal(), QStringList{QStringLiteral("exit 0 application=none")}) << "no window, no document";
    EXPECT_TRUE(first->showed(QStringLiteral("windows=Inbox key=Inbox")));
    EXPECT_TRUE(first->log().contains(QStringLiteral("A launch handed over Activate (desktop startup id: launcher-7_TIME42")));

    // Launched with a file, named as a shell in the home folder names it.
    auto withFile = launch(QStringLiteral("with-file"), {QStringLiteral("Other database.vldb")});
    // The child's working directory is scratch(), so the relative name resolves to the database
    // made above as "Other database.vldb". The first instance must receive it as an absolute
    // location.
    ASSERT_TRUE(withFile->finished());
    EXPECT_EQ(withFile->exitCode(), 0);
    EXPECT_EQ(withFile->journal(), QStringList{QStringLiteral("exit 0 application=none")});
    // Windows are listed front to back: the newly opened database stands before the one that was
    // there, and has the keyboard.
    EXPECT_TRUE(first->showed(QStringLiteral("windows=Other database: Inbox,Inbox key=Other database: Inbox")));
    EXPECT_EQ(lockHolder(defaultPath()), holder) << "the later launches never took the database";
    EXPECT_EQ(lockHolder(other), holder);

    // The interface as the desktop sees it.
    const QDBusMessage introspection = bus_.connection().call(
        QDBusMessage::createMethodCall(ApplicationId, ApplicationObjectPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                       QStringLiteral("Introspect")),
        QDBus::Block, 3000);
    // The text is compared as one string, so white space between tags and Qt's annotations are
    // taken out first. The order of methods and arguments still counts.
    QString xml = introspection.arguments().value(0).toString();
    xml.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    xml.remove(QRegularExpression(QStringLiteral("<annotation [^>]*/>"))); // Qt's type names
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<interface name=\"org.freedesktop.Application\">"
        "<method name=\"Activate\"><arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>"
        "<method name=\"Open\"><arg name=\"uris\" type=\"as\" direction=\"in\"/><arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>"
        "<method name=\"ActivateAction\"><arg name=\"action_name\" type=\"s\" direction=\"in\"/><arg name=\"parameter\" type=\"av\" direction=\"in\"/>"
        "<arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>"
        "</interface>")))
        << xml.toStdString();
    // No action exists yet; an Open naming nothing absolute opens nothing.
    const QDBusMessage action = callFirst(QStringLiteral("ActivateAction"), {QStringLiteral("quit"), QVariant::fromValue(QVariantList{}), QVariantMap{}});
    EXPECT_EQ(action.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(action.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
    const QDBusMessage relative = callFirst(QStringLiteral("Open"), {QStringList{QStringLiteral("Other database.vldb")}, QVariantMap{}});
    EXPECT_EQ(relative.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));

    // Closing the last window quits, through the quit sequence: the locks go.
    first->closeWindows();
    // One ".close" file closes both windows, one after the other, and the process ends after the
    // second.
    ASSERT_TRUE(first->finished());
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(first->journal().last(), QStringLiteral("exit 0 application=made"));
    EXPECT_TRUE(first->log().contains(QStringLiteral("The last window went away: quitting")));
    EXPECT_FALSE(QFile::exists(VLMLockFile::lockPathForPackage(defaultPath())));
    EXPECT_FALSE(QFile::exists(VLMLockFile::lockPathForPackage(other)));
    // The bus notices the broken connection on its own, perhaps a moment after the process has
    // ended, hence the wait.
    EXPECT_TRUE(platform::test::runUntil([&] { return !bus_.isOwned(ApplicationId); }));
}

TEST_F(Launches, LaunchesThatRaceEndWithOneInstance)
{
    // The second starts without waiting for the first, so both may look for the name before either
    // owns it. The test accepts either as the winner.
    auto one = launch(QStringLiteral("one"));
    auto two = launch(QStringLiteral("two"));
    // If both ran as instances, neither journal would get this line and the wait would fail after
    // 5 seconds.
    ASSERT_TRUE(platform::test::runUntil([&] { return one->journal().contains(QStringLiteral("exit 0 application=none"))
                                                    || two->journal().contains(QStringLiteral("exit 0 application=none")); }, 5000));
    Launch* running = one->journal().contains(QStringLiteral("exit 0 application=none")) ? two.get() : one.get();
    Launch* handedOver = running == one.get() ? two.get() : one.get();
    ASSERT_TRUE(handedOver->finished());
    EXPECT_EQ(handedOver->exitCode(), 0);
    ASSERT_TRUE(running->showed(QStringLiteral("windows=Inbox key=Inbox")));
    EXPECT_EQ(lockHolder(defaultPath()), QString::number(running->pid()));
    // Its journal has no exit line at all, so the winner is still running and did not hand over as
    // well.
    EXPECT_FALSE(running->journal().join('\n').contains(QStringLiteral("exit")));

    running->closeWindows();
    ASSERT_TRUE(running->finished());
    EXPECT_EQ(running->exitCode(), 0);
}

TEST_F(Launches, WithoutASessionBusVellocStartsOnItsOwnAsBefore)
{
    // The address names a socket inside the scratch folder that nobody listens on. The fixture's
    // own bus still runs, so the test can check below that the name was not taken there.
    auto alone = launch(QStringLiteral("alone"), {}, {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + scratch() + QStringLiteral("/no-bus-here")}});
    ASSERT_TRUE(alone->showed(QStringLiteral("windows=Inbox key=Inbox"))) << alone->log().toStdString();
    EXPECT_EQ(lockHolder(defaultPath()), QString::number(alone->pid()));
    EXPECT_EQ(alone->log().count(QStringLiteral("No session bus")), 1) << alone->log().toStdString();
    EXPECT_FALSE(bus_.isOwned(ApplicationId));
    alone->closeWindows();
    ASSERT_TRUE(alone->finished());
    EXPECT_EQ(alone->exitCode(), 0);
}

TEST_F(Launches, ANameHeldByAProgramThatDoesNotTakeTheLaunchLeavesVellocToStartOnItsOwn)
{
    // Something else owns the name and serves nothing there: it answers every call with an error.
    ASSERT_TRUE(bus_.connection().registerService(ApplicationId));
    auto launched = launch(QStringLiteral("launched"));
    ASSERT_TRUE(launched->showed(QStringLiteral("windows=Inbox key=Inbox"))) << launched->log().toStdString();
    EXPECT_EQ(lockHolder(defaultPath()), QString::number(launched->pid()));
    // An error other than the quitting one ends the asking: the launch starts without the name. In
    // the quitting test below, the launch keeps asking instead.
    EXPECT_TRUE(launched->log().contains(QStringLiteral("nothing took the launch"))) << launched->log().toStdString();
    launched->closeWindows();
    ASSERT_TRUE(launched->finished());
    EXPECT_EQ(launched->exitCode(), 0);
    bus_.connection().unregisterService(ApplicationId);
}

// Stands for a Velloc in its quit sequence, which turns every launch away.
class QuittingInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // Counted in the slot, which runs while the test lets events through. A test that blocked this
    // thread would never see it grow.
    int turnedAway = 0;
public Q_SLOTS:
    // Q_SCRIPTABLE goes with the ExportScriptableSlots flag used at registration; without it the
    // slot would not be visible on the bus. The QVariantMap is the a{sv} of the interface.
    Q_SCRIPTABLE void Activate(const QVariantMap& platform_data)
    {
        Q_UNUSED(platform_data);
        ++turnedAway;
        // QDBusContext knows the call being handled, so this works from inside a slot called over
        // the bus. It also holds back the empty success reply a void slot would otherwise send.
        sendErrorReply(SingleInstance::QuittingErrorName, QStringLiteral("Velloc is quitting."));
    }
};

TEST_F(Launches, ALaunchWhileVellocQuitsWaitsForTheNameAndBecomesTheRunningInstance)
{
    QuittingInstance quitting;
    // The object is registered before the name. In the other order a launch could reach the name
    // with no object behind it and get a plain error, the case of the test above.
    ASSERT_TRUE(bus_.connection().registerObject(ApplicationObjectPath, &quitting, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus_.connection().registerService(ApplicationId));
    auto launched = launch(QStringLiteral("launched"));
    // Two refusals show a repeated request, where one could come from a launch that asked once and
    // gave up. The wait also lets this process answer the calls.
    ASSERT_TRUE(platform::test::runUntil([&] { return quitting.turnedAway >= 2; })) << "it keeps asking while the name is held";
    // An empty journal means that the launch has neither shown a window nor ended.
    EXPECT_EQ(launched->journal(), QStringList{}) << "nothing starts beside a Velloc that is still there";

    // The quit ends: the name is free.
    bus_.connection().unregisterObject(ApplicationObjectPath);
    bus_.connection().unregisterService(ApplicationId);
    ASSERT_TRUE(launched->showed(QStringLiteral("windows=Inbox key=Inbox"))) << launched->log().toStdString();
    // The bus daemon reports which process owns the name, so this proves that the launched Velloc
    // took it, not merely that it is owned again.
    EXPECT_EQ(bus_.connection().interface()->servicePid(ApplicationId).value(), uint(launched->pid())) << "it owns the name now";
    EXPECT_FALSE(launched->log().contains(QStringLiteral("nothing took the launch")));
    launched->closeWindows();
    ASSERT_TRUE(launched->finished());
    EXPECT_EQ(launched->exitCode(), 0);
}

// ---- what a launch asks ----

TEST(LaunchRequests, TheCommandLineBecomesAbsoluteURLsAndTheDesktopsDataIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cwd = dir.path();
    // Creates an empty file and closes it at once. The name also parses as a URL with the scheme
    // "notes", and the case below depends on the file being there.
    QFile(cwd + QStringLiteral("/notes:old.vldb")).open(QIODevice::WriteOnly);
    struct Case {
        QStringList arguments;
        QList<QUrl> urls;
    };
    // The other relative names need no file. With a working directory of /tmp/x,
    // "../Shared/Home.vldb" becomes /tmp/Shared/Home.vldb, the ".." resolved. Options are skipped
    // until "--", after which "-dash.vldb" counts as a file.
    const QList<Case> cases{
        {{}, {}},
        {{QStringLiteral("Work.vldb")}, {QUrl::fromLocalFile(cwd + QStringLiteral("/Work.vldb"))}},
        {{QStringLiteral("../Shared/Home.vldb")}, {QUrl::fromLocalFile(QFileInfo(cwd).path() + QStringLiteral("/Shared/Home.vldb"))}},
        {{QStringLiteral("/srv/Team.vldb/")}, {QUrl::fromLocalFile(QStringLiteral("/srv/Team.vldb"))}},
        {{QStringLiteral("--verbose"), QStringLiteral("-x"), QStringLiteral("A.vldb")}, {QUrl::fromLocalFile(cwd + QStringLiteral("/A.vldb"))}},
        {{QStringLiteral("--"), QStringLiteral("-dash.vldb")}, {QUrl::fromLocalFile(cwd + QStringLiteral("/-dash.vldb"))}},
        {{QStringLiteral("file:///tmp/With%20Space.vldb")}, {QUrl::fromLocalFile(QStringLiteral("/tmp/With Space.vldb"))}},
        {{QStringLiteral("file:Relative.vldb")}, {QUrl::fromLocalFile(cwd + QStringLiteral("/Relative.vldb"))}},
        {{QStringLiteral("https://velloc.org/task/abc")}, {QUrl(QStringLiteral("https://velloc.org/task/abc"))}},
        // A file whose name looks like a URL is the file.
        {{QStringLiteral("notes:old.vldb")}, {QUrl::fromLocalFile(cwd + QStringLiteral("/notes:old.vldb"))}},
        {{QStringLiteral("One.vldb"), QStringLiteral("Two.vldb")},
         {QUrl::fromLocalFile(cwd + QStringLiteral("/One.vldb")), QUrl::fromLocalFile(cwd + QStringLiteral("/Two.vldb"))}},
    };
    for (const Case& c : cases) {
        // The cases share one EXPECT line; the trace puts the arguments of the failing one in the
        // message.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(LaunchRequest::fromCommandLine(c.arguments, cwd).urls, c.urls);
    }

    // Of what the desktop gives, the startup id and the activation token go along, as strings.
    const QVariantMap given{{DesktopStartupIdPlatformDataKey, QStringLiteral("launcher-1_TIME9")},
                            {ActivationTokenPlatformDataKey, QStringLiteral("token-1")},
                            {QStringLiteral("cwd"), QStringLiteral("/elsewhere")},
                            {QStringLiteral("activation-token-count"), 3}};
    // Of the four entries two remain: "cwd" and the count are left out.
    EXPECT_EQ(LaunchRequest::fromCommandLine({}, cwd, given).platformData,
              (QVariantMap{{DesktopStartupIdPlatformDataKey, QStringLiteral("launcher-1_TIME9")},
                           {ActivationTokenPlatformDataKey, QStringLiteral("token-1")}}));
    // The null state of the array matters here: qgetenv gives null for an unset variable and an
    // empty, non-null array for one set to nothing.
    const QByteArray savedId = qgetenv("DESKTOP_STARTUP_ID");
    const QByteArray savedToken = qgetenv("XDG_ACTIVATION_TOKEN");
    qputenv("DESKTOP_STARTUP_ID", "launcher-2_TIME10");
    // With the token unset, the map expected below has a single key: a missing variable adds no
    // empty entry.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(LaunchRequest::platformDataFromEnvironment(), (QVariantMap{{DesktopStartupIdPlatformDataKey, QStringLiteral("launcher-2_TIME10")}}));
    // Writing back a null array leaves the variable set but empty, so one that was unset before
    // has to be removed again.
    qputenv("DESKTOP_STARTUP_ID", savedId);
    if (savedId.isNull())
        qunsetenv("DESKTOP_STARTUP_ID");
    // The token was unset above, so a null saved value needs no step of its own.
    if (!savedToken.isNull())
        qputenv("XDG_ACTIVATION_TOKEN", savedToken);
}

} // namespace

#include "SingleInstanceTests.moc"
