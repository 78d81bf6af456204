/*
 * Runs the export command. It takes a table name and a file path from the positional values,
 * chooses CSV or spreadsheet output from the file's extension, and writes every stored row of that
 * table. The cheap checks come first (extension, table lookup, target folder, row count), so a
 * usage error is reported before any progress window opens. The write runs under a cancellable
 * progress window, which is hidden on every path out.
 */
#include "cli/command.h"
#include "cli/command_functions.h"

#include "data/data_module.h"
#include "maintenance/csv_transfer.h"
#include "maintenance/spreadsheet_transfer.h"
#include "maintenance/table_transfer.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

int RunExportCommand(CommandContext &context)
{
    const QStringList values = context.arguments().positional();
    // Made absolute so the folder check and the messages name the same place whatever the working
    // directory. The code expects at least two positional values: the table, then the file.
    const QString file = QFileInfo(values[1]).absoluteFilePath();
    // The file's extension says which kind to write.
    const QString kind = QFileInfo(file).suffix().toLower();
    // The suffix was lowered, so "Dados.CSV" passes as csv. A ".xls" name is refused here,
    // although import accepts it.
    if (kind != QLatin1String("csv") && kind != QLatin1String("xlsx"))
        return context.wrongUsage(
            QStringLiteral("O nome do ficheiro \"%1\" tem de terminar em .csv ou .xlsx (o tipo a escrever).")
                .arg(values[1]));
    ds::DataSet *table = TransferTable(*context.dm, values[0]);
    if (!table)
        return context.fail(UnknownTransferTableText(*context.dm, values[0]));
    // Only the parent folder is checked here. Whether the file already exists is not looked at.
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outro ficheiro.")
                                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
    // Every stored row, read now; the export reads them again by its own query.
    ShowWholeTable(*table);
    // Read after ShowWholeTable, so it counts every stored row. The same number is reported at the
    // end.
    const int rows = table->rowCount();
    if (rows == 0)
        return context.fail(
            QStringLiteral("A tabela \"%1\" está vazia; nenhum ficheiro foi escrito.").arg(table->tableName()));

    // Ctrl+C stops it without leaving a partial file.
    WorkProgress *work = context.dm->ShowProgress(QStringLiteral("Exportação"), 0, true);
    work->setText(QStringLiteral("A exportar \"%1\"...").arg(table->tableName()));
    // Cleared before the write so that a place or detail left by an earlier failure is not tied to
    // this export.
    LastErrorPlace.clear();
    LastErrorDetail.clear();
    QString reason;
    bool ok = false;
    try {
        // On failure the writer fills reason. If reason stays empty, the message below gives only
        // the generic advice.
        ok = kind == QLatin1String("csv") ? ExportToCSV(*table, file, work, &reason)
                                          : ExportToEXCEL(*table, file, work, &reason);
    } catch (const WorkCancelled &) {
        context.dm->HideProgress();
        return context.fail(QStringLiteral("Exportação cancelada; nenhum ficheiro foi escrito."));
    } catch (...) {
        context.dm->HideProgress();
        // Other exceptions still hide the progress window before they propagate.
        throw;
    }
    context.dm->HideProgress();
    if (!ok)
        return context.fail(QStringLiteral("Não foi possível escrever o ficheiro \"%1\"%2; verifique a pasta e as "
                                           "permissões.")
                                .arg(QDir::toNativeSeparators(file),
                                     reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    // 1 gives "Exportada 1 linha"; 5 gives "Exportadas 5 linhas".
    const QString count = rows == 1 ? QStringLiteral("Exportada 1 linha")
                                    : QStringLiteral("Exportadas %1 linhas").arg(rows);
    context.out(
        QStringLiteral("%1 da tabela %2 para %3").arg(count, table->tableName(), QDir::toNativeSeparators(file)));
    return Done;
}

} // namespace cli
