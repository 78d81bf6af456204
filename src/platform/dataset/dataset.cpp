/*
 * Holds the rows of one table or query read through the Connection, a view of them (indices into
 * the held rows, filtered and sorted) and a cursor into that view. Changes go through an edit or
 * insert state that post() writes to the server, or queues while cached updates are on, and that
 * cancel() undoes. Each held row gets a serial that never repeats within the object; serials and
 * the id field find rows again after the view is rebuilt. A detail follows its master's
 * currentChanged and rowsReset signals and reads the rows that match the master's key. Lookup
 * fields read values from another DataSet through a per-key-field hash index that is built on
 * first use and must be cleared whenever rows join, leave or change key values.
 */
#include "platform/dataset/dataset.h"

#include "platform/dataset/connection.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"

#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace ds {

// Before-hooks call this to refuse an operation: runBefore turns the exception into a refusal, and
// runAfter ignores it.
void Abort() { throw AbortOperation{}; }

namespace {

// Wraps a table or column name in MariaDB backquotes for the SQL text built in this file.
QString quoteName(const QString &name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

// Runs a before-hook; false when it aborted the operation.
bool runBefore(const DataSet::Hook &hook, DataSet &ds)
{
    // With no hook set the operation goes ahead.
    if (!hook)
        return true;
    // Only AbortOperation is caught here; any other exception from the hook reaches the caller and
    // stops the operation with it.
    try {
        hook(ds);
    } catch (const AbortOperation &) {
        return false;
    }
    return true;
}

// An after-hook runs once the operation is done, so an Abort from it has nothing left to stop and
// is ignored.
void runAfter(const DataSet::Hook &hook, DataSet &ds)
{
    if (!hook)
        return;
    try {
        hook(ds);
    } catch (const AbortOperation &) {
    }
}

// Text form of a key, used as the hash key of the lookup index and in bookmarks, so numbers of
// different types match: int 5, qint64 5 and double 5.0 all give "5", while 5.5 gives "5.5". A
// null or invalid value gives an empty text.
QString keyText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A whole double is written as an integer, so 3.0 finds the row whose integer key is 3.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    default:
        return v.toString();
    }
}

// Three-way compare by field type. Null or invalid values sort before any value, and two of them
// are equal. Strings, memos and any other type compare as text, ignoring case.
int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

// Field type for a result column when fields are defined from a query result. Bool and the small
// integer types count as Integer, and QDateTime counts as Date; any other type becomes String.
FieldType typeOfMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::Date;
    default:
        return FieldType::String;
    }
}

} // namespace

