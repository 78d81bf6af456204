#pragma once
// A table object's rows to and from a ";"-separated text file: written as
// UTF-8 with its mark, a value holding ";", '"', CR or LF in quotes (its
// quotes doubled), CR LF after every row. Read back from that, from the
// older unquoted Windows-1252 export, and from what spreadsheet programs
// save (quoted or not, UTF-8 with or without the mark, or Windows-1252).
#include "maintenance/table_transfer.h"
#include "maintenance/text_encoding.h"

#include <QString>

class WorkProgress;
namespace ds {
class DataSet;
}

// Writes every stored row of the table of `table` (see RowsToExport: no
// filter or master link of the shared table object leaves one out) to
// `file` (".csv" appended when the name lacks it). False after the warning
// "A tabela encontra-se Vazia!" or when the file cannot be written (the
// error context then says so and `reason` why). A cancelled `progress`
// throws WorkCancelled before the file is written.
bool ExportToCSV(ds::DataSet &table, const QString &file, WorkProgress *progress = nullptr, QString *reason = nullptr);

// The lines of `file` for an import into `table`: in `columns` the field
// each heading names (-1 for a heading that names none: ignored), in
// `lines` the rows after the heading with their file line numbers. An empty
// file gives no line. False when the file cannot be read (the error context
// says so, `reason` why).
bool ReadCSVLines(const ds::DataSet &table, const QString &file, QList<int> *columns, QList<ImportLine> *lines,
                  QString *reason = nullptr);

// Reads `file` into `table`, row by row matched by `id`. False when the
// file cannot be read (the error context says so) or a line stopped the
// import (the user was told which one and how many rows went in).
bool ImportFromCSV(ds::DataSet &table, const QString &file, WorkProgress *progress = nullptr,
                   QString *reason = nullptr);
