#include "maintenance/table_transfer.h"

#include "data/data_module.h"
#include "data/member_changes.h"
#include "data/program_user.h"
#include "data/schema.h"
#include "data/write_scope.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <stdexcept>

using ds::DataSet;
using ds::FieldType;

namespace {

// The plain text of a value of field `f` (see PlainText).
QString plainText(const ds::Field &f, const QVariant &v)
{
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

} // namespace

QString PlainText(const DataSet &table, int row, int field)
{
    const ds::Field &f = table.fields()[field];
    return plainText(f, table.value(row, f.name));
}

QString WithExtension(const QString &file, const QString &marker, const QString &extension)
{
    if (QFileInfo(file).fileName().toLower().contains(marker))
        return file;
    return file + extension;
}

DataSet *RowsToExport(DataSet &table, std::unique_ptr<DataSet> &own)
{
    DataSet *rows = &table;
    if (table.connection() && !table.tableName().isEmpty()) {
        own = std::make_unique<DataSet>(table.name() + QStringLiteral("_export"));
        own->setConnection(table.connection());
        own->setTableName(table.tableName());
        own->setFields(table.fields().mid(0, table.storedFieldCount()));
        rows = own.get();
    }
    if (!rows->isActive())
        rows->open();
    if (rows->isEmpty()) {
        ShowMessageDialog(QStringLiteral("A tabela encontra-se Vazia!"), MsgKind::Warning, mbOK);
        return nullptr;
    }
    return rows;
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

void StartProgress(WorkProgress *progress, int maximum)
{
    if (!progress)
        return;
    progress->setMaximum(maximum);
    progress->setValue(0);
    progress->checkCancelled();
}

void StepProgress(WorkProgress *progress, int value)
{
    if (!progress)
        return;
    progress->setValue(value);
    progress->checkCancelled();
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

// The value a file's text gives a column that holds `current`; none when
// the column stays as it is: "(BLOB)", the value it already holds, or an
// empty text for a column already empty. An empty text empties the column:
// null, or the empty text where a text column may not be null. Throws
// std::invalid_argument for a text the column's type refuses.
std::optional<QVariant> fileValue(const ds::Field &f, const QVariant &current, const QString &value)
{
    const std::optional<QString> text = fileText(f, value);
    if (!text || *text == plainText(f, current))
        return std::nullopt;
    if (text->isEmpty()) {
        if (current.isNull() || !current.isValid() || current.toString().isEmpty())
            return std::nullopt;
        return f.notNull && (f.type == FieldType::String || f.type == FieldType::Memo) ? QVariant(QStringLiteral(""))
                                                                                       : QVariant();
    }
    return DataSet::convert(f, *text);
}

// Gives one column of the current row the value a file holds for it.
void assign(DataSet &table, int field, const QString &value)
{
    const ds::Field &f = table.fields()[field];
    if (const std::optional<QVariant> v = fileValue(f, table.value(f.name), value))
        table.setValue(f.name, *v);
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
                                       WorkProgress *progress, int *imported)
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

// How the rows of a table object may be stored by set statements: not when
// a master link fills its new rows or rules run on storing its rows, but
// for the members' rules, which the set import applies in its own way: an
// empty "enabled" or "divida" is 0, and every member stored is enrolled in
// the general activity.
enum class SetRules { None, Members };

std::optional<SetRules> setRulesOf(const DataSet &table)
{
    TDMDB *dm = DM();
    if (!dm || table.master() || !table.connection() || table.tableName().isEmpty() ||
        table.fieldIndex(QStringLiteral("id")) < 0)
        return std::nullopt;
    if (&table == dm->ztSocio)
        return SetRules::Members;
    if (table.beforeInsert || table.afterInsert || table.beforeEdit || table.afterEdit || table.beforePost ||
        table.afterPost || table.onFieldChange || table.onPostError)
        return std::nullopt;
    return SetRules::None;
}

// One line to store: the row it edits (`id`), or a new row (`id` the one
// the file gives, 0 for one the server gives); the values it gives, by
// stored field, unset where the column stays as it is.
struct PlannedRow {
    int line = 0;
    qint64 id = 0;
    bool isNew = false;
    QHash<int, QVariant> values;
};

// Reads the lines as the row-by-row import does, without writing: the lines
// to store up to the one that stops the import (why, then). False when the
// lines cannot be stored by set statements (a row named twice).
bool planLines(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines, WorkProgress *progress,
               int *imported, QList<PlannedRow> *planned, std::optional<Stop> *stop)
{
    const int idField = table.fieldIndex(QStringLiteral("id"));
    RowsById rowsById(table);
    std::optional<QSet<qint64>> storedIds;
    QSet<qint64> named;
    for (int i = 0; i < lines.size(); ++i) {
        const ImportLine &line = lines[i];
        const std::optional<qint64> id = lineId(line);
        if (!id) {
            *stop = Stop{
                line.number,
                QStringLiteral("o primeiro valor (\"%1\") não é um número inteiro.").arg(line.values.value(0))};
            return true;
        }
        PlannedRow row{line.number, qMax<qint64>(*id, 0), *id <= 0, {}};
        const int at = row.isNew ? -1 : rowsById.find(*id);
        if (!row.isNew && at < 0) {
            if (!storedIds) {
                storedIds.emplace();
                QSqlQuery q = table.connection()->exec(QStringLiteral("SELECT `id` FROM `%1`").arg(table.tableName()));
                while (q.next())
                    storedIds->insert(q.value(0).toLongLong());
            }
            if (storedIds->contains(*id)) {
                *stop = Stop{line.number, QStringLiteral("o registo com o id %1 existe, mas não está entre as linhas "
                                                         "desta tabela (pertence a outro registo principal ou a "
                                                         "pesquisa não o mostra).")
                                              .arg(*id)};
                return true;
            }
            row.isNew = true;
        }
        if (at >= 0 && holdsLine(table, at, columns, line)) {
            ++*imported;
            StepProgress(progress, i + 1);
            continue;
        }
        if (row.id > 0 && named.contains(row.id))
            return false;
        if (row.id > 0)
            named.insert(row.id);
        try {
            const int count = qMin(columns.size(), int(line.values.size()));
            for (int c = 0; c < count; ++c) {
                const int field = columns[c];
                if (field < 0 || field == idField)
                    continue;
                const ds::Field &f = table.fields()[field];
                const QVariant current = row.values.contains(field) ? row.values.value(field)
                                         : at >= 0                  ? table.value(at, f.name)
                                                                    : QVariant();
                if (const std::optional<QVariant> v = fileValue(f, current, line.values[c]))
                    row.values.insert(field, *v);
            }
        } catch (const std::invalid_argument &e) {
            *stop = Stop{line.number, QString::fromUtf8(e.what())};
            return true;
        }
        *planned << row;
        ++*imported;
        StepProgress(progress, i + 1);
    }
    return true;
}

// The temporary table the planned rows are loaded into is dropped however
// the import ends.
class ImportRowsTable {
public:
    explicit ImportRowsTable(ds::Connection &db) : db_(db) { drop(); }
    ~ImportRowsTable()
    {
        try {
            drop();
        } catch (const std::exception &) {
            // Gone with the connection.
        }
    }
    void drop() { db_.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS import_rows")); }

private:
    ds::Connection &db_;
};

QString columnType(const ds::Field &f)
{
    switch (f.type) {
    case FieldType::Integer:
        return QStringLiteral("BIGINT");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return QStringLiteral("LONGTEXT");
}

// Stores the planned rows with a few statements: loaded into a temporary
// table, then one UPDATE joined to it for the rows that exist and one
// INSERT … SELECT for the new ones, in the file's order (a new row without
// id gets the server's next one, as when stored one by one).
void storePlanned(DataSet &table, SetRules rules, const QList<PlannedRow> &planned)
{
    if (planned.isEmpty())
        return;
    ds::Connection &db = *table.connection();
    const QString name = QLatin1Char('`') + table.tableName() + QLatin1Char('`');
    const int idField = table.fieldIndex(QStringLiteral("id"));
    QList<int> stored;
    for (int f = 0; f < table.storedFieldCount(); ++f)
        if (f != idField)
            stored << f;
    QList<int> given;
    for (const PlannedRow &row : planned)
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
            if (!given.contains(it.key()))
                given << it.key();
    std::sort(given.begin(), given.end());

    ImportRowsTable scratch(db);
    QStringList defs{QStringLiteral("line INT NOT NULL PRIMARY KEY"), QStringLiteral("id BIGINT NULL"),
                     QStringLiteral("is_new TINYINT NOT NULL")};
    for (int f : given)
        defs << QStringLiteral("v%1 %2 NULL, a%1 TINYINT NOT NULL").arg(f).arg(columnType(table.fields()[f]));
    db.exec(QStringLiteral("CREATE TEMPORARY TABLE import_rows (%1)").arg(defs.join(QStringLiteral(", "))));

    const int perRow = 3 + 2 * int(given.size());
    const QString marks = QLatin1Char('(') + QStringList(perRow, QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    const int chunk = qMax(1, 30000 / perRow);
    for (int from = 0; from < planned.size(); from += chunk) {
        const int to = qMin(int(planned.size()), from + chunk);
        QVariantList binds;
        for (int r = from; r < to; ++r) {
            const PlannedRow &row = planned[r];
            binds << row.line << (row.id > 0 ? QVariant(row.id) : QVariant(QMetaType(QMetaType::LongLong)))
                  << int(row.isNew);
            for (int f : given) {
                const bool set = row.values.contains(f);
                binds << (set ? row.values.value(f) : QVariant()) << int(set);
            }
        }
        db.exec(QStringLiteral("INSERT INTO import_rows VALUES ") +
                    QStringList(to - from, marks).join(QLatin1Char(',')),
                binds);
    }

    // The value a row stores in field f: the file's, else (updates) its own
    // or (new rows) null; the members' empty counters are 0.
    auto valueOf = [&](int f, bool update) {
        const QString column = QLatin1Char('`') + table.fields()[f].name + QLatin1Char('`');
        const QString own = update ? QStringLiteral("t.") + column : QStringLiteral("NULL");
        QString v = given.contains(f) ? QStringLiteral("IF(r.a%1, r.v%1, %2)").arg(f).arg(own) : own;
        if (rules == SetRules::Members &&
            (table.fields()[f].name == QLatin1String("enabled") || table.fields()[f].name == QLatin1String("divida")))
            v = QStringLiteral("COALESCE(%1, 0)").arg(v);
        return v;
    };
    QStringList sets;
    for (int f : stored)
        if (given.contains(f) || rules == SetRules::Members) {
            const QString v = valueOf(f, true);
            if (v != QStringLiteral("t.`%1`").arg(table.fields()[f].name))
                sets << QStringLiteral("t.`%1` = %2").arg(table.fields()[f].name, v);
        }
    if (rules == SetRules::Members) {
        // The members' personal fields the file changes are logged from the
        // rows still stored, one statement per field the file gives.
        QList<ImportedMemberField> logged;
        for (int f : given)
            logged << ImportedMemberField{table.fields()[f].name, QStringLiteral("r.v%1").arg(f),
                                          QStringLiteral("r.a%1 = 1").arg(f)};
        RecordImportedMemberChanges(db, QStringLiteral("import_rows r"), QStringLiteral("r.id = s.id AND r.is_new = 0"),
                                    logged, ProgramUser());
    }
    if (!sets.isEmpty())
        db.exec(QStringLiteral("UPDATE %1 t JOIN import_rows r ON r.id = t.id AND r.is_new = 0 SET ").arg(name) +
                sets.join(QStringLiteral(", ")));

    QList<qint64> members;
    for (const PlannedRow &row : planned)
        if (row.id > 0)
            members << row.id;
    QSqlQuery top = db.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(name));
    const qint64 highest = top.next() ? top.value(0).toLongLong() : 0;
    QStringList cols{QStringLiteral("`id`")}, values{QStringLiteral("r.id")};
    for (int f : stored) {
        cols << QLatin1Char('`') + table.fields()[f].name + QLatin1Char('`');
        values << valueOf(f, false);
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM import_rows r WHERE r.is_new = 1 ORDER BY r.line")
                .arg(name, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));

    if (rules == SetRules::Members) {
        QList<qint64> created;
        for (const PlannedRow &row : planned)
            if (row.isNew && row.id > 0 && row.id <= highest)
                created << row.id;
        // The new rows the server numbered come after the highest id before.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM %1 WHERE id > ?").arg(name), {highest});
        while (q.next()) {
            members << q.value(0).toLongLong();
            created << q.value(0).toLongLong();
        }
        RecordMembersCreated(db, created, ProgramUser());
        DM()->EnrolInGeneralActivity(members);
    }
}

// Imports the lines by set statements when the table object allows it.
// False when it does not, or when the server refused a statement: then
// nothing of it stays, and the row-by-row import tells which line.
bool importSetBased(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines, WorkProgress *progress,
                    int *imported, std::optional<Stop> *stop)
{
    const std::optional<SetRules> rules = setRulesOf(table);
    if (!rules)
        return false;
    QList<PlannedRow> planned;
    *imported = 0;
    if (!planLines(table, columns, lines, progress, imported, &planned, stop))
        return false;
    try {
        WriteScope attempt(*DM(), {&table});
        storePlanned(table, *rules, planned);
        attempt.commit();
    } catch (const ds::DbError &e) {
        if (e.connectionLost())
            throw;
        *stop = std::nullopt;
        return false;
    }
    if (!planned.isEmpty())
        table.refresh();
    return true;
}

} // namespace

bool ImportLines(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines, WorkProgress *progress)
{
    StartProgress(progress, int(lines.size()));
    int imported = 0;
    std::optional<Stop> stop;
    auto work = [&]() {
        if (importSetBased(table, columns, lines, progress, &imported, &stop))
            return;
        imported = 0;
        StartProgress(progress, int(lines.size()));
        stop = importUntilRefused(table, columns, lines, progress, &imported);
    };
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

namespace {

// The range a whole-number column takes, by its SQL type (none for BIGINT).
std::optional<std::pair<qint64, qint64>> integerRange(const QString &sqlType)
{
    const QString type = sqlType.trimmed().toUpper();
    if (type.startsWith(QLatin1String("BIGINT")))
        return std::nullopt;
    if (type.startsWith(QLatin1String("SMALLINT")))
        return std::pair<qint64, qint64>(-32768, 32767);
    if (type.startsWith(QLatin1String("TINYINT")))
        return std::pair<qint64, qint64>(-128, 127);
    if (type.startsWith(QLatin1String("INT")))
        return std::pair<qint64, qint64>(-2147483648LL, 2147483647LL);
    return std::nullopt;
}

const ColumnDef *columnDef(const TableDef *def, const QString &name)
{
    if (def)
        for (const ColumnDef &c : def->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

// Why column `f` cannot hold `v` (a value read from the file), or empty:
// texts longer than the column, numbers out of its range, dates the server
// does not keep.
QString valueProblem(const TableDef *def, const ds::Field &f, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    const ColumnDef *column = columnDef(def, f.name);
    switch (f.type) {
    case FieldType::String:
        if (f.size > 0 && v.toString().size() > f.size)
            return QStringLiteral("o valor da coluna \"%1\" tem %2 caracteres e a coluna aceita até %3.")
                .arg(f.name)
                .arg(v.toString().size())
                .arg(f.size);
        break;
    case FieldType::Memo:
        // A TEXT column holds up to 65535 bytes.
        if (const qsizetype bytes = v.toString().toUtf8().size();
            column && column->sqlType.trimmed().toUpper() == QLatin1String("TEXT") && bytes > 65535)
            return QStringLiteral("o valor da coluna \"%1\" é longo de mais (%2 bytes; a coluna aceita até 65535).")
                .arg(f.name)
                .arg(bytes);
        break;
    case FieldType::Integer:
        if (column)
            if (const auto range = integerRange(column->sqlType);
                range && (v.toLongLong() < range->first || v.toLongLong() > range->second))
                return QStringLiteral("o valor %1 da coluna \"%2\" está fora dos limites (%3 a %4).")
                    .arg(v.toLongLong())
                    .arg(f.name)
                    .arg(range->first)
                    .arg(range->second);
        break;
    case FieldType::Date:
        if (v.toDate().year() < 1000 || v.toDate().year() > 9999)
            return QStringLiteral("a data %1 da coluna \"%2\" não é válida.")
                .arg(v.toDate().toString(QStringLiteral("dd/MM/yyyy")), f.name);
        break;
    case FieldType::Double:
        break;
    }
    return {};
}

// Whether a value read from the file is the one the column holds.
bool sameValue(const ds::Field &f, const QVariant &current, const QVariant &v)
{
    const bool emptyNow = !current.isValid() || current.isNull();
    const bool emptyThen = !v.isValid() || v.isNull();
    if (emptyNow || emptyThen)
        return emptyNow == emptyThen;
    try {
        return DataSet::convert(f, current) == v;
    } catch (const std::invalid_argument &) {
        return false;
    }
}

// Checks every line against the rows `table` holds: counts the added,
// changed and unchanged ones and the refusals in `outcome`, and answers
// the lines to store (those that add or change a row), in file order.
QList<ImportLine> checkLines(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines,
                             ImportOutcome &outcome, WorkProgress *progress)
{
    const TableDef *def = FindTable(table.tableName());
    const int idField = table.fieldIndex(QStringLiteral("id"));
    // Where every column must hold a value after the import: set statements
    // store what the line gives (rules that would fill a column run only
    // row by row).
    const std::optional<SetRules> rules = setRulesOf(table);
    const bool nothingFills = rules.has_value();
    const ds::Field *idColumn = idField >= 0 ? &table.fields()[idField] : nullptr;
    RowsById rowsById(table);
    std::optional<QSet<qint64>> storedIds;
    QHash<qint64, int> named; // id -> the accepted line naming it
    QList<ImportLine> toStore;
    for (int i = 0; i < lines.size(); ++i) {
        const ImportLine &line = lines[i];
        StepProgress(progress, i + 1);
        auto refuse = [&](const QString &why) { outcome.refused << RefusedLine{line.number, why}; };
        const std::optional<qint64> id = lineId(line);
        if (!id) {
            refuse(QStringLiteral("o primeiro valor (\"%1\") não é um número inteiro.").arg(line.values.value(0)));
            continue;
        }
        int at = -1;
        if (idColumn && *id > 0) {
            if (const QString problem = valueProblem(def, *idColumn, QVariant(*id)); !problem.isEmpty()) {
                refuse(problem);
                continue;
            }
            if (named.contains(*id)) {
                refuse(QStringLiteral("o registo com o id %1 já é dado pela linha %2 do ficheiro.")
                           .arg(*id)
                           .arg(named.value(*id)));
                continue;
            }
            at = rowsById.find(*id);
            if (at < 0 && table.connection() && !table.tableName().isEmpty()) {
                if (!storedIds) {
                    storedIds.emplace();
                    QSqlQuery q = table.connection()->exec(
                        QStringLiteral("SELECT `id` FROM `%1`").arg(table.tableName()));
                    while (q.next())
                        storedIds->insert(q.value(0).toLongLong());
                }
                if (storedIds->contains(*id)) {
                    refuse(QStringLiteral("o registo com o id %1 existe, mas não está entre as linhas desta tabela "
                                          "(pertence a outro registo principal ou a pesquisa não o mostra).")
                               .arg(*id));
                    continue;
                }
            }
        }
        QString problem;
        bool changes = false;
        QSet<int> given;
        const int count = qMin(columns.size(), int(line.values.size()));
        for (int c = 0; c < count && problem.isEmpty(); ++c) {
            const int field = columns[c];
            if (field < 0 || field == idField)
                continue;
            const ds::Field &f = table.fields()[field];
            const QVariant current = at >= 0 ? table.value(at, f.name) : QVariant();
            try {
                std::optional<QVariant> v = fileValue(f, current, line.values[c]);
                if (!v)
                    continue;
                // A member's empty counters are stored as 0.
                if (v->isNull() && rules == SetRules::Members &&
                    (f.name == QLatin1String("enabled") || f.name == QLatin1String("divida")))
                    v = DataSet::convert(f, QVariant(0));
                given.insert(field);
                problem = valueProblem(def, f, *v);
                if (problem.isEmpty() && nothingFills && f.notNull && v->isNull())
                    problem = QStringLiteral("a coluna \"%1\" não pode ficar vazia.").arg(f.name);
                changes = changes || !sameValue(f, current, *v);
            } catch (const std::invalid_argument &e) {
                problem = QString::fromUtf8(e.what());
            }
        }
        // A new row gets every column it does not give empty.
        if (problem.isEmpty() && at < 0 && nothingFills)
            for (int field = 0; field < table.storedFieldCount(); ++field) {
                const ds::Field &f = table.fields()[field];
                if (field != idField && f.notNull && !given.contains(field)) {
                    problem = QStringLiteral("a coluna \"%1\" não pode ficar vazia.").arg(f.name);
                    break;
                }
            }
        if (!problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        if (idColumn && *id > 0)
            named.insert(*id, line.number);
        if (at < 0)
            ++outcome.added;
        else if (changes)
            ++outcome.changed;
        else
            ++outcome.unchanged;
        if (at < 0 || changes)
            toStore << line;
    }
    return toStore;
}

} // namespace

ImportOutcome ImportCheckedLines(DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines,
                                 bool simulate, WorkProgress *progress)
{
    ImportOutcome outcome;
    StartProgress(progress, int(lines.size()));
    const QList<ImportLine> toStore = checkLines(table, columns, lines, outcome, progress);
    if (simulate || toStore.isEmpty())
        return outcome;
    TDMDB *dm = DM();
    if (!dm) {
        outcome.failure = QStringLiteral("A base de dados não está aberta; nada foi importado.");
        return outcome;
    }
    std::optional<Stop> stop;
    int imported = 0;
    try {
        // The lines either all go in or none does: a line refused on storing
        // leaves the scope uncommitted.
        WriteScope scope(*dm, {&table});
        StartProgress(progress, int(toStore.size()));
        if (!importSetBased(table, columns, toStore, progress, &imported, &stop)) {
            imported = 0;
            StartProgress(progress, int(toStore.size()));
            // Each due stored would add up its enrolment's and member's debts
            // and read every due again: with the whole table held, that is
            // done once, set-based, after the last row.
            const bool deferDebts = &table == dm->ztQuotasSocios && !dm->DebtRecalcSuspended;
            dm->DebtRecalcSuspended = dm->DebtRecalcSuspended || deferDebts;
            try {
                stop = importUntilRefused(table, columns, toStore, progress, &imported);
            } catch (...) {
                dm->DebtRecalcSuspended = dm->DebtRecalcSuspended && !deferDebts;
                throw;
            }
            dm->DebtRecalcSuspended = dm->DebtRecalcSuspended && !deferDebts;
            if (deferDebts && !stop) {
                progress = nullptr; // the recomputation shows a progress of its own in its place
                dm->RecalculateAllDebts();
                table.refresh();
            }
        }
        if (!stop) {
            scope.commit();
            outcome.stored = true;
        }
    } catch (const ds::AbortOperation &) {
        outcome.failure = QStringLiteral("As regras do registo recusaram uma linha; nada foi importado.");
    } catch (const ds::DbError &e) {
        outcome.failure = QStringLiteral("O servidor recusou a importação (%1); nada foi importado.").arg(e.message());
    } catch (const WorkCancelled &) {
        throw;
    } catch (const std::exception &e) {
        outcome.failure =
            QStringLiteral("A importação falhou (%1); nada foi importado.").arg(QString::fromUtf8(e.what()));
    }
    if (stop) {
        QString reason = stop->reason;
        if (!reason.endsWith(QLatin1Char('.')))
            reason += QLatin1Char('.');
        outcome.failure = QStringLiteral("A linha %1 do ficheiro foi recusada ao guardar: %2 Nada foi importado.")
                              .arg(stop->line)
                              .arg(reason);
    }
    return outcome;
}

QList<DataSet *> TransferTables(const TDMDB &dm)
{
    auto carriesRules = [](const DataSet *t) {
        return t->beforeInsert || t->afterInsert || t->beforeEdit || t->afterEdit || t->beforePost || t->afterPost ||
               t->onFieldChange || t->onPostError;
    };
    QList<DataSet *> out;
    for (DataSet *t : dm.items()) {
        if (t->caption().isEmpty() || t->tableName().isEmpty())
            continue;
        const auto same = std::find_if(out.begin(), out.end(),
                                       [t](const DataSet *o) { return o->tableName() == t->tableName(); });
        if (same == out.end())
            out << t;
        else if (!carriesRules(*same) && carriesRules(t))
            *same = t;
    }
    return out;
}

DataSet *TransferTable(const TDMDB &dm, const QString &tableName)
{
    for (DataSet *t : TransferTables(dm))
        if (t->tableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

QString UnknownTransferTableText(const TDMDB &dm, const QString &tableName)
{
    QStringList names;
    for (const DataSet *t : TransferTables(dm))
        names << t->tableName();
    return QStringLiteral("A tabela \"%1\" não existe ou não se pode exportar nem importar. Tabelas que se podem "
                          "exportar: %2.")
        .arg(tableName, names.join(QStringLiteral(", ")));
}

void ShowWholeTable(DataSet &table)
{
    if (table.master())
        table.setMaster(nullptr, {}, {});
    if (table.filtered())
        table.setFiltered(false);
    if (table.isActive())
        table.refresh();
    else
        table.open();
}
