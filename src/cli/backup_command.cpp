#include "cli/command.h"
#include "cli/command_functions.h"
#include "cli/passphrase_input.h"

#include "maintenance/backup.h"
#include "platform/globals.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

int RunBackupCommand(CommandContext &context)
{
    const Arguments given = context.arguments();
    // The passphrase comes with --cifrar only: a file named alone would
    // leave the user believing the copy is encrypted when it is not.
    if (given.has(QStringLiteral("--frase-ficheiro")) && !given.has(QStringLiteral("--cifrar")))
        return context.wrongUsage(QStringLiteral("--frase-ficheiro só se usa com --cifrar."));
    // Where the exit backup puts it unless told otherwise; an existing
    // folder takes the dated name inside it.
    QString target = given.value(QStringLiteral("--para"));
    if (target.isEmpty())
        target = AppDir() + QStringLiteral("AppData/db_backup/");
    else if (QFileInfo(target).isDir() && !target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    else if (!target.endsWith(QLatin1Char('/')) && !QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outra com --para.")
                                .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    // Without --cifrar the installation's setting decides, as for the exit
    // backup.
    QByteArray passphrase;
    if (given.has(QStringLiteral("--cifrar")))
        if (const int status = CommandPassphrase(context, true, &passphrase); status != Done)
            return status;
    const QString archive = BackupInstallationTo(target, passphrase);
    if (archive.isEmpty())
        return Failed; // told by the backup
    context.out(QFileInfo(archive).absoluteFilePath());
    return Done;
}

} // namespace cli