DataSet::DataSet(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

// Unlinks both ways so that neither the master nor a detail keeps a pointer to this object once it
// is destroyed.
DataSet::~DataSet()
{
    if (master_)
        master_->details_.removeAll(this);
    for (DataSet *d : std::as_const(details_))
        d->master_ = nullptr;
}

// ---------------------------------------------------------------- fields

void DataSet::setFields(const QList<Field> &stored)
{
    // The field list decides the layout of every held row, so the table object is closed first.
    // Stored fields take indices 0 to storedCount_-1 and the lookup fields already defined are
    // kept after them; storedIndex and rowValue depend on that order.
    close();
    QList<Field> lookups;
    for (const Field &f : std::as_const(fields_))
        if (f.isLookup)
            lookups << f;
    fields_ = stored;
    storedCount_ = int(stored.size());
    fields_ += lookups;
    // Names are indexed in lower case, so every lookup by name ignores case; with a repeated name
    // the later field wins.
    fieldIndex_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        fieldIndex_.insert(fields_[i].name.toLower(), i);
}

void DataSet::addLookupField(const Field &lookup)
{
    // Closes the table object first, since the field list changes.
    close();
    Field f = lookup;
    f.isLookup = true;
    f.readOnly = true;
    const int existing = fieldIndex(f.name);
    // An index at or past storedCount_ is a lookup field of the same name, which the new
    // definition replaces in place; a stored field of that name is an error.
    if (existing >= storedCount_) {
        fields_[existing] = f;
        return;
    }
    if (existing >= 0)
        throw std::invalid_argument(QStringLiteral("O campo %1 já existe em %2.").arg(f.name, name()).toStdString());
    fields_ << f;
    fieldIndex_.insert(f.name.toLower(), int(fields_.size()) - 1);
}

int DataSet::fieldIndex(const QString &name) const { return fieldIndex_.value(name.toLower(), -1); }

int DataSet::storedIndex(const QString &name) const
{
    // Gives -1 both for an unknown name and for a lookup field, so callers that read row.values
    // get only stored columns.
    const int i = fieldIndex(name);
    return i < storedCount_ ? i : -1;
}

Field &DataSet::field(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw std::invalid_argument(QStringLiteral("O campo '%1' não existe em %2.").arg(name, this->name()).toStdString());
    return fields_[i];
}

// Shares the non-const version's lookup and its exception for an unknown name.
const Field &DataSet::field(const QString &name) const { return const_cast<DataSet *>(this)->field(name); }

// ---------------------------------------------------------------- open/close

void DataSet::requireActive(const char *what) const
{
    // Only Inactive refuses; Browse, Edit and Insert all pass.
    if (state_ == State::Inactive)
        throw std::runtime_error(
            QStringLiteral("Não é possível %1: a tabela %2 está fechada.").arg(QString::fromUtf8(what), name()).toStdString());
}

void DataSet::open()
{
    // Opening an open table object does nothing: no re-read and no signals.
    if (isActive())
        return;
    rows_.clear();
    // An in-memory table object opens with no rows, since the rows were cleared just above.
    if (!isInMemory()) {
        // When fetchRows defines the fields from the result it calls setFields, whose close() does
        // nothing here because the state is still Inactive.
        readRows();
        // A detail of no master row reads nothing, yet opening must still
        // fail when its table cannot be read.
        if (master_ && rows_.isEmpty() && connection_) {
            QVariantList binds;
            // The text before " WHERE " keeps the select list and the table: "SELECT `a`, `b` FROM
            // `t` WHERE `m` = ?" becomes "SELECT `a`, `b` FROM `t` LIMIT 0", which reads no row
            // yet has the server check the table and its columns.
            connection_->exec(selectSql(binds).section(QStringLiteral(" WHERE "), 0, 0) + QStringLiteral(" LIMIT 0"));
        }
    }
    // The state is set before the view is built and the signals go out, so listeners see an active
    // table object.
    state_ = State::Browse;
    // Recording the key here lets masterMoved skip the master's first notice when the key has not
    // changed.
    lastMasterKey_ = masterKey();
    rebuildView(QVariant());
    cur_ = view_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.isEmpty();
    emitState();
    emitReset();
    emitCurrent();
    runAfter(afterOpen, *this);
}

void DataSet::close()
{
    if (!isActive())
        return;
    state_ = State::Inactive;
    rows_.clear();
    view_.clear();
    pending_.clear();
    lookupIndex_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    insertSerial_ = -1;
    changedFields_.clear();
    emitState();
    emitReset();
    emitCurrent();
}

// One entry per master field, in order. Each entry is an invalid QVariant while the master is
// closed or has no rows; fetchRows and refreshRows read that as "no master row".
QVariantList DataSet::masterKey() const
{
    QVariantList key;
    if (!master_)
        return key;
    for (const QString &f : masterFields_)
        key << (master_->isActive() && !master_->isEmpty() ? master_->value(f) : QVariant());
    return key;
}

QString DataSet::selectSql(QVariantList &binds) const
{
    // A query object runs its own SQL with its own parameters, appended to the caller's binds.
    if (isQuery()) {
        binds << sqlParams_;
        return sql_;
    }
    QStringList cols;
    for (int i = 0; i < storedCount_; ++i)
        cols << quoteName(fields_[i].name);
    // Lists the stored fields by name, or uses * while no field is defined yet, so the first read
    // can define them.
    QString sql = QStringLiteral("SELECT ") + (cols.isEmpty() ? QStringLiteral("*") : cols.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + quoteName(table_);
    if (master_) {
        QStringList where;
        const QVariantList key = masterKey();
        // One equality per detail field, bound to the master key value at the same position;
        // key.value(i) gives an invalid value if the master has fewer fields.
        for (int i = 0; i < detailFields_.size(); ++i) {
            where << quoteName(detailFields_[i]) + QStringLiteral(" = ?");
            binds << key.value(i);
        }
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    return sql;
}

void DataSet::readRows()
{
    // The rows held are replaced only once the new ones are all read: after
    // a failed read (a lost server) the view still points into live rows.
    QVector<StoredRow> fresh = fetchRows();
    rows_ = std::move(fresh);
    // Row indices changed, so every lookup index built on them is dropped. The view is not rebuilt
    // here; each caller does that.
    lookupIndex_.clear();
}

// Empties the rows and the view but leaves the state as it is, so the table object stays open
// showing nothing.
void DataSet::dropRows()
{
    rows_.clear();
    view_.clear();
    lookupIndex_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    emitReset();
    emitCurrent();
}

// Reads every row this table object should hold: for a detail only the rows of the current master
// key, otherwise the whole table or query result.
QVector<DataSet::StoredRow> DataSet::fetchRows()
{
    if (master_) {
        // A detail of no master row (closed, empty or not yet stored) has no rows.
        for (const QVariant &v : masterKey())
            if (v.isNull() || !v.isValid())
                return {};
    }
    if (!connection_)
        throw std::runtime_error(QStringLiteral("A tabela %1 não tem ligação à base de dados.").arg(name()).toStdString());
    QVariantList binds;
    const QString sql = selectSql(binds);
    QSqlQuery q = connection_->exec(sql, binds);
    const QSqlRecord rec = q.record();
    // Fields are defined from the result columns, by name and column type, when none are defined
    // yet, or for a query object with no stored fields.
    if (fields_.isEmpty() || (isQuery() && storedCount_ == 0)) {
        QList<Field> defined;
        for (int i = 0; i < rec.count(); ++i) {
            Field f;
            f.name = rec.fieldName(i);
            f.type = typeOfMeta(rec.field(i).metaType().id());
            defined << f;
        }
        setFields(defined);
    }
    return readResult(q);
}

// Each row read gets a fresh serial from nextSerial_. Values go through convert, so they take the
// field's type: an integer column always holds qint64, which setValue's type test relies on.
QVector<DataSet::StoredRow> DataSet::readResult(QSqlQuery &q)
{
    // Map result columns to fields by name (query objects may select fewer).
    const QSqlRecord rec = q.record();
    // Columns are matched by name; a field the result lacks keeps the -1 and its value stays
    // invalid.
    QVector<int> columnOf(storedCount_, -1);
    for (int i = 0; i < storedCount_; ++i)
        columnOf[i] = rec.indexOf(fields_[i].name);
    QVector<StoredRow> out;
    while (q.next()) {
        StoredRow row;
        row.serial = nextSerial_++;
        row.values.resize(storedCount_);
        for (int i = 0; i < storedCount_; ++i)
            if (columnOf[i] >= 0)
                row.values[i] = convert(fields_[i], q.value(columnOf[i]));
        out.push_back(std::move(row));
    }
    return out;
}

void DataSet::refresh()
{
    // Any edit is stored first, or dropped if the rules refuse it, before the rows are replaced.
    requireActive("reler");
    storeOrDropEdit();
    const QVariant keep = bookmark();
    const int oldCur = cur_;
    if (!isInMemory())
        readRows();
    lastMasterKey_ = masterKey();
    rebuildView(QVariant());
    // The cursor goes back to the same row by bookmark; if that row is gone, to the old position
    // clamped to the new view: old position 7 with 5 rows left gives 4.
    if (!gotoBookmarkQuiet(keep))
        cur_ = view_.isEmpty() ? -1 : std::clamp(oldCur, 0, int(view_.size()) - 1);
    // BOF is set only when the cursor is on the first row.
    bof_ = cur_ <= 0;
    eof_ = view_.isEmpty();
    emitReset();
    emitCurrent();
}

void DataSet::refreshRows(const QString &keyField, const QVariantList &keys)
{
    // Re-reads only the rows whose keyField value is among keys. An in-memory table object or an
    // empty key list returns with nothing done.
    requireActive("reler");
    if (isInMemory() || keys.isEmpty())
        return;
    const int ki = storedIndex(keyField);
    const int id = idIndex();
    // The id field must be stored as well, since fresh rows are matched to the held ones by id.
    if (ki < 0 || id < 0)
        throw std::invalid_argument(
            QStringLiteral("O campo '%1' não existe em %2.").arg(keyField, name()).toStdString());
    storeOrDropEdit();
    // A detail with no master row holds no rows, so there is nothing to re-read.
    if (master_)
        for (const QVariant &v : masterKey())
            if (v.isNull() || !v.isValid())
                return; // a detail of no master row has no rows to re-read

    // The rows of this table object whose key is one of `keys`, read again
    // (in slices, so the statement stays small).
    QSet<QString> wanted;
    // The key texts asked for decide below which held rows the re-read covered.
    for (const QVariant &k : keys)
        wanted.insert(keyText(k));
    QVector<StoredRow> fresh;
    const QString column = quoteName(fields_[ki].name);
    // Slices of 500 keys: 1200 keys make three statements, of 500, 500 and 200 placeholders.
    for (qsizetype from = 0; from < keys.size(); from += 500) {
        const QVariantList slice = keys.mid(from, 500);
        QVariantList binds;
        QString sql = selectSql(binds);
        const QString in = column + QStringLiteral(" IN (") +
                           QStringList(slice.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                           QLatin1Char(')');
        // A query object's SQL is wrapped as a derived table, so the IN applies to its result
        // whatever its own text holds; a detail's select already ends in a WHERE, so the IN joins
        // it with AND.
        if (isQuery())
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") AS refreshed WHERE ") + in;
        else
            sql += (master_ ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + in;
        binds << slice;
        QSqlQuery q = connection_->exec(sql, binds);
        fresh << readResult(q);
    }

    // Rows read again take the place of the ones held (found through the id
    // index the lookups keep, valid while no row joins or leaves); rows no
    // longer there leave; new ones join at the end.
    const QString idName = fields_[id].name;
    const int held = int(rows_.size());
    QSet<int> changed, kept;
    QSet<QString> changedFields;
    bool added = false;
    for (StoredRow &row : fresh) {
        // Only rows held before this re-read can be replaced; any other fresh row is added at the
        // end.
        const int at = lookupRowIndex(idName, row.values[id]);
        if (at < 0 || at >= held) {
            rows_.push_back(std::move(row));
            added = true;
            continue;
        }
        kept.insert(at);
        // Compares field by field to collect the names of the changed fields, so only the lookup
        // indexes keyed on them are dropped below.
        if (rows_[at].values != row.values) {
            for (int f = 0; f < storedCount_; ++f)
                if (rows_[at].values[f] != row.values[f])
                    changedFields.insert(fields_[f].name);
            rows_[at].values = std::move(row.values);
            changed.insert(at);
        }
    }
    // A held row leaves when its key was asked for, the re-read did not return it, and it is not
    // the row being inserted.
    auto gone = [&](int i) {
        return i < held && !kept.contains(i) && rows_[i].serial != insertSerial_ &&
               wanted.contains(keyText(rows_[i].values[ki]));
    };
    bool removed = false;
    // The scan is needed only when fewer rows came back than keys were asked, or when the key is
    // not the id and several rows may share one key. Keys {3, 4} with only row 3 returned: 1 < 2,
    // and the row with key 4 is found gone.
    if (kept.size() < wanted.size() || ki != id)
        for (int i = 0; i < held && !removed; ++i)
            removed = gone(i);
    if (removed) {
        QVector<StoredRow> remaining;
        // Rows added above lie past held, so gone() keeps them.
        for (int i = 0; i < rows_.size(); ++i)
            if (!gone(i))
                remaining.push_back(std::move(rows_[i]));
        rows_ = std::move(remaining);
    }
    if (changed.isEmpty() && !added && !removed)
        return;
    // Rows joining or leaving shift every row index, so all lookup indexes go; otherwise only
    // those keyed on a changed field.
    if (added || removed)
        lookupIndex_.clear();
    else
        for (const QString &f : std::as_const(changedFields))
            lookupIndex_.remove(f);

    // Rows that only changed values keep their places: the grids repaint
    // them and the details stay as they are. Anything else is a new view.
    // Without a filter or sort the view cannot change when no row joined
    // or left.
    bool sameView = !added && !removed;
    // With a filter or a sort, changed values can hide or move rows, so the view is rebuilt and
    // compared with the old one.
    if (!sameView || (filtered_ && filterExpr_) || sortOrder_ != Order::None) {
        const QVector<int> oldView = view_;
        const QVariant keep = bookmark();
        rebuildView(QVariant());
        gotoBookmarkQuiet(keep);
        bof_ = cur_ <= 0;
        sameView = sameView && view_ == oldView;
    }
    // rowChanged has no deferred form, so while controls are disabled a full reset is queued
    // instead.
    if (!sameView || controlsDisabled()) {
        emitReset();
        emitCurrent();
        return;
    }
    // Only rows that changed value repaint, and the current one also signals currentChanged so its
    // bound editors read it again.
    for (int v = 0; v < view_.size(); ++v)
        if (changed.contains(view_[v])) {
            emit rowChanged(v);
            if (v == cur_)
                emitCurrent();
        }
}

// ---------------------------------------------------------------- view

bool DataSet::rowPasses(const Row &row) const
{
    // Rows pass when filtering is off or no expression is set. Field names in the expression
    // resolve through fieldIndex, lookup fields included; an unknown name throws during the
    // rebuild.
    if (!filtered_ || !filterExpr_)
        return true;
    return filterExpr_->matches([&](const QString &name) -> QVariant {
        const int i = fieldIndex(name);
        if (i < 0)
            throw std::invalid_argument(
                QStringLiteral("Filtro de %1: o campo '%2' não existe.").arg(this->name(), name).toStdString());
        return rowValue(row, i);
    });
}

// Rebuilds the view from the held rows in storage order. The row being inserted always stays, even
// when it fails the filter.
void DataSet::rebuildView(const QVariant &keepId, int keepSerial)
{
    view_.clear();
    view_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].serial == insertSerial_ || rowPasses(rows_[i].values))
            view_.push_back(i);
    // The sort is stable over storage order, so rows with equal sort values keep their storage
    // order. An unknown sort field leaves storage order.
    if (sortOrder_ != Order::None && !sortField_.isEmpty()) {
        const int fi = fieldIndex(sortField_);
        if (fi >= 0) {
            const FieldType type = fields_[fi].type;
            const bool desc = sortOrder_ == Order::Descending;
            std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
                const int c = compareValues(rowValue(rows_[a].values, fi), rowValue(rows_[b].values, fi), type);
                return desc ? c > 0 : c < 0;
            });
        }
    }
    // The old position is clamped first; a cursor at -1 with rows in the view becomes 0.
    cur_ = view_.isEmpty() ? -1 : std::clamp(cur_, 0, int(view_.size()) - 1);
    // A serial to keep wins over an id bookmark.
    if (keepSerial >= 0) {
        for (int i = 0; i < view_.size(); ++i)
            if (rows_[view_[i]].serial == keepSerial) {
                cur_ = i;
                break;
            }
    } else if (keepId.isValid()) {
        gotoBookmarkQuiet(keepId);
    }
    eof_ = view_.isEmpty();
    bof_ = cur_ <= 0;
}

