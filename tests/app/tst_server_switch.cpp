// Starting and stopping the private server: every refusal, a server that
// never comes up, a refused connection, a server left over from a crashed
// run, and the lock against a second instance.
#include "app/instance_lock.h"
#include "app/server_switch.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"
#include "support/silent_listener.h"
#include "support/test_installation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// How the texts of a folder without an installation, or without the server
// program, start.
const QString MissingIni = "A pasta do programa \"%1\" não tem uma instalação do Tesselmar";
// The format argument is the server program path, while MissingIni takes the folder; both are
// matched only as the start of the shown text, because that text goes on to name the setup
// command.
const QString MissingProgram = "Falta o programa do servidor de base de dados do Tesselmar (%1)";
// Compared whole, with its CR LF line break, against the only text shown when a process with the
// server's name but from another folder is already running.
const QString ForeignServer = "Já existe um processo MySQL a correr nesta máquina!\r\nPor favor, feche todas as "
                              "aplicações que usem o serviço MySQL.";

// Creates the parent folders first, so a path inside a fresh scratch folder works. Permissions are
// set only after closing, so a file can be written and then left without execute rights. If the
// open fails, QVERIFY records the failure and returns from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions perms)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    f.setPermissions(perms);
}

// Exec makes a script runnable by its owner. Plain is the same without execute, used for option
// files and for the not-executable row.
const QFile::Permissions Exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions Plain = QFile::ReadOwner | QFile::WriteOwner;

// Collects the pids of each running process that proc::MatchesName pairs with the given path, in
// the order RunningProcesses gives them. Tests compare two such lists to show that nothing was
// started or stopped.
QList<pid_t> serverPids(const QString &program)
{
    QList<pid_t> out;
    for (const proc::ProcessInfo &p : proc::RunningProcesses())
        if (proc::MatchesName(p, program))
            out << p.pid;
    return out;
}

} // namespace

// Runs against the shared test installation. Tests that point the app folder at a scratch folder
// rely on init and cleanup to bring that installation back.
class TestServerSwitch : public QObject {
    Q_OBJECT

    TestInstallation &inst() { return TestInstallation::instance(); }

private slots:
    // Touching the singleton creates the shared installation before the first test runs.
    void initTestCase() { TestInstallation::instance(); }

    void init()
    {
        // Some tests shorten or lengthen the waits through ServerSwitchWaits, so each test starts
        // from default waits and with the shared installation active again.
        ServerSwitchWaits() = ServerWaits{};
        inst().activate();
    }

    void cleanup()
    {
        // Repeats the reset after each test, including a failed one, so a changed wait or a
        // scratch app folder does not reach the next test.
        ServerSwitchWaits() = ServerWaits{};
        inst().activate();
    }

    void refusesAnIncompleteInstallation_data()
    {
        QTest::addColumn<bool>("withIni");
        QTest::addColumn<QString>("program"); // "", "file" or "broken link"
        QTest::addColumn<QString>("text");
        // Each row leaves out one piece: the option file, the program, or the program as a symlink
        // to a file that does not exist. The symlink case must also count as a missing program.
        QTest::newRow("no my.ini") << false << "file" << MissingIni;
        QTest::newRow("no server program") << true << "" << MissingProgram;
        QTest::newRow("server link to nothing") << true << "broken link" << MissingProgram;
    }

