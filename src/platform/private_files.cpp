#include "platform/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

void KeepNewFilesPrivate()
{
    ::umask(077);
    // The MariaDB server ignores the mask it is started with: it takes
    // UMASK for its files and UMASK_DIR for its folders (0660 and 0700
    // unless told).
    qputenv("UMASK", "0600");
    qputenv("UMASK_DIR", "0700");
}

namespace {

// Takes from `path` whatever its group and others may do, by its mode
// itself (Qt's "user" permissions are what this process may do, which for
// the superuser is everything); a link is left alone (it would change what
// it points at). True when it changed.
bool tighten(const QFileInfo &info)
{
    if (!info.exists() || info.isSymLink())
        return false;
    const QByteArray path = QFile::encodeName(info.filePath());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !(st.st_mode & (S_IRWXG | S_IRWXO)))
        return false;
    return ::chmod(path.constData(), st.st_mode & 07700) == 0;
}

} // namespace

int MakeInstallationPrivate(const QString &appDataFolder)
{
    const QFileInfo root(appDataFolder);
    if (!root.isDir() || root.isSymLink())
        return 0;
    int changed = tighten(root);
    // QDirIterator does not descend through links to folders unless told.
    QDirIterator it(appDataFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        changed += tighten(it.fileInfo());
    }
    return changed;
}

QByteArray ReadOwnerOnlySecret(const QString &path, QString *error)
{
    auto refused = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return refused(QStringLiteral("O ficheiro \"%1\" não existe ou não é um ficheiro.").arg(path));
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return refused(QStringLiteral("O ficheiro \"%1\" pode ser lido ou alterado por outros utilizadores; "
                                      "torne-o legível só pelo dono (chmod 600 \"%1\").")
                           .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Não foi possível ler \"%1\": %2").arg(path, file.errorString()));
    QByteArray secret = file.read(4096);
    if (secret.endsWith('\n'))
        secret.chop(1);
    if (secret.endsWith('\r'))
        secret.chop(1);
    if (secret.isEmpty())
        return refused(QStringLiteral("O ficheiro \"%1\" está vazio.").arg(path));
    if (secret.contains('\0') || secret.contains('\n'))
        return refused(QStringLiteral("O ficheiro \"%1\" deve ter uma só linha de texto.").arg(path));
    return secret;
}

bool WriteOwnerOnlySecret(const QString &path, const QByteArray &secret, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Owner-only from its first byte, whatever the process's mask.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser) &&
                    file.write(secret) == secret.size() && file.commit();
    if (!ok && error)
        *error = QStringLiteral("Não foi possível guardar \"%1\": %2").arg(path, file.errorString());
    return ok;
}
