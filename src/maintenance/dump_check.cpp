/*
 * Checks a database dump file line by line before a restore, accepting only the shape the dump
 * tool writes: the sandbox line first, then comments, session SET statements, drop/lock/unlock and
 * key-toggle statements, CREATE TABLE blocks whose columns the program's schema knows, and INSERT
 * statements whose rows may sit on their own lines. Two pieces of state, creatingDef (inside a
 * CREATE TABLE) and insertRows (inside the rows of an INSERT), decide which checks the next line
 * must pass. The first unexpected line ends the check with a refusal naming its line number. At
 * end of file the last non-empty line must be the dump-completed comment, and neither block may
 * still be open. On success the result lists the created tables in file order.
 */
#include "maintenance/dump_check.h"

#include "data/schema.h"

#include <QFile>
#include <QRegularExpression>

// Compared with the trimmed first line for exact equality, so any other first line, even an empty
// one, makes the file refused.
const char *const DumpSandboxLine = "/*M!999999\\- enable the sandbox mode */";

namespace {

// The comment a complete dump ends with; a file whose last non-empty line does not start with it
// is treated as cut short.
const QString CompletedPrefix = QStringLiteral("-- Dump completed");

DumpCheck refuse(const QString &reason) { return {false, reason}; }

// Where a line's statement ends: the first ';' outside quoted values (as
// the dump tool quotes them, with backslash escapes).
enum class LineEnd { Open, AtEnd, Inside };

// Tracks the open quote character while walking the line, and a backslash inside quotes skips the
// next character; e.g. "('a;b'),(2);" skips the quoted ';' and finds the last one at the final
// index (AtEnd), while "SET x=1; DROP" gives Inside. Each line is judged alone: no quote is
// carried over to the next line.
LineEnd statementEnd(const QString &line)
{
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            return i == line.size() - 1 ? LineEnd::AtEnd : LineEnd::Inside;
        }
    }
    // Also the answer when a quote is still open at the end of the line.
    return LineEnd::Open;
}

// A line of rows of an INSERT ("(…),(…)," or the last one "(…);"): true
// when it is one, `more` telling whether rows follow.
bool isRowsLine(const QString &line, bool *more)
{
    // E.g. "(1,'a'),(2,'b')," has no unquoted ';' and ends with "),", so it is true with more =
    // true; "(3,'c');" is AtEnd, so more = false; "(1);DROP TABLE x;" is Inside and refused. On
    // the Inside path *more is left unchanged.
    if (!line.startsWith(QLatin1Char('(')))
        return false;
    switch (statementEnd(line)) {
    case LineEnd::AtEnd:
        *more = false;
        return line.endsWith(QLatin1String(");"));
    case LineEnd::Open:
        *more = true;
        return line.endsWith(QLatin1String("),"));
    case LineEnd::Inside:
        return false;
    }
    return false;
}

