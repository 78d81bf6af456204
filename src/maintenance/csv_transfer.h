#pragma once
// A table object's rows to and from a ";"-separated text file in the
// Windows-1252 code page, one line per row, CR LF after every line.
#include <QString>

class QProgressBar;
namespace ds {
class DataSet;
}

// Writes the visible rows of `table` (its filter and master link hold) to
// `file` (".csv" appended when the name lacks it). `rowCount` is the
// progress bar's end. False after the warning "A tabela encontra-se Vazia!"
// or when the file cannot be written (the error context then says so and
// `reason` why).
bool ExportToCSV(ds::DataSet &table, const QString &file, int rowCount, QProgressBar *progress = nullptr,
                 QString *reason = nullptr);

// Reads `file` into `table`, row by row matched by `id`. False when the
// file cannot be read (the error context says so) or a line stopped the
// import (the user was told which one and how many rows went in).
bool ImportFromCSV(ds::DataSet &table, const QString &file, QProgressBar *progress = nullptr,
                   QString *reason = nullptr);

// The code page conversions of the file (iconv). Characters Windows-1252
// has no place for are written as "?" and counted in `lost`.
QByteArray ToWindows1252(const QString &text, int *lost = nullptr);
QString FromWindows1252(const QByteArray &bytes);
