#include "maintenance/csv_transfer.h"

#include "maintenance/table_transfer.h"
#include "platform/dataset/dataset.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QChar Separator = QLatin1Char(';');
const QString LineEnd = QStringLiteral("\r\n");
const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// A value as one field of a line: in quotes, its quotes doubled, when it
// holds what would otherwise end the field or the line.
QString field(const QString &value)
{
    if (!value.contains(Separator) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r')) &&
        !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One row of a file: its values and the file line it starts on.
struct Record {
    int line = 0;
    QStringList values;
};

// The separator a file uses, told by its heading line (column names hold
// none of them): ";", or "," or a tab from a program set up that way.
QChar separatorOf(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QStringView heading = QStringView(text).left(end < 0 ? text.size() : end);
    if (heading.contains(Separator))
        return Separator;
    if (heading.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    if (heading.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    return Separator;
}

// Splits the text into records. A field that starts with '"' runs to the
// next lone '"' (a doubled one is one quote) and may hold separators and
// line breaks. The older export never quoted: a value of it that merely
// starts with '"' (the quote not closed, or closed before other text) is
// read as it stands, up to the next separator. CR LF, LF and CR end a line.
QList<Record> records(const QString &text, QChar separator)
{
    QList<Record> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    auto lineBreak = [&](qsizetype at) {
        return text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n');
    };
    auto skipLineBreak = [&](qsizetype at) {
        if (at < n && text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n'))
            ++at;
        return at + 1;
    };
    while (i < n) {
        Record record{line, {}};
        while (true) {
            QString value;
            bool quoted = false;
            if (i < n && text[i] == QLatin1Char('"')) {
                // Read it as quoted; kept only when the quote closes just
                // before a separator, a line break or the end.
                qsizetype j = i + 1;
                int breaks = 0;
                QString inner;
                while (j < n) {
                    if (text[j] == QLatin1Char('"')) {
                        if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                            inner += QLatin1Char('"');
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    if (text[j] == QLatin1Char('\n') ||
                        (text[j] == QLatin1Char('\r') && !(j + 1 < n && text[j + 1] == QLatin1Char('\n'))))
                        ++breaks;
                    inner += text[j++];
                }
                if (j < n && (j + 1 == n || text[j + 1] == separator || lineBreak(j + 1))) {
                    value = inner;
                    quoted = true;
                    line += breaks;
                    i = j + 1;
                }
            }
            if (!quoted) {
                const qsizetype from = i;
                while (i < n && text[i] != separator && !lineBreak(i))
                    ++i;
                value = text.mid(from, i - from);
            }
            record.values << value;
            if (i < n && text[i] == separator) {
                ++i;
                if (i < n)
                    continue;
                record.values << QString(); // a separator ends the file
            }
            break;
        }
        if (i < n) {
            i = skipLineBreak(i);
            ++line;
        }
        // A blank line, or a row of only empty values as spreadsheet
        // programs leave, is no row.
        if (!record.values.join(QString()).trimmed().isEmpty())
            out << record;
    }
    return out;
}

} // namespace

bool ExportToCSV(ds::DataSet &table, const QString &file, WorkProgress *progress, QString *reason)
{
    std::unique_ptr<ds::DataSet> own;
    const ds::DataSet *rows = RowsToExport(table, own);
    if (!rows)
        return false;
    StartProgress(progress, rows->rowCount());

    const QList<int> columns = ExportedColumns(*rows);
    QStringList line;
    for (int c : columns)
        line << field(rows->fields()[c].name);
    QString text = line.join(Separator) + LineEnd;
    for (int r = 0; r < rows->rowCount(); ++r) {
        line.clear();
        for (int c : columns)
            line << field(PlainText(*rows, r, c));
        text += line.join(Separator) + LineEnd;
        StepProgress(progress, r + 1);
    }

    // UTF-8 holds every character; its mark makes spreadsheet programs
    // read it as such.
    const QString name = WithExtension(file, QStringLiteral(".csv"), QStringLiteral(".csv"));
    const QByteArray bytes = Utf8Mark + text.toUtf8();
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return TransferFailed(QStringLiteral("ExportToCSV"), QStringLiteral("Impossível finalizar ficheiro CSV."), name,
                              reason, out.errorString());
    return true;
}

bool ReadCSVLines(const ds::DataSet &table, const QString &file, QList<int> *columns, QList<ImportLine> *lines,
                  QString *reason)
{
    columns->clear();
    lines->clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return TransferFailed(QStringLiteral("ImportFromCSV"), QStringLiteral("Impossível abrir ficheiro CSV."), file,
                              reason, in.errorString());
    const QByteArray bytes = in.readAll();
    in.close();
    const QString text = DecodeText(bytes);
    const QList<Record> rows = records(text, separatorOf(text));
    if (rows.isEmpty() || rows.first().line != 1)
        return true;
    for (const QString &heading : rows.first().values)
        *columns << HeadingColumn(table, heading);
    for (qsizetype i = 1; i < rows.size(); ++i)
        *lines << ImportLine{rows[i].line, rows[i].values};
    return true;
}

bool ImportFromCSV(ds::DataSet &table, const QString &file, WorkProgress *progress, QString *reason)
{
    if (!table.isActive())
        table.open();
    const QString name = WithExtension(file, QStringLiteral(".csv"), QStringLiteral(".csv"));
    QList<int> columns;
    QList<ImportLine> lines;
    if (!ReadCSVLines(table, name, &columns, &lines, reason))
        return false;
    if (lines.isEmpty() && columns.isEmpty())
        return true;

    TransferScope scope(table, ImportScopeFreezes(table));
    return ImportLines(table, columns, lines, progress);
}
