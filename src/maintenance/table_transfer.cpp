#include "maintenance/table_transfer.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

using ds::DataSet;
using ds::FieldType;

QString PlainText(const DataSet &table, int row, int field)
{
    const ds::Field &f = table.fields()[field];
    const QVariant v = table.value(row, f.name);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(BlobText);
    switch (f.type) {
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Double:
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), DecimalSep);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return v.toString();
}

QString WithExtension(const QString &file, const QString &marker, const QString &extension)
{
    if (QFileInfo(file).fileName().toLower().contains(marker))
        return file;
    return file + extension;
}

bool ReadyToExport(DataSet &table)
{
    if (!table.isActive())
        table.open();
    if (table.isEmpty()) {
        ShowMessageDialog(QStringLiteral("A tabela encontra-se Vazia!"), MsgKind::Warning, mbOK);
        return false;
    }
    return true;
}

bool TransferFailed(const QString &place, const QString &what, const QString &file, QString *reason,
                    const QString &why)
{
    SetLastError(place, what + QStringLiteral("\r\nNome do Ficheiro: ") + file);
    if (reason)
        *reason = why;
    return false;
}

QList<int> ExportedColumns(const DataSet &table)
{
    const QList<ds::SecretColumn> secrets = SecretColumns();
    QList<int> out;
    for (int c = 0; c < table.storedFieldCount(); ++c) {
        bool secret = false;
        for (const ds::SecretColumn &s : secrets)
            secret |= s.table.compare(table.tableName(), Qt::CaseInsensitive) == 0 &&
                      s.column.compare(table.fields()[c].name, Qt::CaseInsensitive) == 0;
        if (!secret)
            out << c;
    }
    return out;
}