// After a post only the stored row moves to its place, rather than the whole view being rebuilt.
// The rest of the view is already in the order a rebuild gives, so a binary search finds the
// place: sorted by name over [Ana, Bia, Rui], a row renamed Carla goes between Bia and Rui and the
// cursor follows it.
void DataSet::placeStoredRow(int serial)
{
    // The row is most often the one at the cursor, so that place is tried before the scan.
    int at = cur_ >= 0 && cur_ < view_.size() && rows_[view_[cur_]].serial == serial ? cur_ : -1;
    for (int i = 0; at < 0 && i < view_.size(); ++i)
        if (rows_[view_[i]].serial == serial)
            at = i;
    // A row not in the view at all gets a full rebuild that puts the cursor on it by serial.
    if (at < 0) {
        rebuildView(QVariant(), serial);
        return;
    }
    const int row = view_[at];
    view_.remove(at);
    // An edit that makes the row fail the filter takes it out of the view: at place 2 of 5, four
    // rows remain and place 2 now shows the row that followed.
    if (!rowPasses(rows_[row].values)) {
        // As a full rebuild leaves it: the cursor keeps its place.
        cur_ = view_.isEmpty() ? -1 : std::clamp(at, 0, int(view_.size()) - 1);
    } else {
        // The order a full rebuild gives: the sort value, then the place in
        // storage (the stable sort of rows kept in storage order).
        const int fi = sortOrder_ != Order::None && !sortField_.isEmpty() ? fieldIndex(sortField_) : -1;
        const bool desc = sortOrder_ == Order::Descending;
        auto before = [&](int a, int b) {
            if (fi >= 0) {
                const int c = compareValues(rowValue(rows_[a].values, fi), rowValue(rows_[b].values, fi),
                                            fields_[fi].type);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            // Equal sort values fall back to the storage index, as the stable sort leaves them.
            return a < b;
        };
        const auto place = std::lower_bound(view_.begin(), view_.end(), row, before);
        cur_ = int(place - view_.begin());
        view_.insert(cur_, row);
    }
    eof_ = view_.isEmpty();
    bof_ = cur_ <= 0;
}

const DataSet::Row *DataSet::viewRow(int row) const
{
    // A view that no longer matches the rows reads nothing rather than
    // memory that is gone.
    if (row < 0 || row >= view_.size() || view_[row] < 0 || view_[row] >= rows_.size())
        return nullptr;
    // The returned pointer is valid only until rows_ changes.
    return &rows_[view_[row]].values;
}

const DataSet::Row *DataSet::currentRow() const { return viewRow(cur_); }

// ---------------------------------------------------------------- cursor

void DataSet::storeOrDropEdit()
{
    // Does nothing outside Edit or Insert. A DbError from post is not caught here and reaches the
    // caller.
    if (!isEditing())
        return;
    // A row the rules refused is not carried over a re-read: it goes back
    // to what is stored, so no edit outlives the rows it was made on.
    if (!post() && isEditing())
        cancel();
}

void DataSet::checkBrowseMode()
{
    // A refused post leaves the edit on and the move goes ahead; a DbError stops the move.
    if (isEditing())
        post();
}

void DataSet::setCursor(int row, bool force)
{
    // The row is clamped into the view, or set to -1 for an empty view.
    if (view_.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(view_.size()) - 1);
    // No signal and no afterScroll run when the cursor stays where it was, unless force is set.
    if (row == cur_ && !force)
        return;
    cur_ = row;
    emitCurrent();
    runAfter(afterScroll, *this);
}

void DataSet::first()
{
    // Moving first stores any edit, so a refused or failed post decides before the cursor moves.
    requireActive("mover");
    checkBrowseMode();
    setCursor(0);
    // BOF and EOF are set after setCursor, so afterScroll hooks run before the flags change.
    bof_ = true;
    eof_ = view_.isEmpty();
}

void DataSet::last()
{
    requireActive("mover");
    checkBrowseMode();
    setCursor(int(view_.size()) - 1);
    // The cursor sits on the last row with EOF set; BOF is set as well only for an empty view.
    eof_ = true;
    bof_ = view_.isEmpty();
}

void DataSet::next()
{
    requireActive("mover");
    checkBrowseMode();
    // At the last row the cursor stays and only EOF is set, with no signal: a loop that calls
    // next() until EOF visits the last row once and then stops.
    if (cur_ + 1 < view_.size()) {
        setCursor(cur_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void DataSet::prior()
{
    requireActive("mover");
    checkBrowseMode();
    // At the first row the cursor stays and only BOF is set.
    if (cur_ > 0) {
        setCursor(cur_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void DataSet::moveTo(int row)
{
    requireActive("mover");
    checkBrowseMode();
    setCursor(row);
    // Both flags are cleared unless the view is empty.
    bof_ = eof_ = view_.isEmpty();
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    // Searches the view from the top and moves to the first match. The value is converted to the
    // field's type first, so "12" finds integer 12, and convert throws for a value the type cannot
    // take.
    requireActive("procurar");
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw std::invalid_argument(QStringLiteral("O campo '%1' não existe em %2.").arg(fieldName, name()).toStdString());
    const QVariant wanted = convert(fields_[fi], value);
    for (int i = 0; i < view_.size(); ++i) {
        const QVariant v = rowValue(rows_[view_[i]].values, fi);
        bool equal;
        // Text is compared with the case rule asked for; other types through compareValues. A null
        // never matches, on either side.
        if (fields_[fi].type == FieldType::String || fields_[fi].type == FieldType::Memo)
            equal = !v.isNull() && !wanted.isNull() &&
                    QString::compare(v.toString(), wanted.toString(),
                                     caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        else
            equal = !v.isNull() && !wanted.isNull() && compareValues(v, wanted, fields_[fi].type) == 0;
        if (equal) {
            // The edit is stored only when a match is found.
            checkBrowseMode();
            setCursor(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QString &keyField, const QVariant &key, const QString &resultField) const
{
    // Reads a value without moving the cursor; unknown fields or an inactive table object give an
    // invalid value.
    const int ki = fieldIndex(keyField);
    const int ri = fieldIndex(resultField);
    if (ki < 0 || ri < 0 || !isActive())
        return QVariant();
    const QVariant wanted = convert(fields_[ki], key);
    // Searches the view in order, so filtered-out rows are not found. compareValues ignores case
    // for text, and the null test means a null key never matches.
    for (int i : view_)
        if (compareValues(rowValue(rows_[i].values, ki), wanted, fields_[ki].type) == 0 &&
            !rowValue(rows_[i].values, ki).isNull())
            return rowValue(rows_[i].values, ri);
    return QVariant();
}

bool DataSet::holdsRow(const QStringList &fields, const QVariantList &values) const
{
    // Any unknown field name gives false.
    QList<int> indices;
    for (const QString &f : fields) {
        const int fi = fieldIndex(f);
        if (fi < 0)
            return false;
        indices << fi;
    }
    // Searches every held row, the filtered-out ones included. Values are paired with fields by
    // position; a missing value converts to null and matches nothing.
    for (const StoredRow &row : rows_) {
        bool all = true;
        for (int i = 0; i < indices.size() && all; ++i) {
            const QVariant v = rowValue(row.values, indices[i]);
            all = !v.isNull() && compareValues(v, convert(fields_[indices[i]], values.value(i)),
                                               fields_[indices[i]].type) == 0;
        }
        if (all)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- values

int DataSet::lookupRowIndex(const QString &sourceKey, const QVariant &key) const
{
    // Only stored key fields can be indexed; any other gives -1.
    const int ki = storedIndex(sourceKey);
    if (ki < 0)
        return -1;
    auto it = lookupIndex_.find(sourceKey);
    // The index for a key field is built on first use. It is built from the last row to the first,
    // so with repeated keys the first row wins: keys [7, 9, 7] map "7" to row 0.
    if (it == lookupIndex_.end()) {
        QHash<QString, int> index;
        index.reserve(rows_.size());
        for (int i = int(rows_.size()) - 1; i >= 0; --i)
            index.insert(keyText(rows_[i].values[ki]), i);
        it = lookupIndex_.insert(sourceKey, index);
    }
    return it->value(keyText(key), -1);
}

QVariant DataSet::rowValue(const Row &row, int fi) const
{
    // A row shorter than the field list reads as invalid.
    if (fi < storedCount_)
        return fi < row.size() ? row[fi] : QVariant();
    // A lookup field takes the key from this row's keyField, finds that key's row among the
    // source's held rows (not just its view) and returns the result field.
    const LookupDef &l = fields_[fi].lookup;
    const int ki = storedIndex(l.keyField);
    // A closed source, or a key field that is not stored here, gives an invalid value.
    if (!l.source || ki < 0 || !l.source->isActive())
        return QVariant();
    const QVariant key = row.value(ki);
    if (key.isNull() || !key.isValid())
        return QVariant();
    const int si = l.source->lookupRowIndex(l.sourceKey, key);
    const int ri = l.source->storedIndex(l.resultField);
    if (si < 0 || ri < 0)
        return QVariant();
    return l.source->rows_[si].values[ri];
}

QVariant DataSet::value(const QString &fieldName) const
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw std::invalid_argument(QStringLiteral("O campo '%1' não existe em %2.").arg(fieldName, name()).toStdString());
    const Row *row = currentRow();
    return row ? rowValue(*row, fi) : QVariant();
}

QVariant DataSet::value(int row, const QString &fieldName) const
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw std::invalid_argument(QStringLiteral("O campo '%1' não existe em %2.").arg(fieldName, name()).toStdString());
    const Row *values = viewRow(row);
    return values ? rowValue(*values, fi) : QVariant();
}

QVariant DataSet::oldValue(const QString &fieldName) const
{
    // Only in Edit do the values from before the edit exist; in Insert or Browse this is the
    // current value.
    const int fi = storedIndex(fieldName);
    if (state_ != State::Edit || fi < 0 || fi >= editBuffer_.size())
        return value(fieldName);
    return editBuffer_[fi];
}

bool DataSet::isBlank(const QString &fieldName) const
{
    // An empty string counts as blank; a string of spaces does not.
    const QVariant v = value(fieldName);
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QVariant DataSet::convert(const Field &f, const QVariant &v)
{
    // Brings a value to the field's type. Null or invalid input gives null; text is trimmed for
    // numbers and dates, and empty text gives null there. A value the type cannot take throws
    // invalid_argument naming the value and the field.
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool isText = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
    const QString text = isText ? v.toString().trimmed() : QString();
    auto bad = [&]() {
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor válido para o campo '%2'.").arg(v.toString(), f.name).toStdString());
    };
    switch (f.type) {
    case FieldType::Integer: {
        if (isText) {
            if (text.isEmpty())
                return QVariant();
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (!ok)
                bad();
            return QVariant(n);
        }
        // A double put into an integer field is rounded: 2.6 gives 3.
        if (v.typeId() == QMetaType::Double)
            return QVariant(qint64(qRound64(v.toDouble())));
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            bad();
        return QVariant(n);
    }
    case FieldType::Double: {
        if (isText) {
            if (text.isEmpty())
                return QVariant();
            double d = 0;
            // Number text goes through ParseAmount from the format module; a false return counts
            // as a bad value.
            if (!ParseAmount(text, &d))
                bad();
            return QVariant(d);
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            bad();
        return QVariant(d);
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        if (isText) {
            // The empty forms of a date mask count as no date.
            if (text.isEmpty() || text == QStringLiteral("__/__/____") || text == QStringLiteral("/  /"))
                return QVariant();
            // Formats are tried in order and the first valid one wins; a day or month written with
            // one digit fails the first format and is taken by the second.
            for (const char *fmt : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyy/MM/dd"}) {
                const QDate d = QDate::fromString(text, QString::fromLatin1(fmt));
                if (d.isValid())
                    return QVariant(d);
            }
            bad();
        }
        // A value that is neither date, date-time nor text cannot be a date.
        bad();
        return QVariant();
    }
    case FieldType::String:
    case FieldType::Memo:
        // String and memo fields keep the text as given, spaces included; only numbers and dates
        // are trimmed.
        return QVariant(v.toString());
    }
    return v;
}

void DataSet::setValue(const QString &fieldName, const QVariant &newValue)
{
    requireActive("alterar");
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw std::invalid_argument(QStringLiteral("O campo '%1' não existe em %2.").arg(fieldName, name()).toStdString());
    // Lookup fields are read from the source and cannot be set.
    if (fi >= storedCount_)
        throw std::invalid_argument(
            QStringLiteral("O campo '%1' de %2 não pode ser alterado.").arg(fieldName, name()).toStdString());
    // Converted before the edit starts, so a bad value throws without leaving the table object in
    // Edit.
    const QVariant v = convert(fields_[fi], newValue);
    if (!isEditing())
        edit();
    // A before-edit hook that aborted leaves no edit and no change.
    if (!isEditing())
        return; // the edit was aborted by a hook
    // The change goes into the held row itself; edit() saved the old values in editBuffer_, from
    // which cancel restores them.
    Row &row = rows_[view_[cur_]].values;
    const QVariant old = row[fi];
    // Equal values of the same type, or two nulls, are no change: no signals, and the field is not
    // marked for the UPDATE.
    const bool same = (old.isNull() && v.isNull()) ||
                      (!old.isNull() && !v.isNull() && old.typeId() == v.typeId() && old == v);
    if (same)
        return;
    row[fi] = v;
    // The changed field may be a key other rows look up by, so every lookup index is dropped.
    lookupIndex_.clear();
    if (!changedFields_.contains(fields_[fi].name))
        changedFields_ << fields_[fi].name;
    // These signals are dropped, not deferred, while controls are disabled; onFieldChange still
    // runs.
    if (!controlsDisabled()) {
        emit rowChanged(cur_);
        emit fieldChanged(fields_[fi].name);
        // The lookup fields keyed by this field show another row's values now.
        for (const Field &f : std::as_const(fields_))
            if (f.isLookup && f.lookup.keyField == fields_[fi].name)
                emit fieldChanged(f.name);
    }
    if (onFieldChange)
        onFieldChange(*this, fields_[fi].name);
}

QString DataSet::displayText(const QString &fieldName) const
{
    // No current row gives an empty text.
    return cur_ < 0 ? QString() : displayText(cur_, fieldName);
}

QString DataSet::displayText(int row, const QString &fieldName) const
{
    const QVariant v = value(row, fieldName);
    if (v.isNull() || !v.isValid())
        return QString();
    const Field &f = field(fieldName);
    switch (f.type) {
    case FieldType::Double:
        // With a display format the value goes through FormatFloat; without one it shows up to 15
        // significant digits, with DecimalSep in place of the point.
        if (!f.displayFormat.isEmpty())
            return FormatFloat(f.displayFormat, v.toDouble(), DecimalSep);
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), DecimalSep);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

QString DataSet::editText(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull() || !v.isValid())
        return QString();
    const Field &f = field(fieldName);
    // Only Double fields have an edit format; every other field edits as it displays.
    if (f.type == FieldType::Double && !f.editFormat.isEmpty())
        return FormatFloat(f.editFormat, v.toDouble(), DecimalSep);
    return displayText(fieldName);
}

// The text goes through setValue, so it is parsed by convert and may throw.
void DataSet::setText(const QString &fieldName, const QString &text) { setValue(fieldName, QVariant(text)); }

// ---------------------------------------------------------------- editing

void DataSet::startInsert(bool atEnd)
{
    // Stores any edit first; a before-insert hook may refuse the insert.
    requireActive("inserir");
    checkBrowseMode();
    if (!runBefore(beforeInsert, *this))
        return;
    StoredRow row;
    row.serial = nextSerial_++;
    row.values.resize(storedCount_);
    // A detail's new row gets the master key in its detail fields, so it belongs to the current
    // master row.
    if (master_) {
        const QVariantList key = masterKey();
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int di = storedIndex(detailFields_[i]);
            if (di >= 0)
                row.values[di] = convert(fields_[di], key.value(i));
        }
    }
    // The row goes at the end of the held rows but at the cursor, or at the end, of the view.
    // insertSerial_ keeps it visible through rebuilds and lets cancel find it.
    rows_.push_back(row);
    lookupIndex_.clear();
    const int rowIndex = int(rows_.size()) - 1;
    // A cursor at -1 means an empty view, so the row goes at the end.
    const int pos = (atEnd || cur_ < 0) ? int(view_.size()) : cur_;
    view_.insert(pos, rowIndex);
    insertSerial_ = row.serial;
    cur_ = pos;
    changedFields_.clear();
    state_ = State::Insert;
    bof_ = eof_ = false;
    emitState();
    emitReset();
    emitCurrent();
    runAfter(afterInsert, *this);
}

void DataSet::append() { startInsert(true); }
void DataSet::insert() { startInsert(false); }

void DataSet::edit()
{
    requireActive("editar");
    if (isEditing())
        return;
    // Editing an empty view starts an insert instead.
    if (view_.isEmpty()) {
        insert();
        return;
    }
    if (!runBefore(beforeEdit, *this))
        return;
    // The values are saved by copy, and the row by serial, so cancel can restore them even after
    // the cursor or the rows change.
    editBuffer_ = rows_[view_[cur_]].values;
    editSerial_ = rows_[view_[cur_]].serial;
    changedFields_.clear();
    state_ = State::Edit;
    emitState();
    runAfter(afterEdit, *this);
}

bool DataSet::post()
{
    // Returns false when there is no edit, when a before-post hook refused, or when the hook
    // cancelled the edit; on false the table object stays as the hook left it.
    if (!isEditing())
        return false;
    if (!runBefore(beforePost, *this))
        return false;
    if (!isEditing()) // the hook cancelled the edit
        return false;
    StoredRow &row = rows_[view_[cur_]];
    const int serial = row.serial;
    try {
        // In-memory rows are stored by leaving the edit state; table rows are written now or
        // queued; a query object cannot store.
        if (!isInMemory() && !isQuery()) {
            if (state_ == State::Insert) {
                // A queued insert names the row by serial, and applyUpdates reads its values then,
                // so later changes before that are part of the INSERT.
                if (cached_)
                    pending_ << PendingOp{OpKind::Insert, serial, QVariant(), {}};
                else
                    writeInsert(row);
            } else if (!changedFields_.isEmpty()) {
                const QVariant id = idIndex() >= 0 ? row.values[idIndex()] : QVariant();
                if (cached_) {
                    // Changed fields are merged into a queued insert or update of the same row
                    // rather than queued twice.
                    bool merged = false;
                    for (PendingOp &op : pending_)
                        if (op.rowSerial == serial && op.kind != OpKind::Delete) {
                            for (const QString &c : std::as_const(changedFields_))
                                if (!op.changed.contains(c))
                                    op.changed << c;
                            merged = true;
                        }
                    if (!merged)
                        pending_ << PendingOp{OpKind::Update, serial, id, changedFields_};
                } else {
                    writeUpdate(row, id, changedFields_);
                }
            }
        } else if (isQuery()) {
            // This is not a DbError, so onPostError is not asked; the exception reaches the caller
            // with the edit still on.
            throw std::runtime_error(QStringLiteral("A consulta %1 é só de leitura.").arg(name()).toStdString());
        }
    } catch (const DbError &e) {
        // An Abort from the handler keeps the edit on and returns false, so the user can correct
        // the row; otherwise the error goes on to the caller, the edit still on.
        if (onPostError && onPostError(*this, e) == ErrorAction::Abort)
            return false;
        throw;
    }
    state_ = State::Browse;
    insertSerial_ = -1;
    editSerial_ = -1;
    changedFields_.clear();
    editBuffer_.clear();
    lookupIndex_.clear();
    // The row's id, when writeInsert got one from the server, is already in the row, so it is
    // placed with its stored values.
    placeStoredRow(serial);
    emitState();
    {
        // storing_ is set only while the reset signal goes out, so details whose key did not
        // change skip the re-read; the guard clears it even when a slot throws.
        struct Storing {
            bool &flag;
            ~Storing() { flag = false; }
        } storing{storing_ = true};
        emitReset();
    }
    emitCurrent();
    runAfter(afterPost, *this);
    return true;
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    // A before-cancel hook may refuse, leaving the edit on.
    if (!runBefore(beforeCancel, *this))
        return;
    // The new row is removed by serial and the cursor keeps its position, clamped: a row appended
    // as the sixth, at place 5, leaves the cursor on place 4, the last row.
    if (state_ == State::Insert) {
        const int oldCur = cur_;
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].serial == insertSerial_) {
                rows_.remove(i);
                break;
            }
        insertSerial_ = -1;
        state_ = State::Browse;
        cur_ = oldCur;
        rebuildView(QVariant());
        if (oldCur >= view_.size())
            cur_ = int(view_.size()) - 1;
    } else {
        // The values before the edit go back into the row that was edited,
        // found by its serial: after a re-read it may be gone, and the row at
        // the cursor may be another one.
        for (StoredRow &row : rows_)
            if (row.serial == editSerial_) {
                row.values = editBuffer_;
                break;
            }
        state_ = State::Browse;
    }
    editSerial_ = -1;
    editBuffer_.clear();
    changedFields_.clear();
    lookupIndex_.clear();
    emitState();
    emitReset();
    emitCurrent();
    runAfter(afterCancel, *this);
}

// In Insert, deleting just drops the new row; an edit is cancelled before the current row is
// deleted.
void DataSet::remove()
{
    requireActive("apagar");
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    if (view_.isEmpty())
        return;
    const int serial = rows_[view_[cur_]].serial;
    const QVariant id = idIndex() >= 0 ? rows_[view_[cur_]].values[idIndex()] : QVariant();
    // A before-delete hook may refuse; the id and serial are taken before it runs.
    if (!runBefore(beforeDelete, *this))
        return;
    if (!isInMemory() && !isQuery()) {
        // Queued operations on this row are dropped; if one was its insert, the row never reached
        // the server and no delete is queued.
        if (cached_) {
            bool wasPendingInsert = false;
            for (int i = int(pending_.size()) - 1; i >= 0; --i)
                if (pending_[i].rowSerial == serial) {
                    wasPendingInsert |= pending_[i].kind == OpKind::Insert;
                    pending_.removeAt(i);
                }
            if (!wasPendingInsert)
                pending_ << PendingOp{OpKind::Delete, serial, id, {}};
        } else {
            // writeDelete does nothing for a row with no id.
            writeDelete(id);
        }
    }
    // The hooks may have re-read the rows: find the row again by id or serial.
    const int oldCur = cur_;
    for (int i = 0; i < rows_.size(); ++i) {
        // A row with an id is found by its id text, otherwise by serial.
        const bool match = id.isValid() && !id.isNull() && idIndex() >= 0
                               ? keyText(rows_[i].values[idIndex()]) == keyText(id)
                               : rows_[i].serial == serial;
        if (match) {
            rows_.remove(i);
            break;
        }
    }
    lookupIndex_.clear();
    // The cursor keeps its position, which the rebuild clamps: deleting the last of 4 rows at
    // place 3 leaves it on place 2.
    cur_ = oldCur;
    rebuildView(QVariant());
    emitReset();
    emitCurrent();
    runAfter(afterDelete, *this);
}

void DataSet::appendRecord(const QVariantList &values)
{
    // Values pair with stored fields by position; a refused insert stops here.
    append();
    if (state_ != State::Insert)
        return;
    // A null value leaves the field as the insert hooks and the master link
    // filled it.
    for (int i = 0; i < storedCount_ && i < values.size(); ++i)
        if (values[i].isValid() && !values[i].isNull())
            setValue(fields_[i].name, values[i]);
    // The result of post is not checked; a refused post leaves the insert open.
    post();
}

void DataSet::writeInsert(StoredRow &row)
{
    QStringList cols, marks;
    QVariantList binds;
    const int id = idIndex();
    for (int i = 0; i < storedCount_; ++i) {
        // A null id column is left out so the server assigns it; the id it gave is then written
        // into the held row.
        if (i == id && (row.values[i].isNull() || !row.values[i].isValid()))
            continue;
        cols << quoteName(fields_[i].name);
        marks << QStringLiteral("?");
        binds << row.values[i];
    }
    const QString sql = QStringLiteral("INSERT INTO ") + quoteName(table_) + QStringLiteral(" (") +
                        cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                        QLatin1Char(')');
    QSqlQuery q = connection_->exec(sql, binds);
    if (id >= 0 && (row.values[id].isNull() || !row.values[id].isValid()))
        row.values[id] = QVariant(q.lastInsertId().toLongLong());
}

// Sets only the changed stored fields, by the `id` column; a row with no id or no change writes
// nothing.
void DataSet::writeUpdate(const StoredRow &row, const QVariant &id, const QStringList &changed)
{
    if (id.isNull() || !id.isValid() || changed.isEmpty())
        return;
    QStringList sets;
    QVariantList binds;
    for (const QString &c : changed) {
        const int fi = storedIndex(c);
        if (fi < 0)
            continue;
        sets << quoteName(fields_[fi].name) + QStringLiteral(" = ?");
        binds << row.values[fi];
    }
    binds << id;
    connection_->exec(QStringLiteral("UPDATE ") + quoteName(table_) + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE `id` = ?"),
                      binds);
}

void DataSet::writeDelete(const QVariant &id)
{
    // A row with no id is not deleted on the server.
    if (id.isNull() || !id.isValid())
        return;
    connection_->exec(QStringLiteral("DELETE FROM ") + quoteName(table_) + QStringLiteral(" WHERE `id` = ?"), {id});
}

// ---------------------------------------------------------------- master-detail

void DataSet::setMaster(DataSet *master, const QStringList &masterFields, const QStringList &detailFields)
{
    // Unlinks from the old master: leaves its detail list and drops every connection from it to
    // this object.
    if (master_) {
        master_->details_.removeAll(this);
        disconnect(master_, nullptr, this, nullptr);
    }
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    // A null master ends the link. Setting a master does not re-read; the master's next signal
    // does.
    if (!master_)
        return;
    master_->details_ << this;
    // A cursor move re-reads only when the key changes; a reset of the master's rows always
    // re-reads, apart from the case below.
    connect(master_, &DataSet::currentChanged, this, [this]() { masterMoved(false); });
    connect(master_, &DataSet::rowsReset, this, [this]() { masterMoved(true); });
}

void DataSet::masterMoved(bool force)
{
    // An inactive or in-memory detail ignores the master.
    if (!isActive() || isInMemory())
        return;
    const QVariantList key = masterKey();
    if (!force && key == lastMasterKey_)
        return;
    // Typing into the master, or storing its row with the same key, does not
    // change which rows belong to it.
    if (force && key == lastMasterKey_ && master_ && (master_->state() == State::Edit || master_->storing_))
        return;
    lastMasterKey_ = key;
    try {
        // A failed post must not stop the re-read: the edit is dropped and the new rows come in.
        storeOrDropEdit();
    } catch (...) {
        cancel();
    }
    try {
        // A failed read empties the detail and passes the error to whoever emitted the master's
        // signal.
        readRows();
    } catch (...) {
        // The rows held belong to the master row left: none is shown rather
        // than another row's.
        dropRows();
        throw;
    }
    // Setting 0 first makes the rebuild's clamp land on the first row.
    cur_ = 0;
    rebuildView(QVariant());
    cur_ = view_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.isEmpty();
    emitReset();
    emitCurrent();
}

// ---------------------------------------------------------------- filter and sort

void DataSet::setFilter(const QString &filter)
{
    // The text is parsed before anything is stored, so filterText_ and filterExpr_ change
    // together; blank text clears the expression. The view changes only while filtering is on.
    std::shared_ptr<FilterExpr> expr;
    if (!filter.trimmed().isEmpty())
        expr = FilterExpr::parse(filter);
    filterText_ = filter;
    filterExpr_ = expr;
    if (filtered_ && isActive())
        reapplyView();
}

void DataSet::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    // Turning filtering on or off rebuilds the view only while the table object is active.
    filtered_ = on;
    if (isActive())
        reapplyView();
}

void DataSet::setSort(const QString &field, Order order)
{
    // Order::None or an empty field name gives storage order.
    sortField_ = field;
    sortOrder_ = order;
    if (isActive())
        reapplyView();
}

void DataSet::toggleSort(const QString &field)
{
    // Another field, or no sort, starts ascending; the same field, ignoring case, flips the order,
    // so toggling never returns to no sort.
    if (QString::compare(sortField_, field, Qt::CaseInsensitive) != 0 || sortOrder_ == Order::None)
        setSort(field, Order::Ascending);
    else
        setSort(field, sortOrder_ == Order::Ascending ? Order::Descending : Order::Ascending);
}

void DataSet::reapplyView()
{
    // Stores the edit, then keeps the current row by bookmark; if the new view hides it, the old
    // position clamped.
    checkBrowseMode();
    const QVariant keep = bookmark();
    rebuildView(QVariant());
    gotoBookmarkQuiet(keep);
    emitReset();
    emitCurrent();
}

// ---------------------------------------------------------------- bookmarks

QVariant DataSet::bookmark() const
{
    // The id text when the row has one; otherwise "#" and the serial. Serials are new on every
    // read, so only id bookmarks find a row after a re-read. No current row gives an invalid
    // value.
    const Row *row = currentRow();
    if (!row)
        return QVariant();
    const int id = idIndex();
    if (id >= 0 && !(*row)[id].isNull())
        return QVariant(keyText((*row)[id]));
    return QVariant(QStringLiteral("#%1").arg(rows_[view_[cur_]].serial));
}

bool DataSet::gotoBookmarkQuiet(const QVariant &bookmark)
{
    // Searches only the view and moves cur_ with no signal; when nothing matches, cur_ stays and
    // the result is false.
    if (!bookmark.isValid())
        return false;
    const QString mark = bookmark.toString();
    const int id = idIndex();
    for (int i = 0; i < view_.size(); ++i) {
        const StoredRow &r = rows_[view_[i]];
        const bool match = mark.startsWith(QLatin1Char('#')) ? QStringLiteral("#%1").arg(r.serial) == mark
                                                              : (id >= 0 && keyText(r.values[id]) == mark);
        if (match) {
            cur_ = i;
            return true;
        }
    }
    return false;
}

bool DataSet::gotoBookmark(const QVariant &bookmark)
{
    requireActive("mover");
    checkBrowseMode();
    // The cursor is put back before setCursor, so it sees a change and sends the signal and
    // afterScroll.
    const int before = cur_;
    if (!gotoBookmarkQuiet(bookmark))
        return false;
    const int target = cur_;
    cur_ = before;
    setCursor(target);
    bof_ = eof_ = false;
    return true;
}

// ---------------------------------------------------------------- controls

void DataSet::disableControls() { ++disabled_; }

void DataSet::enableControls()
{
    // Calls are counted: an extra enable is ignored, and only the last one sends the signals held
    // back.
    if (disabled_ == 0)
        return;
    if (--disabled_ > 0)
        return;
    const bool reset = resetWhileDisabled_, current = currentWhileDisabled_;
    resetWhileDisabled_ = currentWhileDisabled_ = false;
    // A reset also sends currentChanged, since the current row may be another one.
    if (reset)
        emit rowsReset();
    if (current || reset)
        emit currentChanged();
}

void DataSet::emitReset()
{
    // While disabled the reset is remembered and sent by the last enableControls.
    if (controlsDisabled())
        resetWhileDisabled_ = true;
    else
        emit rowsReset();
}

void DataSet::emitCurrent()
{
    if (controlsDisabled())
        currentWhileDisabled_ = true;
    else
        emit currentChanged();
}

void DataSet::emitState()
{
    // stateChanged is dropped, not deferred, while controls are disabled.
    if (!controlsDisabled())
        emit stateChanged();
}

// ---------------------------------------------------------------- cached updates

void DataSet::setCachedUpdates(bool on)
{
    if (cached_ == on)
        return;
    // Turning cached updates off with operations queued discards them and re-reads the rows.
    if (!on && !pending_.isEmpty())
        cancelUpdates();
    cached_ = on;
}

void DataSet::applyUpdates()
{
    // Stores any edit first, so it joins the queue before the queue is written.
    checkBrowseMode();
    // Operations run in queue order and each leaves the queue only after its write succeeds, so
    // after a DbError the failed one and those after it stay queued for another call.
    while (!pending_.isEmpty()) {
        const PendingOp op = pending_.first();
        int index = -1;
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].serial == op.rowSerial) {
                index = i;
                break;
            }
        switch (op.kind) {
        case OpKind::Insert:
            // An insert or update of a row no longer held is skipped; a delete needs only the id.
            if (index >= 0)
                writeInsert(rows_[index]);
            break;
        case OpKind::Update:
            if (index >= 0)
                writeUpdate(rows_[index], op.id, op.changed);
            break;
        case OpKind::Delete:
            writeDelete(op.id);
            break;
        }
        pending_.removeFirst();
    }
    lookupIndex_.clear();
}

// Forgets the queue without writing anything; after applyUpdates it is already empty.
void DataSet::commitUpdates() { pending_.clear(); }

void DataSet::cancelUpdates()
{
    if (isEditing())
        cancel();
    // The queue is dropped and the rows read again, so the held rows match the server once more.
    pending_.clear();
    if (isActive() && !isInMemory())
        refresh();
}

} // namespace ds
