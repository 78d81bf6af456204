/*
 * Runs the import command. It reads a CSV or spreadsheet file into checked lines and then applies
 * them to the named table. With --simular it only counts what would happen. The whole file is read
 * before any line is applied, so an unreadable file ends the command first. The apply step runs
 * inside a TransferScope and under a cancellable progress window that is hidden on every path out.
 * The outcome is printed as four counts plus one line per refused file line. The status is a
 * failure when the outcome has a failure text or any refused line.
 */
#include "cli/command.h"
#include "cli/command_functions.h"

#include "app/instance_lock.h"

#include "data/data_module.h"
#include "maintenance/csv_transfer.h"
#include "maintenance/spreadsheet_transfer.h"
#include "maintenance/table_transfer.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cli {

namespace {

// Joins the count with the matching word. lineCount(1, "alterada", "alteradas") gives "1
// alterada", and lineCount(0, ...) gives "0 alteradas". The words are UTF-8 literals, so accented
// text such as "sem alterações" stays intact.
QString lineCount(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

} // namespace

int RunImportCommand(CommandContext &context)
{
    const Arguments given = context.arguments();
    const QStringList values = given.positional();
    // Passed to ImportCheckedLines. The report below then says nothing was changed and words
    // refusals as "seria recusada".
    const bool simulate = given.has(QStringLiteral("--simular"));
    const QString file = QFileInfo(values[1]).absoluteFilePath();
    // Native separators are used only for text the user reads. The readers take the absolute path
    // itself.
    const QString shown = QDir::toNativeSeparators(file);
    // The file's extension says which reader takes it, as in the window.
    const QString kind = QFileInfo(file).suffix().toLower();
    const bool csv = kind == QLatin1String("csv");
    // Unlike export, .xls is accepted. Every kind other than csv goes to the spreadsheet reader.
    if (!csv && kind != QLatin1String("xlsx") && kind != QLatin1String("xls"))
        return context.wrongUsage(
            QStringLiteral("O nome do ficheiro \"%1\" tem de terminar em .csv, .xlsx ou .xls (o tipo a ler).")
                .arg(values[1]));
    ds::DataSet *table = TransferTable(*context.dm, values[0]);
    if (!table)
        return context.fail(UnknownTransferTableText(*context.dm, values[0]));
    // isFile is false both for a missing path and for a folder, and both are reported as not
    // existing.
    if (!QFileInfo(file).isFile())
        return context.fail(
            QStringLiteral("Não foi possível ler o ficheiro \"%1\": não existe; verifique o nome.").arg(shown));

    QList<int> columns;
    QList<ImportLine> lines;
    QString reason;
    // The reader fills columns and lines for ImportCheckedLines, or returns false with reason set.
    const bool read = csv ? ReadCSVLines(*table, file, &columns, &lines, &reason)
                          : ReadEXCELLines(*table, file, &columns, &lines, &reason);
    if (!read)
        return context.fail(QStringLiteral("Não foi possível ler o ficheiro \"%1\": %2").arg(shown, reason));

    // Every line is compared with the row stored now, whatever master link
    // the shared table object follows.
    ShowWholeTable(*table);
    ImportOutcome outcome;
    {
        // The scope lasts only for this block. Whatever ImportScopeFreezes sets up holds during
        // the apply and ends before the report is printed, including on the cancel return.
        TransferScope scope(*table, ImportScopeFreezes(*table));
        WorkProgress *work = context.dm->ShowProgress(QStringLiteral("Importação"), 0, true);
        work->setText(QStringLiteral("A importar \"%1\"...").arg(table->tableName()));
        try {
            // Refused lines are collected in the outcome instead of stopping the run, so the other
            // lines still go through.
            outcome = ImportCheckedLines(*table, columns, lines, simulate, work);
        } catch (const WorkCancelled &) {
            context.dm->HideProgress();
            // After a cancel the counts are not printed; only the cancel text is reported.
            return context.fail(CancelledText());
        } catch (...) {
            context.dm->HideProgress();
            throw;
        }
        context.dm->HideProgress();
    }

    context.out(simulate ? QStringLiteral("Simulação da importação de %1 para a tabela %2 (nada foi alterado):")
                               .arg(shown, table->tableName())
                         : QStringLiteral("Importação de %1 para a tabela %2:").arg(shown, table->tableName()));
    // Always prints four counts, e.g. "Linhas: 3 acrescentadas, 1 alterada, 0 sem alterações, 2
    // recusadas."
    context.out(QStringLiteral("Linhas: %1, %2, %3, %4.")
                    .arg(lineCount(outcome.added, "acrescentada", "acrescentadas"),
                         lineCount(outcome.changed, "alterada", "alteradas"),
                         lineCount(outcome.unchanged, "sem alterações", "sem alterações"),
                         lineCount(int(outcome.refused.size()), "recusada", "recusadas")));
    for (const RefusedLine &r : std::as_const(outcome.refused))
        context.out(QStringLiteral("Linha %1 recusada: %2").arg(r.line).arg(r.reason));
    // The windows keep the rows they read: what changed under them shows
    // once they start again.
    if (outcome.stored && InstanceLock::Holder() == LockHolder::Windows)
        context.out(QStringLiteral("O Tesselmar está aberto: reinicie-o para ver estas alterações."));
    // The failure text is checked before refusals. A run with both ends on the failure message,
    // and the refusal summary below is skipped.
    if (!outcome.failure.isEmpty())
        return context.fail(outcome.failure + QStringLiteral(" Corrija o ficheiro e importe-o de novo."));
    // A single refused line makes the command end in failure, even when every other line was
    // applied.
    if (const int refused = int(outcome.refused.size()); refused > 0) {
        const QString lines = refused == 1 ? QStringLiteral("1 linha do ficheiro")
                                           : QStringLiteral("%1 linhas do ficheiro").arg(refused);
        // Under --simular the wording is conditional ("seria recusada"), since nothing was stored.
        if (simulate)
            return context.fail(
                QStringLiteral("%1 %2 (ver acima); as outras seriam importadas.")
                    .arg(lines, refused == 1 ? QStringLiteral("seria recusada") : QStringLiteral("seriam recusadas")));
        return context.fail(refused == 1 ? QStringLiteral("%1 foi recusada (ver acima); as outras foram importadas. "
                                                          "Corrija-a e importe de novo o ficheiro.")
                                               .arg(lines)
                                         : QStringLiteral("%1 foram recusadas (ver acima); as outras foram "
                                                          "importadas. Corrija-as e importe de novo o ficheiro.")
                                               .arg(lines));
    }
    return Done;
}

} // namespace cli