    void refusesAnIncompleteInstallation()
    {
        QFETCH(bool, withIni);
        QFETCH(QString, program);
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        // QFile::link below needs the program's folder to exist; writeFile makes its own folders.
        QDir().mkpath(ServerToolsDir());
        if (withIni)
            writeFile(ServerIniPath(), "[mysqld]\n", Plain);
        if (program == "file")
            writeFile(ServerProgramPath(), "#!/bin/sh\nexit 0\n", Exec);
        else if (program == "broken link")
            QVERIFY(QFile::link(scratch.filePath("gone"), ServerProgramPath()));

        prompt::Script script;
        ds::Connection db("refused");
        QVERIFY(!StartConnectionAttempts(db, 3));
        QVERIFY(!db.isOpen());
        // Said once: starting again cannot install what is missing.
        QFETCH(QString, text);
        QCOMPARE(script.texts().size(), 1);
        const QString shown = script.texts().first();
        // A missing option file is told with the folder, and a missing program with the program
        // path, as each text's format expects.
        QVERIFY2(shown.startsWith(text.arg(text == MissingIni ? scratch.path() : ServerProgramPath())),
                 qPrintable(shown));
        QVERIFY2(shown.contains("tesselmar-setup \"" + scratch.path() + "\""), qPrintable(shown));
        QVERIFY(!shown.contains('\\') && !shown.contains("http"));
        QCOMPARE(LastServerStartFailure(), ServerStartFailure::NotInstalled);
        QVERIFY(script.shown().first().kind == MsgKind::Error);
        QCOMPARE(script.shown().first().buttons, MsgButtons(mbOK));
    }

    void aForeignServerRefusesTheStartAndIsLeftAlone()
    {
        QTemporaryDir other;
        const QString foreign = other.filePath("mysqld");
        // A copy of sleep named mysqld, running from another folder, must be matched by serverPids
        // under the server's name, or the check on before fails.
        QVERIFY(QFile::copy("/bin/sleep", foreign));
        const pid_t pid = proc::StartDetached(foreign, {"60"});
        QVERIFY(pid > 0);
        const QList<pid_t> before = serverPids(ServerProgramPath());
        QVERIFY(!before.isEmpty());

        prompt::Script script;
        ds::Connection db("foreign");
        const bool started = SwitchDatabaseServer(db, true);
        // Liveness is read before the process is ended, and the asserts come afterwards, so a
        // failed assert does not leave it sleeping for sixty seconds.
        const bool foreignAlive = proc::IsAlive(pid);
        proc::TerminateProcess(pid, 5000);

        QVERIFY(!started);
        QCOMPARE(script.texts(), QStringList{ForeignServer});
        QVERIFY(foreignAlive);
        // Our own server was not touched either.
        QCOMPARE(serverPids(ServerProgramPath()), before);
    }

    void aServerThatNeverComesUpFailsAfterTheBound()
    {
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        writeFile(ServerIniPath(), "[mysqld]\n", Plain);
        // The "server" runs under another name: its process never shows.
        const QString napper = scratch.filePath("napper");
        QVERIFY(QFile::copy("/bin/sleep", napper));
        // exec replaces the script with the renamed sleep, so no process under the server's name
        // ever appears. An appearMs of 300 bounds how long the switch waits for one.
        writeFile(ServerProgramPath(), QString("#!/bin/sh\nexec '%1' 60\n").arg(napper).toUtf8(), Exec);
        ServerSwitchWaits().appearMs = 300;

        prompt::Script script;
        ds::Connection db("never");
        QVERIFY(!StartConnectionAttempts(db, 3));
        QVERIFY(!db.isOpen());
        // This failure is not shown to the user at all.
        QCOMPARE(script.texts(), QStringList());
        // What was started is not left running.
        QVERIFY(!IsProcessRunning(napper));
    }

