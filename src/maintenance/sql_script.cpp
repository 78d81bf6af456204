#include "maintenance/sql_script.h"

#include "platform/dataset/connection.h"
#include "platform/globals.h"

#include <QFile>

QStringList ReadScriptLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line end does not start another line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

ScriptRunResult RunScriptLines(const QStringList &lines, const ScriptStatementRunner &exec,
                               const ScriptLineObserver &beforeLine)
{
    ScriptRunResult result;
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        if (beforeLine)
            beforeLine(i + 1, count);
        const QString statement = lines.at(i).trimmed();
        if (statement.isEmpty())
            continue;
        ++result.executed;
        QString error;
        if (!exec(statement, error)) {
            if (result.failedLines.isEmpty())
                result.firstError = error;
            result.failedLines.append(i + 1);
        }
    }
    return result;
}

bool ExecScriptStatement(ds::Connection &db, const QString &statement, QString &error)
{
    try {
        db.exec(statement);
        return true;
    } catch (const ds::DbError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    SetLastError(QStringLiteral("SQL_EXECUTE"), QStringLiteral("Impossivel executar Query!"));
    return false;
}

QString ScriptFailureText(const ScriptRunResult &result)
{
    if (result.ok())
        return {};
    QStringList numbers;
    for (int line : result.failedLines)
        numbers.append(QString::number(line));
    const int failed = int(result.failedLines.size());
    QString text = (failed == 1 ? QStringLiteral("%1 de %2 instruções do script falhou (linha %3).")
                                : QStringLiteral("%1 de %2 instruções do script falharam (linhas %3)."))
                       .arg(failed)
                       .arg(result.executed)
                       .arg(numbers.join(QStringLiteral(", ")));
    if (!result.firstError.isEmpty())
        text += QStringLiteral("\r\nPrimeiro erro: ") + result.firstError;
    return text;
}
