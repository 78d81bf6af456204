/*
 * Decides which program folder a run uses and prepares it at an installed program's first start.
 * ChooseProgramHome uses IsInstalledProgramFile to tell an installed layout from any other. It
 * then asks ChosenProgramFolder, defaulting to $HOME/Tesselmar or to the program's own folder.
 * PrepareProgramHome takes an exclusive lock in AppData, checks HoldsDatabase again under the
 * lock, and only then calls ProvisionInstallation on a port chosen by NewInstallationPort.
 */
#include "setup/program_home.h"

#include "platform/file_lock.h"
#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/program_folder.h"
#include "setup/provision.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int DefaultPort = 3307;

QString absolute(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// Binds a socket to 127.0.0.1:`port` (0: any free port) and gives the port
// bound, or 0 when the bind failed.
int bindLoopback(int port)
{
    // SOCK_CLOEXEC keeps the probe socket from leaking into any child process started meanwhile.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    socklen_t length = sizeof address;
    int bound = 0;
    // getsockname reads back the port actually bound, which matters when port 0 let the system
    // choose one.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        bound = ntohs(address.sin_port);
    ::close(fd);
    // The socket is already closed, so the port is known to be free only at the moment of the
    // probe.
    return bound;
}

} // namespace

QString DesktopId() { return QStringLiteral(TESSELMAR_DESKTOP_ID); }

bool IsInstalledProgramFile(const QString &programFile)
{
    const QFileInfo program(programFile);
    const QDir bin = program.absoluteDir();
    if (program.fileName() != QLatin1String("tesselmar") || bin.dirName() != QLatin1String("bin"))
        return false;
    // The prefix is bin's parent: for /usr/bin/tesselmar, the entry looked for is
    // /usr/share/applications/<id>.desktop.
    const QString prefix = QFileInfo(bin.absolutePath()).absolutePath();
    return QFileInfo(prefix + QStringLiteral("/share/applications/") + DesktopId() + QStringLiteral(".desktop"))
        .isFile();
}

// Only an installed program's home is ever prepared; other homes without a database are left as
// they are.
bool ProgramHome::needsPreparing() const { return installed && !HoldsDatabase(folder); }

ProgramHome ChooseProgramHome(const QString &programFile, const QString &named)
{
    ProgramHome home;
    home.installed = IsInstalledProgramFile(programFile);
    if (!named.isEmpty())
        home.folder = absolute(named);
    else if (home.installed)
        home.folder = absolute(ChosenProgramFolder(QDir::homePath() + QStringLiteral("/Tesselmar")));
    else
        home.folder = absolute(ChosenProgramFolder(QFileInfo(programFile).absolutePath()));
    return home;
}

bool HoldsDatabase(const QString &folder)
{
    const QString mysql = folder + QStringLiteral("/AppData/mysql/");
    // Both parts are required: an option file with no data folder counts as not prepared.
    return QFileInfo::exists(mysql + QStringLiteral("my.ini")) && QFileInfo(mysql + QStringLiteral("data")).isDir();
}

QString PreparingText(const QString &folder, const QString &shownFolder)
{
    return QStringLiteral("A preparar a base de dados do Tesselmar em %1 …")
        .arg(shownFolder.isEmpty() ? QDir::toNativeSeparators(folder) : shownFolder);
}

int NewInstallationPort()
{
    // 3307 is used when it can be bound now. Otherwise the system picks a free port, and 3307 is
    // the fallback when even that bind fails.
    if (bindLoopback(DefaultPort) == DefaultPort)
        return DefaultPort;
    const int free = bindLoopback(0);
    return free > 0 ? free : DefaultPort;
}

bool PrepareProgramHome(const QString &folder, QString *error, const std::function<bool()> &whileWaiting)
{
    // The folder holds members' personal data: owner-only, as tesselmar-setup
    // makes it.
    KeepNewFilesPrivate();
    const QString appData = folder + QStringLiteral("/AppData");
    if (!QDir().mkpath(appData)) {
        if (error)
            *error = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(appData);
        return false;
    }
    FileLock preparing(appData + QStringLiteral("/tesselmar-preparar.lock"));
    // A timeout of -1 waits without limit; whileWaiting returning false gives up the wait.
    if (!preparing.lock(FileLock::Mode::Alone, -1, whileWaiting)) {
        if (error)
            *error = preparing.openError() != 0
                         ? UnwritableFolderText(folder, FolderErrorReason(preparing.openError()))
                         : QStringLiteral("A preparação da pasta \"%1\" foi interrompida.").arg(folder);
        return false;
    }
    // Another start may have prepared it while this one waited.
    SetAppDir(folder);
    if (HoldsDatabase(folder))
        return true;
    ProvisionOptions options;
    options.folder = folder;
    // An option file already there (a first start killed half-way) is kept,
    // with its port.
    options.port = NewInstallationPort();
    return ProvisionInstallation(options, error);
}
