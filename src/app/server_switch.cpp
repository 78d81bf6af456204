#include "app/server_switch.h"

#include "platform/busy_cursor.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/program_folder.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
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

// Why the server started at `logStart` did not come up; `silent`: a
// connection was accepted and never greeted.
ServerStartFailure diagnoseStart(qint64 logStart, bool silent = false)
{
    const QString log = ServerLogFrom(logStart);
    if (LogTellsDiskFull(log) || diskNearlyFull(ServerDataDir()) || diskNearlyFull(ServerFolder()))
        return ServerStartFailure::DiskFull;
    if (LogTellsPortTaken(log))
        return ServerStartFailure::PortTaken;
    return silent ? ServerStartFailure::NoAnswer : ServerStartFailure::Unknown;
}

// A process whose file name is this is a database server of some other
// application: its presence refuses the start.
const QString ForeignServerName = QStringLiteral("mysqld");

void pause(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(ms);
}

// Whether the server at an endpoint greets a connection, as a MariaDB
// server does as soon as it accepts one. Each look is one step of a wait
// that never blocks, so windows stay live while the program waits: a
// connection is opened without waiting, then watched for the server's
// first bytes. Something that accepts the connection and never says a word
// (a hung server, another program on the port) is seen by silentMs().
class GreetingProbe {
public:
    explicit GreetingProbe(const ServerEndpoint &at) : at_(at) {}
    ~GreetingProbe() { drop(); }
    GreetingProbe(const GreetingProbe &) = delete;
    GreetingProbe &operator=(const GreetingProbe &) = delete;

    // True once the server's first bytes came.
    bool greeted()
    {
        if (fd_ < 0 && !open())
            return false;
        pollfd p{fd_, short(connected_ ? POLLIN : POLLOUT), 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (!connected_) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                drop();
            else
                accepted();
            return false;
        }
        char byte;
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK);
        if (n > 0)
            return true;
        // Closed without a word: the next look connects anew.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            drop();
        return false;
    }

    // How long the connection open now has waited for the greeting.
    qint64 silentMs() const { return fd_ >= 0 && connected_ ? acceptedAt_.elapsed() : 0; }

private:
    bool open()
    {
        const bool tcp = at_.socket.isEmpty();
        sockaddr_in inet{};
        sockaddr_un local{};
        socklen_t size = 0;
        sockaddr *address = nullptr;
        if (tcp) {
            inet.sin_family = AF_INET;
            inet.sin_port = htons(quint16(at_.port));
            inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address = reinterpret_cast<sockaddr *>(&inet);
            size = sizeof inet;
        } else {
            const QByteArray name = QFile::encodeName(at_.socket);
            if (size_t(name.size()) >= sizeof local.sun_path)
                return false;
            local.sun_family = AF_UNIX;
            std::memcpy(local.sun_path, name.constData(), size_t(name.size()));
            address = reinterpret_cast<sockaddr *>(&local);
            size = sizeof local;
        }
        fd_ = ::socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0)
            return false;
        if (::connect(fd_, address, size) == 0) {
            accepted();
            return true;
        }
        if (errno == EINPROGRESS) {
            connected_ = false;
            return true;
        }
        drop();
        return false;
    }

    void accepted()
    {
        connected_ = true;
        acceptedAt_.start();
    }

    void drop()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        connected_ = false;
    }

    ServerEndpoint at_;
    int fd_ = -1;
    bool connected_ = false;
    QElapsedTimer acceptedAt_;
};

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
    SetLastError(QStringLiteral("LigarServidor"), QStringLiteral("Impossível ligar servidor MySQL!") + "\r\n" + "\r\n" +
                                                      "ErroCode: " + code + "\r\n" + "StatusCode: " + state + "\r\n" +
                                                      "ClassName: " + className + "\r\n" + "Message: " + message);
    if (show)
        ShowMessageDialog(LastErrorDetail, MsgKind::Warning, mbOK);
}

