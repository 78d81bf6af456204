#pragma once
// What the exports and imports of a table share: a value's plain text, the
// file name with its kind's extension, the progress step, and the import of
// rows of texts matched by `id`.
#include "platform/dataset/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class WorkProgress;

// The text written for a blob column.
inline constexpr const char *BlobText = "(BLOB)";

// The plain text of one value of a visible row: numbers with the system's
// decimal separator and no display format, dates as dd/MM/yyyy, an empty
// column as the empty text, "(BLOB)" for raw bytes.
QString PlainText(const ds::DataSet &table, int row, int field);

// `file` with `extension` (".csv") appended when its name part, in lower
// case, does not contain `marker` (".csv", ".xls").
QString WithExtension(const QString &file, const QString &marker, const QString &extension);

// The rows an export of `table` writes: every stored row of its table, read
// by a query of its own into `own`, whatever filter, master link or cursor
// the shared table object has (a window's search leaves out no row); a
// table object without a table of its own (a query) as it shows its rows.
// Null, after the warning "A tabela encontra-se Vazia!", when there is no
// row to export.
ds::DataSet *RowsToExport(ds::DataSet &table, std::unique_ptr<ds::DataSet> &own);

// The failure of a transfer: the error context `place` with `what` and the
// file's name, `why` in `reason` (when asked for). Always false.
bool TransferFailed(const QString &place, const QString &what, const QString &file, QString *reason,
                    const QString &why);

// The stored columns an export writes, in order: every one but those that
// hold a secret (the users' and the mail accounts' passwords), which never
// leave the database in a file. An import of such a file keeps them.
QList<int> ExportedColumns(const ds::DataSet &table);

// The index of the stored column a file's heading names (case and blanks
// around it aside), or -1.
int HeadingColumn(const ds::DataSet &table, const QString &heading);

// Sets the progress (when there is one) and, for work the user may
// cancel, throws WorkCancelled once "Cancelar" was pressed.
void StepProgress(WorkProgress *progress, int value);
void StartProgress(WorkProgress *progress, int maximum);

// While it lives the table object's bound controls are frozen; at the end
// they are released and the row current before is current again.
// `freeze` false keeps the signals flowing (see ImportScopeFreezes).
class TransferScope {
public:
    explicit TransferScope(ds::DataSet &table, bool freeze = true);
    ~TransferScope();
    TransferScope(const TransferScope &) = delete;
    TransferScope &operator=(const TransferScope &) = delete;

private:
    ds::DataSet &table_;
    QVariant mark_;
    bool freeze_;
};

// Whether an import may freeze `table`: not when other table objects are
// its details. Their rows must follow each imported row, since the rules
// run on storing a row read them (a new member's enrolment in the general
// activity looks at the member's enrolments).
bool ImportScopeFreezes(const ds::DataSet &table);

// One line of a file to import: its number in the file (for messages) and
// its values in heading order.
struct ImportLine {
    int number = 0;
    QStringList values;
};

// Imports `lines` into `table`: `columns[i]` is the field index the i-th
// heading is tied to (-1: ignored). Each line's first value is the `id`
// of the row to edit; without such a row a new one is added (with that id,
// or with one the server gives when it is 0 or below). "NULL" is the
// empty text, blanks are removed in whole-number columns, "(BLOB)" and
// missing trailing values leave the column as it is.
// The rows are stored in one transaction, by a few set statements where
// the table's save rules allow (else row by row). A line whose id is not a
// whole number, whose value the column refuses, or that the server refuses
// ends the import there: the lines before it are kept, and the user is
// told which line stopped it, why, and how many were imported. Any other
// failure, or "Cancelar" on `progress`, undoes the whole import (the user
// is told). True when every line was imported.
bool ImportLines(ds::DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines, WorkProgress *progress);

// A line of a file an import refused: its number in the file and why.
struct RefusedLine {
    int line = 0;
    QString reason;
    bool operator==(const RefusedLine &other) const = default;
};

// What an import of every good line did (or, simulated, would do), each
// line counted once against the row stored before the import.
struct ImportOutcome {
    int added = 0;     // lines that make a new row
    int changed = 0;   // lines that change a stored row
    int unchanged = 0; // lines the stored row already holds
    QList<RefusedLine> refused;
    // Why none of the good lines went in although they were checked (a row
    // the server or the register's rules refused on storing, the line named
    // when known): empty when they were stored or, simulated, not tried.
    QString failure;
    bool stored = false; // the good lines that change something were written
};

// Imports `lines` as ImportLines does (same matching by `id`, same values,
// same rules on storing), except that a bad line does not stop it: every
// line is checked first (a whole-number id in the column's range, no row
// named by two lines, a row among those the table object holds, each value
// one its column takes: type, text length, number range, date, a value
// where the column may not be empty and no rule fills it), the refused ones
// are listed with their reasons, and the good ones that change something
// are stored in one transaction. Should storing one of them fail, nothing is
// kept and `failure` says which line and why. Each line is compared with the
// row the table object holds, so the table object should hold every stored
// row (ShowWholeTable); dues stored so add up the debts once, after the
// last row, instead of after each. With `simulate` nothing is written.
ImportOutcome ImportCheckedLines(ds::DataSet &table, const QList<int> &columns, const QList<ImportLine> &lines,
                                 bool simulate, WorkProgress *progress = nullptr);

class TDMDB;

// The table objects an export or import of a whole table goes through, one
// per database table, in the module's order: those the export window
// offers (they have a caption); of two on the same table, the one that
// carries the table's save rules.
QList<ds::DataSet *> TransferTables(const TDMDB &dm);
// The one of them on the database table `tableName` (case aside), or null.
ds::DataSet *TransferTable(const TDMDB &dm, const QString &tableName);
// "A tabela "x" não existe …" with the tables that can be moved.
QString UnknownTransferTableText(const TDMDB &dm, const QString &tableName);

// Makes `table` hold every stored row of its table: its master link and
// filter lifted, its rows read again. For work on a whole table without
// windows (the command line); windows keep their links.
void ShowWholeTable(ds::DataSet &table);
