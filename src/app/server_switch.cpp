#include "app/server_switch.h"

#include "platform/dataset/connection.h"
#include "platform/busy_cursor.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

ServerStartFailure lastStartFailure = ServerStartFailure::None;

// A disk with less than this free cannot hold even the server's start-up
// files; its error log may not have found room for the reason either.
constexpr qint64 NearlyFullBytes = 1024 * 1024;

bool diskNearlyFull(const QString &folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) < NearlyFullBytes;
}

// Why the server started at `logStart` did not come up.
ServerStartFailure diagnoseStart(qint64 logStart)
{
    if (LogTellsDiskFull(ServerLogFrom(logStart)) || diskNearlyFull(ServerDataDir()) ||
        diskNearlyFull(ServerFolder()))
        return ServerStartFailure::DiskFull;
    return ServerStartFailure::Unknown;
}

// A process whose file name is this is a database server of some other
// application: its presence refuses the start.
const QString ForeignServerName = QStringLiteral("mysqld");

void pause(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(ms);
}

bool acceptsTcp(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool acceptsUnix(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    if (size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool acceptsConnections(const ServerEndpoint &at)
{
    return at.socket.isEmpty() ? acceptsTcp(at.port) : acceptsUnix(at.socket);
}

qint64 serverLogSize() { return QFileInfo(ServerLogPath()).size(); }

// Stops every server process of this installation (and only of this one:
// it is recognised by the full path of its program).
void stopOwnServer(int waitMs)
{
    for (int round = 0; round < 3 && IsProcessRunning(ServerProgramPath()); ++round) {
        KillProcessByName(ServerProgramPath(), waitMs);
        QCoreApplication::processEvents();
    }
}

// Waits letting pending events run until `done`, the bound, `hopeless`, or
// a request of the system to end the program.
bool waitUntil(int ms, const std::function<bool()> &done, const std::function<bool()> &hopeless)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired() || hopeless() || EndRequested())
            return false;
        pause(25);
    }
    return true;
}

void reportConnectError(const QString &code, const QString &state, const QString &className, const QString &message,
                        bool show)
{
    SetLastError(QStringLiteral("LigarServidor"),
                 QStringLiteral("Impossivel ligar servidor MySQL!") + "\r\n" + "\r\n" + "ErroCode: " + code + "\r\n"
                     + "StatusCode: " + state + "\r\n" + "ClassName: " + className + "\r\n" + "Message: " + message);
    if (show)
        ShowMessageDialog(LastErrorDetail, MsgKind::Warning, mbOK);
}

bool startServer(ds::Connection &db)
{
    const ServerWaits waits = ServerSwitchWaits();
    // A server left over from an earlier run is never reused.
    stopOwnServer(waits.stopMs);

    // Each installation has its own temporary folder (an older folder may
    // lack it): servers started side by side never share temporary files.
    QDir().mkpath(ServerTempDir());
    // Only what this start writes to the error log tells why it failed.
    const qint64 logStart = serverLogSize();
    int code = 0;
    const pid_t pid = proc::StartDetached(ServerProgramPath(), ServerArguments(), &code);
    if (pid < 0) {
        const QString reason = StartRefusalReason(code);
        if (!reason.isEmpty())
            ShowMessageDialog(reason, MsgKind::Warning, mbOK);
        return false; // nothing was started, so nothing can appear
    }

    const bool appeared = waitUntil(
        waits.appearMs, [] { return IsProcessRunning(ServerProgramPath()); }, [pid] { return !proc::IsAlive(pid); });
    if (!appeared) {
        proc::TerminateProcess(pid, waits.stopMs);
        lastStartFailure = diagnoseStart(logStart);
        return false;
    }

    // A server that works on (its log grows: recovery after a crash, a
    // first start) is given more time; one that sits silent fails the
    // attempt after the bound, so the user is told within seconds.
    const ServerEndpoint at = PrivateServerEndpoint();
    qint64 logSize = serverLogSize();
    QDeadlineTimer quiet(waits.readyMs);
    const bool ready = waitUntil(
        waits.busyMs, [&at] { return acceptsConnections(at); },
        [&] {
            if (!proc::IsAlive(pid))
                return true;
            if (const qint64 now = serverLogSize(); now != logSize) {
                logSize = now;
                quiet.setRemainingTime(waits.readyMs);
            }
            return quiet.hasExpired();
        });
    if (!ready) {
        lastStartFailure = diagnoseStart(logStart);
        // Nothing listens: no connection error to show, the attempt failed.
        if (!EndRequested())
            reportConnectError({}, {}, QStringLiteral("Exception"),
                               QStringLiteral("O servidor MySQL não aceitou ligações a tempo."), false);
        return false;
    }

    ds::ConnectionParams params = db.params();
    params.port = at.port;
    params.socket = at.socket;
    // The installation's own account, as its my.ini says.
    const ServerAccount account = PrivateServerAccount();
    params.user = account.user;
    params.password = account.password;
    db.setParams(params);
    try {
        db.open();
    } catch (const ds::DbError &e) {
        reportConnectError(e.code() ? QString::number(e.code()) : QString(), e.sqlState(), ds::DbError::className(),
                           e.message(), true);
        return false;
    } catch (const std::exception &e) {
        reportConnectError({}, {}, QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()), false);
        return false;
    }
    return db.isOpen();
}

} // namespace