int HeadingColumn(const DataSet &table, const QString &heading)
{
    for (int c = 0; c < table.storedFieldCount(); ++c)
        if (table.fields()[c].name.compare(heading.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void StartProgress(QProgressBar *progress, int maximum)
{
    if (!progress)
        return;
    progress->setRange(0, qMax(0, maximum));
    progress->setValue(0);
    QApplication::processEvents();
}

void StepProgress(QProgressBar *progress, int value)
{
    if (!progress)
        return;
    progress->setValue(qMin(value, progress->maximum()));
    QApplication::processEvents();
}

TransferScope::TransferScope(DataSet &table, bool freeze) : table_(table), mark_(table.bookmark()), freeze_(freeze)
{
    if (freeze_)
        table_.disableControls();
}

TransferScope::~TransferScope()
{
    try {
        if (mark_.isValid() && table_.isActive())
            table_.gotoBookmark(mark_);
    } catch (const std::exception &) {
        // The row may be gone; the cursor then stays where the work left it.
    }
    if (freeze_)
        table_.enableControls();
}

bool ImportScopeFreezes(const DataSet &table)
{
    if (TDMDB *dm = DM())
        for (const DataSet *t : dm->items())
            if (t->master() == &table)
                return false;
    return true;
}

namespace {

// Why an import stopped at a line (the rows before it are kept).
struct Stop {
    int line = 0;
    QString reason;
};

// The id a line starts with, blanks removed as in whole-number columns.
std::optional<qint64> lineId(const ImportLine &line)
{
    if (line.values.isEmpty())
        return std::nullopt;
    QString text = line.values.first();
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Whether a row with this id is stored but not among the rows the table
// object shows (its master link or filter leaves it out): adding it again
// would only be refused by the server.
bool storedElsewhere(DataSet &table, qint64 id)
{
    if (!table.connection() || table.tableName().isEmpty())
        return false;
    QSqlQuery q = table.connection()->exec(
        QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `id` = ?").arg(table.tableName()), {id});
    return q.next() && q.value(0).toLongLong() > 0;
}

// The text a file's value stands for: "NULL" is the empty text, a
// whole-number column loses its blanks; none for "(BLOB)" (the column
// stays as it is).
std::optional<QString> fileText(const ds::Field &f, QString text)
{
    if (text == QLatin1String(BlobText))
        return std::nullopt;
    if (text == QLatin1String("NULL"))
        text.clear();
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    if (f.type == FieldType::Integer)
        text.remove(blanks);
    return text;
}

// Gives one column the value a file holds for it.
void assign(DataSet &table, int field, const QString &value)
{
    const ds::Field &f = table.fields()[field];
    const std::optional<QString> text = fileText(f, value);
    // A value the row already holds is left alone, so rows the file does
    // not change are not stored again.
    if (!text || *text == PlainText(table, table.recNo(), field))
        return;
    if (text->isEmpty()) {
        // An empty text empties the column: null, or the empty text where
        // the column may not be null.
        if (table.isBlank(f.name))
            return;
        table.setValue(f.name, f.notNull && (f.type == FieldType::String || f.type == FieldType::Memo)
                                   ? QVariant(QString())
                                   : QVariant());
        return;
    }
    table.setValue(f.name, *text);
}

// Whether the visible row already holds every value of the line.
bool holdsLine(const DataSet &table, int row, const QList<int> &columns, const ImportLine &line)
{
    const int count = qMin(columns.size(), int(line.values.size()));
    for (int c = 0; c < count; ++c) {
        if (columns[c] < 0)
            continue;
        const std::optional<QString> text = fileText(table.fields()[columns[c]], line.values[c]);
        if (text && *text != PlainText(table, row, columns[c]))
            return false;
    }
    return true;
}

// The visible rows by id, rebuilt after a row is stored (the view may
// have changed).
// Where each id stands in the table object's view. Storing a row moves at
// most that row (in a sorted view, the rows between shift by one), so a
// place found is checked and the index built again only when it is wrong:
// once per import in the usual case, not once per row.
class RowsById {
public:
    explicit RowsById(const DataSet &table) : table_(table) {}

    int find(qint64 id)
    {
        if (!built_)
            rebuild();
        int row = rows_.value(id, -1);
        if (row < 0 || holds(row, id))
            return row;
        rebuild();
        row = rows_.value(id, -1);
        return row >= 0 && holds(row, id) ? row : -1;
    }
    // The row just stored, with the id the server may have given it.
    void stored(qint64 id, int row) { rows_.insert(id, row); }

private:
    bool holds(int row, qint64 id) const
    {
        return row < table_.rowCount() && table_.value(row, QStringLiteral("id")).toLongLong() == id;
    }
    void rebuild()
    {
        rows_.clear();
        for (int r = 0; r < table_.rowCount(); ++r)
            rows_.insert(table_.value(r, QStringLiteral("id")).toLongLong(), r);
        built_ = true;
    }

    const DataSet &table_;
    QHash<qint64, int> rows_;
    bool built_ = false;
};

// Imports the lines in order until one cannot be read or stored: returns
// why it stopped.
std::optional<Stop> importUntilRefused(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines,
                                       QProgressBar *progress, int *imported)
{
    const int idField = table.fieldIndex(QStringLiteral("id"));
    const bool hasId = idField >= 0;
    RowsById rowsById(table);
    for (int i = 0; i < lines.size(); ++i) {
        const ImportLine &line = lines[i];
        const std::optional<qint64> id = lineId(line);
        if (!id)
            return Stop{line.number, QStringLiteral("o primeiro valor (\"%1\") não é um número inteiro.")
                                         .arg(line.values.value(0))};
        // An id of 0 or below names no row: the line is a new row whose id
        // the server gives.
        const bool newRow = *id <= 0;
        // A row that already holds the line is left where it is: the cursor
        // stays, so details are not read again for nothing.
        if (hasId && !newRow) {
            const int row = rowsById.find(*id);
            if (row >= 0 && holdsLine(table, row, columns, line)) {
                ++*imported;
                StepProgress(progress, i + 1);
                continue;
            }
            if (row >= 0)
                table.moveTo(row);
        }
        // A row found is edited by its first changed value; a new one starts here.
        if (!hasId || newRow || table.recNo() < 0 || table.value(QStringLiteral("id")).toLongLong() != *id) {
            if (hasId && !newRow && storedElsewhere(table, *id))
                return Stop{line.number, QStringLiteral("o registo com o id %1 existe, mas não está entre as linhas "
                                                        "desta tabela (pertence a outro registo principal ou a "
                                                        "pesquisa não o mostra).")
                                             .arg(*id)};
            table.append();
        }
        try {
            const int count = qMin(columns.size(), int(line.values.size()));
            for (int c = 0; c < count; ++c)
                if (columns[c] >= 0 && !(newRow && columns[c] == idField))
                    assign(table, columns[c], line.values[c]);
        } catch (const std::invalid_argument &e) {
            table.cancel();
            return Stop{line.number, QString::fromUtf8(e.what())};
        }
        bool stored = true;
        try {
            stored = !table.isEditing() || table.post();
        } catch (const ds::DbError &e) {
            // The statement alone failed; the rows before it stay in the
            // transaction.
            table.cancel();
            return Stop{line.number, QStringLiteral("o servidor recusou a linha (%1)").arg(e.message())};
        }
        if (!stored) {
            table.cancel();
            return Stop{line.number, QStringLiteral("a linha não foi guardada.")};
        }
        if (hasId && table.recNo() >= 0)
            rowsById.stored(table.value(QStringLiteral("id")).toLongLong(), table.recNo());
        ++*imported;
        StepProgress(progress, i + 1);
    }
    return std::nullopt;
}

} // namespace

bool ImportLines(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines, QProgressBar *progress)
{
    StartProgress(progress, int(lines.size()));
    int imported = 0;
    std::optional<Stop> stop;
    auto work = [&]() { stop = importUntilRefused(table, columns, lines, progress, &imported); };
    // All the rows go in one transaction: one write to disk for the whole
    // import instead of one per row, and a refusal of the server leaves
    // the table as it was. A line the import cannot read ends the loop
    // without an error, so the rows before it are committed.
    if (TDMDB *dm = DM()) {
        if (!dm->RunInTransaction(work, QStringLiteral("Não foi possível importar o ficheiro; nenhuma linha foi importada."),
                                  {&table}))
            return false;
    } else {
        work();
    }
    if (!stop)
        return true;
    ShowMessageDialog(QStringLiteral("A importação parou na linha %1 do ficheiro: %2\r\nLinhas importadas: %3.")
                          .arg(stop->line)
                          .arg(stop->reason)
                          .arg(imported),
                      MsgKind::Warning, mbOK);
    return false;
}
