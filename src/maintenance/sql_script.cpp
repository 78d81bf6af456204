#include "maintenance/sql_script.h"

#include "maintenance/text_encoding.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"

#include <QFile>

namespace {

enum class Backslash { Escapes, Literal };

// The server's test for "-- " starting a comment: the dashes followed by
// an ASCII blank or control character, or by nothing.
bool startsDashComment(const QString &line, qsizetype i)
{
    if (line[i] != QLatin1Char('-') || i + 1 >= line.size() || line[i + 1] != QLatin1Char('-'))
        return false;
    if (i + 2 >= line.size())
        return true;
    const char16_t next = line[i + 2].unicode();
    return next <= u' ' || next == 127;
}

// Cuts a line at each ';' outside quotes and comments, reading a backslash
// in ' and " texts as the server does by default (an escape) or as in its
// NO_BACKSLASH_ESCAPES mode (a plain character).
QStringList splitLine(const QString &line, Backslash backslash)
{
    QStringList pieces;
    const qsizetype n = line.size();
    qsizetype start = 0;
    bool code = false; // the piece holds more than blanks and comments
    auto endPiece = [&](qsizetype end) {
        if (code)
            pieces << line.mid(start, end - start).trimmed();
        start = end + 1;
        code = false;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = line[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            code = true;
            const bool escapes = backslash == Backslash::Escapes && ch != QLatin1Char('`');
            for (++i; i < n; ++i) {
                if (escapes && line[i] == QLatin1Char('\\')) {
                    ++i; // the next character, whatever it is
                } else if (line[i] == ch) {
                    if (i + 1 < n && line[i + 1] == ch)
                        ++i; // a doubled quote stands for itself
                    else
                        break;
                }
            }
            ++i; // past the closing quote (an open one runs to the line's end)
        } else if (ch == QLatin1Char('#') || startsDashComment(line, i)) {
            i = n;
        } else if (ch == QLatin1Char('/') && i + 1 < n && line[i + 1] == QLatin1Char('*')) {
            // /*! and /*M! hold SQL the server runs: read on as code, as the
            // mysql client does.
            if (line.mid(i + 2, 1) == QLatin1String("!") || line.mid(i + 2, 2) == QLatin1String("M!")) {
                code = true;
                i += 2;
                continue;
            }
            const qsizetype end = line.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (ch == QLatin1Char(';')) {
            endPiece(i);
            ++i;
        } else {
            if (!ch.isSpace())
                code = true;
            ++i;
        }
    }
    endPiece(n);
    return pieces;
}

} // namespace

QList<int> ScriptRunResult::failedLines() const
{
    QList<int> lines;
    for (const ScriptFailure &f : failures)
        if (lines.isEmpty() || lines.last() != f.line)
            lines.append(f.line);
    return lines;
}

QStringList ReadScriptLines(const QString &path, QString *encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool windows1252 = false;
    const QString text = DecodeText(file.readAll(), &windows1252);
    if (encoding)
        *encoding = EncodingName(windows1252);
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

QStringList SplitScriptLine(const QString &line) { return splitLine(line, Backslash::Escapes); }

ScriptRunResult RunScriptLines(const QStringList &lines, const ScriptStatementRunner &exec,
                               const ScriptLineObserver &beforeLine)
{
    ScriptRunResult result;
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        if (beforeLine)
            beforeLine(i + 1, count);
        const QStringList statements = SplitScriptLine(lines.at(i));
        for (int s = 0; s < statements.size(); ++s) {
            const QString &statement = statements.at(s);
            ++result.executed;
            QString error;
            // Were the backslash read as a plain character, a ';' in it
            // would end a statement there and the server would run the rest
            // as another one: that is never sent.
            const bool sent = splitLine(statement, Backslash::Literal).size() <= 1;
            if (!sent) {
                SetLastError(QStringLiteral("SQL_EXECUTE"), QStringLiteral("Impossível executar Query!"));
                error = QStringLiteral("A instrução não foi executada: tem uma barra invertida (\\) antes de aspas "
                                       "num texto com \";\", que o servidor pode ler como fim da instrução. "
                                       "Escreva as aspas dentro do texto repetidas ('') em vez de \\'.");
            }
            if (!sent || !exec(statement, error)) {
                if (result.failures.isEmpty())
                    result.firstError = error;
                result.failures.append({i + 1, statements.size() > 1 ? s + 1 : 0});
            }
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
    SetLastError(QStringLiteral("SQL_EXECUTE"), QStringLiteral("Impossível executar Query!"));
    return false;
}

QString ScriptFailureText(const ScriptRunResult &result)
{
    if (result.ok())
        return {};
    const int failed = int(result.failures.size());
    bool named = false; // some failure is one of several statements of its line
    for (const ScriptFailure &f : result.failures)
        named = named || f.statement > 0;
    QString where;
    if (named) {
        QStringList items;
        for (const ScriptFailure &f : result.failures)
            items << (f.statement > 0 ? QStringLiteral("linha %1, %2.ª instrução").arg(f.line).arg(f.statement)
                                      : QStringLiteral("linha %1").arg(f.line));
        where = items.join(QStringLiteral("; "));
    } else {
        QStringList numbers;
        for (const ScriptFailure &f : result.failures)
            numbers.append(QString::number(f.line));
        where = (failed == 1 ? QStringLiteral("linha ") : QStringLiteral("linhas ")) +
                numbers.join(QStringLiteral(", "));
    }
    QString text = (failed == 1 ? QStringLiteral("%1 de %2 instruções do script falhou (%3).")
                                : QStringLiteral("%1 de %2 instruções do script falharam (%3)."))
                       .arg(failed)
                       .arg(result.executed)
                       .arg(where);
    if (!result.firstError.isEmpty())
        text += QStringLiteral("\r\nPrimeiro erro: ") + result.firstError;
    return text;
}