ServerStartFailure LastServerStartFailure() { return lastStartFailure; }

bool LogTellsDiskFull(const QString &logText)
{
    // The server names the system's error (ENOSPC) in its own words and by
    // number, depending on which part of it failed to write.
    static const QRegularExpression marks(
        QStringLiteral("No space left on device|Disk is full|\\b(Errcode:|Error number|errno|Got error)\\s*28\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return marks.match(logText).hasMatch();
}

QString ServerLogFrom(qint64 offset)
{
    QFile log(ServerLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 Tail = 64 * 1024;
    // A log shorter than before was started anew: all of it is this start's.
    qint64 from = offset >= 0 && offset <= log.size() ? offset : 0;
    from = std::max(from, log.size() - Tail);
    log.seek(from);
    return QString::fromLocal8Bit(log.readAll());
}

QString DiskFullText()
{
    return QStringLiteral("O disco está cheio: o servidor de base de dados do Tesselmar não consegue arrancar sem "
                          "espaço livre no disco onde estão os dados (%1).\r\n\r\nLiberte espaço nesse disco - "
                          "apague ou mova para outro disco ficheiros de que não precise e esvazie o lixo - e volte a "
                          "abrir o Tesselmar.")
        .arg(QDir::toNativeSeparators(ServerDataDir()));
}

void WatchDatabaseLink(ds::Connection &db)
{
    db.setLinkNotifier([](ds::LinkEvent event, const QString &detail) {
        QString text = ds::LinkEventText(event);
        if (!detail.isEmpty())
            text += QStringLiteral("\r\n\r\n") + detail;
        ShowMessageDialog(text, event == ds::LinkEvent::Restored ? MsgKind::Information : MsgKind::Error, mbOK);
    });
    db.setReviver([](ds::Connection &connection, QString *why) {
        // A server still running is only reached again; one that is gone is
        // started anew (the database recovers as after a power cut).
        if (IsProcessRunning(ServerProgramPath()))
            return true;
        if (StartConnectionAttempts(connection, 1))
            return true;
        if (lastStartFailure == ServerStartFailure::DiskFull)
            *why = DiskFullText();
        return false;
    });
}

ServerWaits &ServerSwitchWaits()
{
    static ServerWaits waits;
    return waits;
}

QString StartRefusalReason(int code)
{
    switch (code) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The file name association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31:
        return QStringLiteral("There is no application associated with the given file name extension. This error "
                              "will also be returned if you attempt to print a file that is not printable.");
    case 32: return QStringLiteral("The specified DLL was not found.");
    default: return {};
    }
}

bool SwitchDatabaseServer(ds::Connection &db, bool start)
{
    BusyCursor busy;
    if (!start) {
        // Stopping never depends on the checks below: whatever happened
        // meanwhile, this installation's server must not outlive the program.
        // A server still starting up does not heed SIGTERM until it is
        // ready; when the program is asked to end before it connected, it
        // waits only briefly before the server is killed (the database
        // recovers from that as from a power cut, and nobody wrote to it).
        const bool connected = db.isOpen();
        db.close();
        const ServerWaits waits = ServerSwitchWaits();
        stopOwnServer(EndRequested() && !connected ? std::min(waits.stopMs, 1000) : waits.stopMs);
        return false;
    }
    lastStartFailure = ServerStartFailure::None;
    if (!QFileInfo::exists(ServerIniPath())) {
        ShowMessageDialog(QStringLiteral("O ficheiro \"AppData\\mysql\\my.ini\" não foi encontrado!"), MsgKind::Error,
                          mbOK);
        return false;
    }
    if (!QFileInfo::exists(ServerProgramPath())) {
        ShowMessageDialog(QStringLiteral("O ficheiro \"AppData\\mysql\\bin\\mysqld_server.exe\" não foi encontrado!"),
                          MsgKind::Error, mbOK);
        return false;
    }
    if (IsProcessRunning(ForeignServerName)) {
        ShowMessageDialog(QStringLiteral("Já existe um processo MySQL a correr nesta máquina!\r\nPor favor, feche "
                                         "todas as aplicações que usem o serviço MySQL."),
                          MsgKind::Error, mbOK);
        return false;
    }
    return startServer(db);
}

bool StartConnectionAttempts(ds::Connection &db, int maxAttempts, const std::function<void(int)> &onAttempt)
{
    for (int attempt = 0; attempt < maxAttempts && !EndRequested(); ++attempt) {
        if (onAttempt)
            onAttempt(attempt + 1);
        if (SwitchDatabaseServer(db, true))
            return true;
        // Starting again cannot make room on the disk.
        if (lastStartFailure == ServerStartFailure::DiskFull)
            break;
    }
    return false;
}
