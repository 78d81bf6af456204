#pragma once
// Database scripts: one SQL statement per line, no separator, no line
// continuation. Shared by the update's database step and the script runner
// window, so both run a script the same way and report failures alike.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ds {
class Connection;
}

// What a run of a script left behind.
struct ScriptRunResult {
    int executed = 0;       // statements sent (empty lines are not)
    QList<int> failedLines; // line numbers (from 1) of the statements that failed
    QString firstError;     // the reason the first failing statement gave
    bool ok() const { return failedLines.isEmpty(); }
};

// Runs one statement; on failure returns false and puts the reason in `error`.
using ScriptStatementRunner = std::function<bool(const QString &statement, QString &error)>;
// Told before each line (from 1) of `count`, empty ones included.
using ScriptLineObserver = std::function<void(int line, int count)>;

// The lines of a script file (UTF-8, CR LF or LF line ends), in order, with
// their line ends removed. A file that cannot be read gives no line.
QStringList ReadScriptLines(const QString &path);

// Runs every non-blank line of `lines` as one statement, in order; a failing
// statement does not stop the run.
ScriptRunResult RunScriptLines(const QStringList &lines, const ScriptStatementRunner &exec,
                               const ScriptLineObserver &beforeLine = {});

// Runs one statement on `db` the way the data module's ExecSQL does (its
// failure sets LastErrorPlace "SQL_EXECUTE" and LastErrorDetail "Impossivel
// executar Query!"), keeping the server's reason in `error`.
bool ExecScriptStatement(ds::Connection &db, const QString &statement, QString &error);

// The message for a run with failures: how many statements failed, on which
// lines, and the first reason. Empty for a run without failure.
QString ScriptFailureText(const ScriptRunResult &result);
