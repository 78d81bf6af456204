/*
 * Provides one shared database installation for a test program. The setup program creates it in a
 * temporary folder on a free loopback port, and the installation keeps a connection to its server
 * plus crash handling that kills the server if the test dies. The singleton's constructor runs
 * setup and then start(). activate() points the globals back at this folder and restarts the
 * server when the connection no longer answers, and reset() empties every schema table and inserts
 * the default user again. After each start, activate and stop, the running server pids are
 * recorded for the fatal-signal handler.
 */
#include "test_installation.h"

#include "app/server_switch.h"
#include "data/schema.h"
#include "data/user_passwords.h"
#include "domain/password_hash.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"

#include "platform/process/process.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// When a test crashes or is aborted, no destructor runs: the server would
// outlive the test. The fatal-signal handler kills the server processes
// recorded here (after checking in /proc that they still are that server)
// and then lets the previous handler report the crash.
struct CrashGuard {
    // Only fixed-size arrays are used, so the signal handler needs no allocation; at most eight
    // server processes are tracked.
    static constexpr int MaxPids = 8;
    char program[512] = {};
    // The /proc/<pid>/cmdline paths are formatted in advance, so the handler only has to open
    // them.
    char cmdlinePath[MaxPids][40] = {};
    pid_t pids[MaxPids] = {};
    // Indexed by signal number; holds the action each fatal signal had before installCrashGuard.
    struct sigaction previous[NSIG] = {};
};
CrashGuard crashGuard;
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP};

void killRecordedServers()
{
    for (int i = 0; i < CrashGuard::MaxPids; ++i) {
        if (crashGuard.pids[i] <= 0)
            continue;
        // cmdline holds NUL-separated arguments, so strcmp compares only the first one with the
        // recorded program path.
        char buffer[512] = {};
        const int fd = ::open(crashGuard.cmdlinePath[i], O_RDONLY);
        if (fd < 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        // A pid reused by another program fails this comparison and is left alone.
        if (n > 0 && std::strcmp(buffer, crashGuard.program) == 0)
            ::kill(crashGuard.pids[i], SIGKILL);
    }
}

void onFatalSignal(int sig)
{
    killRecordedServers();
    // Restores the earlier action and raises the signal again, so the original behaviour, a crash
    // report or termination, follows once this handler returns.
    sigaction(sig, &crashGuard.previous[sig], nullptr);
    raise(sig);
}

void installCrashGuard()
{
    // Installs only once per process, so previous[] keeps the actions from before the first call.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int sig : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND puts the default action back on entry, so a second fault inside the handler
        // does not loop.
        action.sa_flags = SA_RESETHAND;
        sigaction(sig, &action, &crashGuard.previous[sig]);
    }
}

// Records the running server processes of the current installation.
void recordServers()
{
    const QByteArray program = QFile::encodeName(ServerProgramPath());
    // Copied here, outside the handler, because the handler compares against it with strcmp.
    qstrncpy(crashGuard.program, program.constData(), sizeof crashGuard.program);
    int i = 0;
    for (const proc::ProcessInfo &p : proc::RunningProcesses()) {
        // Processes past the eighth are skipped, so the arrays are never overrun.
        if (i == CrashGuard::MaxPids || !proc::MatchesName(p, ServerProgramPath()))
            continue;
        qsnprintf(crashGuard.cmdlinePath[i], sizeof crashGuard.cmdlinePath[i], "/proc/%d/cmdline", int(p.pid));
        crashGuard.pids[i++] = p.pid;
    }
    // Clears the remaining slots so that a server which has stopped is not looked at later.
    for (; i < CrashGuard::MaxPids; ++i)
        crashGuard.pids[i] = 0;
}

} // namespace

int FreeLocalPort()
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; the
    // result is 0 when any step fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Builds a folder whose option file names a free port and whose server binary is a script that