// A statement the dump tool writes between tables and rows; `table` is the
// table it names, when it names one.
bool isKnownStatement(const QString &line, QString *table)
{
    // Captures the backtick-quoted name after the keyword; whether the rest of the line is
    // acceptable is checked below.
    static const QRegularExpression named(QStringLiteral(
        "^(?:DROP TABLE IF EXISTS|LOCK TABLES|INSERT INTO|/\\*!40000 ALTER TABLE) `([^`]+)`"));
    // Whole lines only: one SET, bare or inside a versioned comment, or UNLOCK TABLES, with
    // nothing after them but spaces.
    static const QRegularExpression plain(
        QStringLiteral("^(?:/\\*!\\d{5} SET [^;]*\\*/;|SET [^;]*;|UNLOCK TABLES;)\\s*$"));
    const QRegularExpressionMatch m = named.match(line);
    if (m.hasMatch()) {
        *table = m.captured(1);
        // The keys' statements are written whole; anything else after the
        // name would be another statement.
        static const QRegularExpression keys(
            QStringLiteral("^/\\*!40000 ALTER TABLE `[^`]+` (?:DISABLE|ENABLE) KEYS \\*/;\\s*$"));
        static const QRegularExpression dropOrLock(
            QStringLiteral("^(?:DROP TABLE IF EXISTS `[^`]+`;|LOCK TABLES `[^`]+` WRITE;)\\s*$"));
        if (line.startsWith(QLatin1String("/*!40000")))
            return keys.match(line).hasMatch();
        if (line.startsWith(QLatin1String("DROP")) || line.startsWith(QLatin1String("LOCK")))
            return dropOrLock.match(line).hasMatch();
        return true; // INSERT INTO `t` VALUES: its rows are read by the caller
    }
    // Session settings only: nothing global, no accounts.
    static const QRegularExpression forbidden(QStringLiteral("\\b(?:GLOBAL|PERSIST|PASSWORD|ROLE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // A line is accepted only when it matches the plain form and contains none of the forbidden
    // words, whatever their case.
    return plain.match(line).hasMatch() && !forbidden.match(line).hasMatch();
}

} // namespace

DumpCheck CheckDumpFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("Não foi possível ler o ficheiro: %1").arg(in.errorString()));

    const QString notOurs = QStringLiteral("O ficheiro não é uma cópia da base de dados do Tesselmar: ");
    // Counts every line read, empty ones included, so the numbers in refusals match the file's own
    // lines.
    qint64 lineNumber = 0;
    QString lastLine;
    QString creating;           // the table whose CREATE TABLE is being read
    const TableDef *creatingDef = nullptr;
    bool insertRows = false;    // inside the rows of an INSERT
    QStringList tables;
    while (!in.atEnd()) {
        const QByteArray raw = in.readLine();
        ++lineNumber;
        // Trimmed, so indentation and the line ending never affect the patterns below.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (lineNumber == 1) {
            if (line != QLatin1String(DumpSandboxLine))
                return refuse(notOurs + QStringLiteral("não começa como começam as cópias feitas pelo programa."));
            continue;
        }
        if (line.isEmpty())
            continue;
        // Includes comment lines, which is how the closing completion comment becomes the last
        // line checked after the loop.
        lastLine = line;
        if (line.startsWith(QLatin1String("--")))
            continue;

        // isRowsLine rewrites insertRows, so the rows line ending in ");" returns the reader to
        // ordinary statements.
        if (insertRows) {
            // The rows of an INSERT, one line each: data, one statement.
            if (!isRowsLine(line, &insertRows))
                return refuse(notOurs + QStringLiteral("instrução não esperada na linha %1.").arg(lineNumber));
            continue;
        }
        if (creatingDef) {
            // Inside CREATE TABLE: columns this program knows, keys, the end.
            if (line.startsWith(QLatin1String(") ENGINE="))) {
                creatingDef = nullptr;
                continue;
            }
            static const QRegularExpression column(QStringLiteral("^`([^`]+)` "));
            const QRegularExpressionMatch c = column.match(line);
            if (c.hasMatch()) {
                // Names are compared without regard to case. A column the schema lacks refuses the
                // file; a schema column absent from the dump is not checked.
                bool known = false;
                for (const ColumnDef &d : creatingDef->columns)
                    known |= d.name.compare(c.captured(1), Qt::CaseInsensitive) == 0;
                if (!known)
                    return refuse(notOurs + QStringLiteral("a tabela \"%1\" tem uma coluna \"%2\" que o programa "
                                                           "não conhece (linha %3).")
                                                .arg(creating, c.captured(1))
                                                .arg(lineNumber));
                continue;
            }
            static const QRegularExpression key(QStringLiteral("^(?:PRIMARY KEY|UNIQUE KEY|KEY) [^;]*$"));
            if (key.match(line).hasMatch())
                continue;
            return refuse(notOurs + QStringLiteral("instrução não esperada na linha %1.").arg(lineNumber));
        }

        // The header must end in a lone "("; the columns and keys on the following lines are then
        // read in the creatingDef state.
        static const QRegularExpression create(QStringLiteral("^CREATE TABLE `([^`]+)` \\($"));
        const QRegularExpressionMatch cm = create.match(line);
        QString table;
        if (cm.hasMatch())
            table = cm.captured(1);
        else if (!isKnownStatement(line, &table))
            return refuse(notOurs + QStringLiteral("instrução não esperada na linha %1.").arg(lineNumber));
        // Rows may follow VALUES on the same line or start on the next one. E.g. "INSERT INTO `t`
        // VALUES (1),(2);" is checked here as rows and leaves insertRows false, while "INSERT INTO
        // `t` VALUES" sets it true.
        if (line.startsWith(QLatin1String("INSERT INTO"))) {
            static const QRegularExpression head(QStringLiteral("^INSERT INTO `[^`]+` VALUES ?"));
            const QString rows = line.mid(head.match(line).capturedLength());
            if (!head.match(line).hasMatch() || (!rows.isEmpty() && !isRowsLine(rows, &insertRows)))
                return refuse(notOurs + QStringLiteral("instrução não esperada na linha %1.").arg(lineNumber));
            if (rows.isEmpty())
                insertRows = true;
        }
        // Every table named by a CREATE, DROP, LOCK, INSERT or key statement must be in the
        // program's schema.
        if (!table.isEmpty() && !FindTable(table))
            return refuse(notOurs + QStringLiteral("a tabela \"%1\" não faz parte dela (linha %2).")
                                        .arg(table)
                                        .arg(lineNumber));
        // Only CREATE TABLE adds to the list, so a table created twice is listed twice.
        if (cm.hasMatch()) {
            creating = table;
            creatingDef = FindTable(table);
            tables << table;
        }
    }
    if (lineNumber == 0)
        return refuse(QStringLiteral("O ficheiro de backup está vazio."));
    // A dump cut off inside a CREATE TABLE or inside INSERT rows counts as incomplete even if it
    // ends with the completion comment.
    if (!lastLine.startsWith(CompletedPrefix) || creatingDef || insertRows)
        return refuse(QStringLiteral("O ficheiro de backup está incompleto (falta o fim que o programa escreve em "
                                     "cada cópia); pode ter sido cortado ao ser copiado."));
    if (tables.isEmpty())
        return refuse(notOurs + QStringLiteral("não contém nenhuma tabela."));
    return {true, QString(), tables};
}