// Points `db` at this installation's server with its own account, as its
// my.ini says.
void usePrivateServer(ds::Connection &db)
{
    const ServerEndpoint at = PrivateServerEndpoint();
    ds::ConnectionParams params = db.params();
    params.port = at.port;
    params.socket = at.socket;
    const ServerAccount account = PrivateServerAccount();
    params.user = account.user;
    params.password = account.password;
    db.setParams(params);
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
    // first start) is given more time; one that sits silent, or accepts a
    // connection and never greets it, fails the attempt after its bound, so
    // the user is told within seconds.
    const ServerEndpoint at = PrivateServerEndpoint();
    GreetingProbe probe(at);
    qint64 logSize = serverLogSize();
    QDeadlineTimer quiet(waits.readyMs);
    const bool ready = waitUntil(
        waits.busyMs, [&probe] { return probe.greeted(); },
        [&] {
            if (!proc::IsAlive(pid) || probe.silentMs() > waits.answerMs)
                return true;
            if (const qint64 now = serverLogSize(); now != logSize) {
                logSize = now;
                quiet.setRemainingTime(waits.readyMs);
            }
            return quiet.hasExpired();
        });
    if (!ready) {
        lastStartFailure = diagnoseStart(logStart, probe.silentMs() > waits.answerMs);
        // Nothing listens: no connection error to show, the attempt failed.
        if (!EndRequested())
            reportConnectError({}, {}, QStringLiteral("Exception"),
                               QStringLiteral("O servidor MySQL não aceitou ligações a tempo."), false);
        return false;
    }

    usePrivateServer(db);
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

bool IsFinalStartFailure(ServerStartFailure failure)
{
    switch (failure) {
    case ServerStartFailure::NotInstalled:
    case ServerStartFailure::ForeignServer:
    case ServerStartFailure::DiskFull:
    case ServerStartFailure::PortTaken:
        return true;
    default:
        return false;
    }
}

namespace {

QString endpointText(const ServerEndpoint &at)
{
    return at.socket.isEmpty() ? QStringLiteral("porta %1").arg(at.port) : QStringLiteral("socket %1").arg(at.socket);
}

} // namespace

QString StartFailureText(ServerStartFailure failure)
{
    switch (failure) {
    case ServerStartFailure::DiskFull:
        return DiskFullText();
    case ServerStartFailure::PortTaken:
        return QStringLiteral("A porta %1, em que o servidor de base de dados do Tesselmar recebe ligações (como diz o "
                              "ficheiro AppData/mysql/my.ini), está ocupada por outro programa.\r\n\r\nFeche esse "
                              "programa e volte a abrir o Tesselmar.")
            .arg(PrivateServerEndpoint().port);
    case ServerStartFailure::NoAnswer:
        return QStringLiteral(
                   "O servidor de base de dados do Tesselmar não responde: a ligação (%1) foi aceite, mas o "
                   "servidor não disse nada.\r\n\r\nPode ser outro programa a usar esse endereço, ou o "
                   "servidor ficou bloqueado. Feche os programas que o possam estar a usar e volte a abrir o "
                   "Tesselmar; se o problema continuar, reinicie o computador.")
            .arg(endpointText(PrivateServerEndpoint()));
    default:
        return {};
    }
}

QString ServerStartFailedText()
{
    return QStringLiteral("O Tesselmar não conseguiu arrancar o seu servidor de base de dados.\r\n\r\nO que o "
                          "servidor escreveu está em %1.\r\nFeche o Tesselmar e volte a abri-lo; se o problema "
                          "continuar, reinicie o computador.")
        .arg(ServerLogPath());
}

bool LogTellsPortTaken(const QString &logText)
{
    static const QRegularExpression marks(
        QStringLiteral("Address already in use|Do you already have another (mysqld|server) running"),
        QRegularExpression::CaseInsensitiveOption);
    return marks.match(logText).hasMatch();
}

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
        *why = StartFailureText(lastStartFailure);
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
        lastStartFailure = ServerStartFailure::NotInstalled;
        ShowMessageDialog(NotInstalledText(AppDir()), MsgKind::Error, mbOK);
        return false;
    }
    if (!QFileInfo::exists(ServerProgramPath())) {
        lastStartFailure = ServerStartFailure::NotInstalled;
        ShowMessageDialog(QStringLiteral("Falta o programa do servidor de base de dados do Tesselmar (%1).\r\n\r\n"
                                         "Execute num terminal:\r\n    tesselmar-setup \"%2\"\r\npara o repor (a "
                                         "base de dados fica como está) e volte a abrir o Tesselmar.")
                              .arg(ServerProgramPath(), QDir::cleanPath(AppDir())),
                          MsgKind::Error, mbOK);
        return false;
    }
    if (IsProcessRunning(ForeignServerName)) {
        lastStartFailure = ServerStartFailure::ForeignServer;
        ShowMessageDialog(QStringLiteral("Já existe um processo MySQL a correr nesta máquina!\r\nPor favor, feche "
                                         "todas as aplicações que usem o serviço MySQL."),
                          MsgKind::Error, mbOK);
        return false;
    }
    return startServer(db);
}

bool ConnectToRunningServer(ds::Connection &db, QString *why)
{
    usePrivateServer(db);
    try {
        db.open();
    } catch (const std::exception &e) {
        if (why)
            *why = QString::fromUtf8(e.what());
        return false;
    }
    return db.isOpen();
}

bool StartConnectionAttempts(ds::Connection &db, int maxAttempts, const std::function<void(int)> &onAttempt)
{
    for (int attempt = 0; attempt < maxAttempts && !EndRequested(); ++attempt) {
        if (onAttempt)
            onAttempt(attempt + 1);
        if (SwitchDatabaseServer(db, true))
            return true;
        // Starting again cannot make room on the disk, free a port or
        // install what is missing.
        if (IsFinalStartFailure(lastStartFailure))
            break;
    }
    return false;
}
