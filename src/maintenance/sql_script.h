#pragma once
// Database scripts: SQL statements line by line, no line continuation. A
// line may hold several statements separated by ';' (outside quotes and
// comments); each is sent to the server alone. Shared by the update's
// database step and the script runner window, so both run a script the same
// way and report failures alike.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ds {
class Connection;
}

// One statement that failed: its line (from 1) and, on a line holding
// several statements, its place on that line (from 1; 0 when the line holds
// only this one).
struct ScriptFailure {
    int line = 0;
    int statement = 0;
    bool operator==(const ScriptFailure &other) const = default;
};

// What a run of a script left behind.
struct ScriptRunResult {
    int executed = 0;                // statements of the script (empty ones and comments are not)
    QList<ScriptFailure> failures;   // the statements that failed, in order
    QString firstError;              // the reason the first failing statement gave
    bool ok() const { return failures.isEmpty(); }
    // The lines holding a failed statement, each once, in order.
    QList<int> failedLines() const;
};

// Runs one statement; on failure returns false and puts the reason in `error`.
using ScriptStatementRunner = std::function<bool(const QString &statement, QString &error)>;
// Told before each line (from 1) of `count`, empty ones included.
using ScriptLineObserver = std::function<void(int line, int count)>;

// The lines of a script file (CR LF or LF line ends), in order, with their
// line ends removed. A file that cannot be read gives no line. The bytes are
// read as UTF-8, with or without its mark, else as Windows-1252 (what older
// Windows editors save); `encoding` receives the name of the one used.
QStringList ReadScriptLines(const QString &path, QString *encoding = nullptr);

// The statements of one line, as the server's own reading finds them: the
// line is cut at each ';' that is not inside a quoted text or name (', ",
// `; a doubled quote or, in ' and ", a backslash keeps it open) or a comment
// (-- followed by a blank or the line's end, #, /* */). Each statement comes
// without its ';', trimmed; pieces holding only blanks and comments are left
// out. A /*! ... */ comment is read as SQL, since the server runs its
// content.
QStringList SplitScriptLine(const QString &line);

// Runs every statement of `lines` alone, in order; a failing statement does
// not stop the run. A statement that would hold a second one were the
// backslash not an escape (the server's NO_BACKSLASH_ESCAPES or ANSI_QUOTES
// modes read it so) is not sent and counts as failed.
ScriptRunResult RunScriptLines(const QStringList &lines, const ScriptStatementRunner &exec,
                               const ScriptLineObserver &beforeLine = {});

// Runs one statement on `db` the way the data module's ExecSQL does (its
// failure sets LastErrorPlace "SQL_EXECUTE" and LastErrorDetail "Impossível
// executar Query!"), keeping the server's reason in `error`.
bool ExecScriptStatement(ds::Connection &db, const QString &statement, QString &error);

// The message for a run with failures: how many statements failed, on which
// lines (and which statement of a line holding several), and the first
// reason. Empty for a run without failure.
QString ScriptFailureText(const ScriptRunResult &result);
