#include "cli/command.h"
#include "cli/command_functions.h"

#include "app/instance_lock.h"

#include "data/data_module.h"
#include "maintenance/sql_script.h"
#include "platform/prompt/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cli {

int RunSqlCommand(CommandContext &context)
{
    const QString file = QFileInfo(context.arguments().positional().first()).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(file);
    {
        // ReadScriptLines gives no line for a file it cannot read: told
        // apart from an empty one here.
        QFile probe(file);
        QString why;
        if (!QFileInfo::exists(file))
            why = QStringLiteral("não existe");
        else if (!QFileInfo(file).isFile())
            why = QStringLiteral("é uma pasta");
        else if (!probe.open(QIODevice::ReadOnly))
            why = probe.errorString();
        if (!why.isEmpty())
            return context.fail(
                QStringLiteral("Não foi possível ler o ficheiro \"%1\" (%2); verifique o nome e as permissões.")
                    .arg(shown, why));
    }
    QString encoding;
    const QStringList lines = ReadScriptLines(file, &encoding);
    if (lines.isEmpty())
        return context.fail(QStringLiteral("O ficheiro \"%1\" está vazio; nada foi executado.").arg(shown));

    // Run as the script runner window runs it: statement by statement on
    // the open connection, a failing one not stopping the others.
    TDMDB &dm = *context.dm;
    WorkProgress *work = dm.ShowProgress(QStringLiteral("Script SQL"), int(lines.size()));
    work->setText(QStringLiteral("A executar \"%1\"...").arg(QFileInfo(file).fileName()));
    const ScriptRunResult result = RunScriptLines(
        lines,
        [&dm](const QString &statement, QString &error) { return ExecScriptStatement(dm._db, statement, error); },
        [work](int line, int) { work->setValue(line); });
    dm.HideProgress();

    context.out(QStringLiteral("%1 de %2 (codificação %3).")
                    .arg(result.executed == 1 ? QStringLiteral("1 instrução executada")
                                              : QStringLiteral("%1 instruções executadas").arg(result.executed),
                         shown, encoding));
    // As the script runner window asks: the windows keep the rows they read.
    if (result.executed > int(result.failures.size()) && InstanceLock::Holder() == LockHolder::Windows)
        context.out(QStringLiteral("O Tesselmar está aberto: reinicie-o para ver estas alterações."));
    if (!result.ok())
        return context.fail(ScriptFailureText(result));
    return Done;
}

} // namespace cli