// only sleeps. A start attempt there finds a running process that never serves.
void MakeSilentInstallation(const QString &folder)
{
    const QString mysql = folder + QStringLiteral("/AppData/mysql/");
    QDir().mkpath(mysql + QStringLiteral("bin"));
    QFile ini(mysql + QStringLiteral("my.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[client]\nport=%1\n").arg(FreeLocalPort()).toUtf8());
    QFile fake(mysql + QStringLiteral("bin/mysqld_server"));
    if (fake.open(QIODevice::WriteOnly))
        fake.write("#!/bin/bash\nexec -a \"$0\" sleep 600\n");
    fake.close();
    // Owner read, write and execute let the script be run.
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool RunSetup(const QString &folder, int port, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TESSELMAR_SETUP_BIN), {folder, QStringLiteral("--port"), QString::number(port)});
    // Waits up to five minutes; the merged output is handed back even on failure, for the caller's
    // message.
    const bool finished = p.waitForFinished(300000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TestInstallation &TestInstallation::instance()
{
    static TestInstallation installation;
    return installation;
}

TestInstallation::TestInstallation() : dir_(QDir::tempPath() + QStringLiteral("/tesselmar-test-XXXXXX"))
{
    // Any failure here aborts the whole test program with qFatal.
    if (!dir_.isValid())
        qFatal("TestInstallation: no temporary folder");
    // Installed before setup starts anything, so servers recorded from here on are killed on a
    // crash.
    installCrashGuard();
    port_ = FreeLocalPort();
    QString output;
    if (!RunSetup(dir_.path(), port_, &output))
        qFatal("TestInstallation: tesselmar-setup failed:\n%s", qPrintable(output));
    // folder_ keeps AppDir()'s own form of the path, which params() extends directly with
    // "AppData/...".
    SetAppDir(dir_.path());
    folder_ = AppDir();
    socket_ = PrivateServerEndpoint().socket;
    db_ = std::make_unique<ds::Connection>(QStringLiteral("test-installation"));
    start();
}

TestInstallation::~TestInstallation() { stop(); }

ds::ConnectionParams TestInstallation::params() const
{
    ds::ConnectionParams p;
    p.port = port_;
    p.socket = socket_;
    // The installation's own account, from its option file.
    QFile ini(folder_ + QStringLiteral("AppData/mysql/my.ini"));
    // Without a readable option file, the user and password stay empty.
    if (ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const ServerAccount account = ParseServerAccount(QString::fromUtf8(ini.readAll()));
        p.user = account.user;
        p.password = account.password;
    }
    return p;
}

void TestInstallation::start()
{
    SetAppDir(folder_);
    db_->setParams(params());
    // A failure would show a message box; here it is recorded and reported.
    prompt::Script script;
    running_ = StartConnectionAttempts(*db_, 3);
    // Recorded before the failure check, so the handler knows of any server that did come up.
    recordServers();
    if (!running_)
        qFatal("TestInstallation: the server did not start: %s\n%s", qPrintable(script.texts().join("\n")),
               qPrintable(LastErrorDetail));
}

void TestInstallation::activate()
{
    SetAppDir(folder_);
    db_->setParams(params());
    // An open connection can still be dead after its server stopped; a DbError from SELECT 1 marks
    // it as dead.
    bool alive = db_->isOpen();
    if (alive) {
        try {
            db_->exec(QStringLiteral("SELECT 1"));
        } catch (const ds::DbError &) {
            alive = false;
        }
    }
    if (!alive)
        start();
    // Recorded even when start() was skipped, so the list reflects the processes running now.
    recordServers();
}

void TestInstallation::reset() { reset(*db_); }

void TestInstallation::reset(ds::Connection &db)
{
    // Foreign key checks are off while tables are truncated, so tables that others reference can
    // be emptied in SchemaTables order.
    db.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const TableDef &t : SchemaTables())
        db.exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(t.name));
    db.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    // The default user as a new folder has it: the default password, as
    // its hash (made once per test program), to be changed at the first
    // login.
    static const QString defaultHash = HashPassword(DefaultUserPassword);
    db.exec(QStringLiteral(
                "INSERT INTO utilizadores (login, password, nivel_acesso, mudar_password) VALUES (?, ?, ?, ?)"),
            {DefaultUserLogin, defaultHash, 1, 1});
}

void TestInstallation::stop()
{
    // A second call, such as the destructor's after an explicit stop, returns here.
    if (!running_)
        return;
    running_ = false;
    SetAppDir(folder_);
    SwitchDatabaseServer(*db_, false);
    // Recorded again after stopping, so servers that have ended drop out of the handler's list.
    recordServers();
}
