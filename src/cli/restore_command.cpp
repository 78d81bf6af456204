#include "cli/command.h"
#include "cli/command_functions.h"
#include "cli/passphrase_input.h"

#include "data/data_module.h"
#include "data/register_counts.h"
#include "maintenance/backup.h"
#include "maintenance/restore_question.h"

#include <QFileInfo>

namespace cli {

int RunRestoreCommand(CommandContext &context)
{
    const Arguments given = context.arguments();
    const QString file = QFileInfo(given.positional().first()).absoluteFilePath();
    // A file that cannot be restored is refused before anything is touched,
    // confirmed or not.
    if (const QString problem = RestoreFileProblem(file); !problem.isEmpty())
        return context.fail(problem + QStringLiteral(" Nada foi alterado."));
    // An encrypted copy: its passphrase is asked for (or read) and checked
    // before anything else, when the copy is to be restored or when it is
    // given.
    QByteArray passphrase;
    if (IsEncryptedBackup(file) &&
        (given.has(QStringLiteral("--confirmar")) || given.has(QStringLiteral("--frase-ficheiro")))) {
        if (const int status = CommandPassphrase(context, false, &passphrase); status != Done)
            return status;
        if (const QString problem = ArchivePassphraseProblem(file, passphrase); !problem.isEmpty())
            return context.fail(problem + QStringLiteral(" Nada foi alterado."));
    }
    if (!given.has(QStringLiteral("--confirmar"))) {
        std::optional<RegisterCounts> now;
        try {
            now = CountRegister(context.dm->_db);
        } catch (const std::exception &) {
        }
        context.out(RestorePreview(file, BackupCopyDate(file), now));
        return Done;
    }
    if (!RestoreInstallationFrom(file, passphrase))
        return Failed; // told by the restore, with what became of the register
    context.out(QStringLiteral("Restauro efectuado com sucesso a partir de \"%1\".").arg(file));
    return Done;
}

} // namespace cli
