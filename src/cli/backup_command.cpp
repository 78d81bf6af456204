#include "cli/command.h"
#include "cli/command_functions.h"

#include "maintenance/backup.h"
#include "platform/globals.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

int RunBackupCommand(CommandContext &context)
{
    // Where the exit backup puts it unless told otherwise; an existing
    // folder takes the dated name inside it.
    QString target = context.arguments().value(QStringLiteral("--para"));
    if (target.isEmpty())
        target = AppDir() + QStringLiteral("AppData/db_backup/");
    else if (QFileInfo(target).isDir() && !target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    else if (!target.endsWith(QLatin1Char('/')) && !QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outra com --para.")
                                .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    const QString archive = BackupInstallationTo(target);
    if (archive.isEmpty())
        return Failed; // told by the backup
    context.out(QFileInfo(archive).absoluteFilePath());
    return Done;
}

} // namespace cli
