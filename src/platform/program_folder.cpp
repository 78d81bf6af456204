/*
 * Chooses the program folder and checks that it is usable, producing the Portuguese message shown
 * when it is not. ProgramFolderProblem first requires AppData/mysql/my.ini. It then probes whether
 * AppData can be written by creating and removing a temporary file. FolderErrorReason turns the
 * probe's error number into a short reason, which UnwritableFolderText embeds in its message. An
 * empty result means the folder is usable.
 */
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder as messages show it: absolute, with ., .. and repeated slashes removed.
QString shown(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// Tries to make and remove a file in `folder`; the system's error number
// when it cannot, 0 when it can.
int writeError(const QString &folder)
{
    // mkstemp replaces the trailing XXXXXX in place, so `name` must be a writable copy; the unique
    // name lets several probes run at once without meeting each other's files.
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.tesselmar-write-test-XXXXXX"));
    QByteArray name = probe;
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

} // namespace

QString ChosenProgramFolder(const QString &programFileFolder)
{
    // TESSELMAR_HOME wins whenever it holds more than whitespace; otherwise the executable's
    // folder is used.
    const QString home = qEnvironmentVariable("TESSELMAR_HOME").trimmed();
    return home.isEmpty() ? programFileFolder : home;
}

QString NotInstalledText(const QString &folder)
{
    return QStringLiteral("A pasta do programa \"%1\" não tem uma instalação do Tesselmar (falta o ficheiro "
                          "AppData/mysql/my.ini).\n\n"
                          "Para preparar nela uma instalação nova, execute num terminal:\n"
                          "    tesselmar-setup \"%1\"\n"
                          "e volte a abrir o Tesselmar. Se os dados do clube estão noutra pasta, indique essa pasta "
                          "na variável de ambiente TESSELMAR_HOME.")
        .arg(shown(folder));
}

QString UnwritableFolderText(const QString &folder, const QString &reason)
{
    return QStringLiteral("O Tesselmar não consegue escrever na pasta do programa \"%1\" (%2).\n\n"
                          "É nessa pasta que ficam a base de dados, as cópias de segurança e o registo do programa. "
                          "Dê ao seu utilizador permissão para escrever nela (ou, se está num disco só de leitura, "
                          "copie-a para outro disco e indique a cópia na variável de ambiente TESSELMAR_HOME) e volte "
                          "a abrir o Tesselmar.")
        .arg(shown(folder), reason);
}

QString FolderErrorReason(int errorNumber)
{
    // Common errors get a plain Portuguese reason; any other number falls back to the system's
    // message, decoded in the local encoding.
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("não tem permissão de escrita");
    case EROFS:
        return QStringLiteral("o disco é só de leitura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("o disco está cheio");
    case ENOTDIR:
    // EEXIST shares ENOTDIR's reason: a file stands where the path needs a folder.
    case EEXIST:
        return QStringLiteral("há um ficheiro com esse nome no caminho, não uma pasta");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENAMETOOLONG:
        return QStringLiteral("o caminho é demasiado longo");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

QString ProgramFolderProblem(const QString &folder)
{
    const QString appData = folder + QStringLiteral("/AppData");
    // An installation is recognised by my.ini alone. The write test runs only on an installed
    // folder, so a missing folder is reported as not installed rather than as unwritable.
    if (!QFileInfo::exists(appData + QStringLiteral("/mysql/my.ini")))
        return NotInstalledText(folder);
    if (const int error = writeError(appData))
        return UnwritableFolderText(folder, FolderErrorReason(error));
    return {};
}
