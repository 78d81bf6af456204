#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

void KeepNewFilesPrivate() { ::umask(077); }

namespace {

bool restrict(const QString &path, QFile::Permissions wanted)
{
    if (!QFileInfo::exists(path) || QFile::permissions(path) == wanted)
        return false;
    return QFile::setPermissions(path, wanted);
}

} // namespace

int MakeInstallationPrivate(const QString &appDataFolder)
{
    const QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                      QFile::WriteUser | QFile::ExeUser;
    const QFile::Permissions file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    int changed = 0;
    const QDir appData(appDataFolder);
    changed += restrict(appData.absolutePath(), folder);
    changed += restrict(appData.filePath(QStringLiteral("db_backup")), folder);
    changed += restrict(appData.filePath(QStringLiteral("mysql_log.log")), file);
    const QDir backups(appData.filePath(QStringLiteral("db_backup")));
    for (const QString &name : backups.entryList(QDir::Files | QDir::Hidden))
        changed += restrict(backups.filePath(name), file);
    return changed;
}