    // The real server finds its port held by another program: the attempts
    // stop at the first, and the user is told which port and what to do.
    void aTakenPortIsNamed()
    {
        // The shared server is stopped first so that its port is free for the listener to hold.
        SwitchDatabaseServer(inst().db(), false);
        SilentListener other(inst().port());
        QVERIFY(other.listening());
        // The server's own refusal, not the silence on the port, decides.
        ServerSwitchWaits().answerMs = 60000;
        prompt::Script script;
        ds::Connection db("port-taken");
        int attempts = 0;
        // The callback counts attempts. A count of one shows that the port refusal ends the loop
        // even though three attempts were allowed.
        QVERIFY(!StartConnectionAttempts(db, 3, [&](int) { ++attempts; }));
        QCOMPARE(LastServerStartFailure(), ServerStartFailure::PortTaken);
        QCOMPARE(attempts, 1);
        // The refusal is only recorded here; its text is checked separately through
        // StartFailureText.
        QCOMPARE(script.texts(), QStringList());
        const QString text = StartFailureText(ServerStartFailure::PortTaken);
        QVERIFY2(text.startsWith(QStringLiteral("A porta %1, em que o servidor de base de dados do Tesselmar recebe "
                                                "ligações")
                                     .arg(inst().port())),
                 qPrintable(text));
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
    }

    void aRefusedStartShowsTheReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("reason");
        // The permissions column holds the flags as an int. Each reason is the exact and only text
        // the refused start must show.
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << int(Plain)
                                        << "The operating system denied access to the specified file.";
        QTest::newRow("not a program") << QByteArray(64, '\x01') << int(Exec)
                                       << "The .exe file is invalid (non-Win32 .exe or error in .exe image).";
    }

    void aRefusedStartShowsTheReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(QString, reason);
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        writeFile(ServerIniPath(), "[mysqld]\n", Plain);
        writeFile(ServerProgramPath(), content, QFile::Permissions(permissions));

        prompt::Script script;
        ds::Connection db("refused-start");
        QVERIFY(!SwitchDatabaseServer(db, true));
        QCOMPARE(script.texts(), QStringList{reason});
        // A refused start is shown as a warning, unlike a missing installation, which is shown as
        // an error.
        QVERIFY(script.shown().first().kind == MsgKind::Warning);
    }

    void aRefusedConnectionIsRecordedAndShown()
    {
        // The option file names a password the server does not take.
        QFile ini(ServerIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray iniText = ini.readAll();
        ini.close();
        writeFile(ServerIniPath(), WithServerAccounts(QString::fromUtf8(iniText), "not-the-password", "x").toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner);
        // Writes the original option file back on any exit from the test, so later tests meet the
        // right password.
        struct Restore {
            QByteArray text;
            ~Restore() { writeFile(ServerIniPath(), text, QFile::ReadOwner | QFile::WriteOwner); }
        } restore{iniText};
        ds::Connection db("wrong-password");
        db.setParams(inst().params());
        // Clears the recorded error so that the checks below see only what this start records.
        SetLastError({}, {});

        prompt::Script script;
        QVERIFY(!SwitchDatabaseServer(db, true));
        QVERIFY(!db.isOpen());
        QCOMPARE(LastErrorPlace, QString("LigarServidor"));
        // Only this head is fixed; the message after it need only contain the access denial.
        const QString head = "Impossível ligar servidor MySQL!\r\n\r\nErroCode: 1045\r\nStatusCode: \r\n"
                             "ClassName: EDatabaseError\r\nMessage: ";
        QVERIFY2(LastErrorDetail.startsWith(head), qPrintable(LastErrorDetail));
        QVERIFY2(LastErrorDetail.contains("Access denied"), qPrintable(LastErrorDetail));
        QCOMPARE(script.texts(), QStringList{LastErrorDetail});
        QVERIFY(script.shown().first().kind == MsgKind::Warning);
    }

    void aServerLeftOverFromACrashIsReplacedByAFreshOne()
    {
        SwitchDatabaseServer(inst().db(), false);
        QVERIFY(serverPids(ServerProgramPath()).isEmpty());
        // As a crashed run would leave it: running, nobody connected.
        const pid_t leftover = proc::StartDetached(ServerProgramPath(), ServerArguments());
        QVERIFY(leftover > 0);

        prompt::Script script;
        ds::Connection db("after-crash");
        db.setParams(inst().params());
        // The switch must end the leftover and start its own server: exactly one process remains,
        // and its pid differs from the leftover's.
        QVERIFY(SwitchDatabaseServer(db, true));
        QCOMPARE(script.texts(), QStringList());
        QVERIFY(!proc::IsAlive(leftover));
        const QList<pid_t> now = serverPids(ServerProgramPath());
        QCOMPARE(now.size(), 1);
        QVERIFY(now.first() != leftover);
        // A query on the users table proves that the new connection reaches the installation's
        // database.
        QSqlQuery q = db.exec("SELECT COUNT(*) FROM utilizadores");
        QVERIFY(q.next());

        // Stopping returns false and leaves the connection closed and no server process running.
        QVERIFY(!SwitchDatabaseServer(db, false));
        QVERIFY(!db.isOpen());
        QVERIFY(serverPids(ServerProgramPath()).isEmpty());
    }

    void onlyThisInstallationsServerIsStartedAndStopped()
    {
        QTemporaryDir otherDir;
        const int otherPort = FreeLocalPort();
        QString output;
        // A second installation is provisioned on a free port in another folder. SetAppDir then
        // makes ServerProgramPath name its program.
        QVERIFY2(RunSetup(otherDir.path(), otherPort, &output), qPrintable(output));
        SetAppDir(otherDir.path());
        const QString otherProgram = ServerProgramPath();
        const pid_t other = proc::StartDetached(otherProgram, ServerArguments());
        QVERIFY(other > 0);

        inst().activate();
        prompt::Script script;
        ds::Connection db("ours");
        db.setParams(inst().params());
        const bool started = SwitchDatabaseServer(db, true);
        // Both liveness checks are taken before the other server is ended and asserted only
        // afterwards, so a failure cannot leave it running.
        const bool otherAfterStart = proc::IsAlive(other);
        SwitchDatabaseServer(db, false);
        const bool otherAfterStop = proc::IsAlive(other);
        proc::TerminateProcess(other);

        QVERIFY(started);
        QVERIFY(otherAfterStart);
        QVERIFY(otherAfterStop);
        QCOMPARE(script.texts(), QStringList());
    }

    void aSecondInstanceIsRefused()
    {
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        // The lock path follows the app folder, so each test here gets its own lock file.
        const QString path = InstanceLock::LockPath();

        InstanceLock first;
        QVERIFY(first.tryAcquire());
        QVERIFY(QFileInfo::exists(path));

        prompt::Script script;
        InstanceLock second;
        QVERIFY(!AcquireInstanceLock(second));
        QCOMPARE(script.texts(), QStringList{SecondInstanceMessage()});
        // Another process sees the lock too.
        QCOMPARE(QProcess::execute("flock", {"-n", path, "true"}), 1);

        first.release();
        QVERIFY(second.tryAcquire());
    }

    void aCrashedInstanceDoesNotBlockTheNextStart()
    {
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        const QString path = InstanceLock::LockPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // -o: the lock stays with flock itself, not with its sleeping child.
        const pid_t holder = proc::StartDetached("/usr/bin/flock", {"-o", path, "sleep", "60"});
        QVERIFY(holder > 0);
        // Polls until the holder owns the lock: while tryAcquire still succeeds, the lock is given
        // back and tried again every 20 ms, for up to ten seconds.
        QDeadlineTimer deadline(10000);
        InstanceLock probe;
        while (probe.tryAcquire() && !deadline.hasExpired()) {
            probe.release();
            QTest::qWait(20);
        }
        QVERIFY2(!probe.isHeld(), "the holder never took the lock");

        // SIGKILL gives the holder no chance to release. The system drops the lock with the
        // process, which the retries below wait for.
        kill(holder, SIGKILL);
        QTRY_VERIFY(!proc::IsAlive(holder));
        InstanceLock next;
        QTRY_VERIFY(next.tryAcquire());
    }

    // Stops the shared installation's server once all tests have run.
    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestServerSwitch)
#include "tst_server_switch.moc"
