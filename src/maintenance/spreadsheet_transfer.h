#pragma once
// A table object's rows to and from a spreadsheet: .xlsx written by the
// program itself (libxlsxwriter); .xlsx and legacy .xls read back.
#include "maintenance/table_transfer.h"

#include <QString>

class WorkProgress;
namespace ds {
class DataSet;
}

// Writes every stored row of the table of `table` (see RowsToExport) to
// the first worksheet of a new workbook `file` (".xlsx" appended when the
// name does not name a workbook): a bold grey heading row with the column
// names, then one row per table row, the columns fitted to their contents.
// False after the warning "A tabela encontra-se Vazia!" or when the
// workbook cannot be written (the error context says so, `reason` why). A
// cancelled `progress` throws WorkCancelled, the partial workbook deleted.
bool ExportToEXCEL(ds::DataSet &table, const QString &file, WorkProgress *progress = nullptr,
                   QString *reason = nullptr);

// The lines of the first worksheet of `file` for an import into `table`:
// in `columns` the field each heading of row 1 names, in `lines` the rows
// holding values after it, each with its sheet row number, as many values
// as headings, dates given as day numbers written as dates. False when the
// file cannot be read or is refused as ImportFromEXCEL says (the error
// context says so, `reason` why).
bool ReadEXCELLines(const ds::DataSet &table, const QString &file, QList<int> *columns, QList<ImportLine> *lines,
                    QString *reason = nullptr);

// Reads the first worksheet of `file` into `table`, row by row matched by
// `id`. Every heading must name a column of the table. False when the file
// cannot be read, holds more than an import takes (a value past the table's
// columns, more than MaxImportRows rows, parts too large once inflated), or
// a heading names no column (the error context says so, `reason` why), or
// when a line stopped the import (the user was told).
bool ImportFromEXCEL(ds::DataSet &table, const QString &file, WorkProgress *progress = nullptr,
                     QString *reason = nullptr);
