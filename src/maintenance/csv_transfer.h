#pragma once
// A table object's rows to and from a ";"-separated text file: written as
// UTF-8 with its mark, a value holding ";", '"', CR or LF in quotes (its
// quotes doubled), CR LF after every row. Read back from that, from the
// older unquoted Windows-1252 export, and from what spreadsheet programs
// save (quoted or not, UTF-8 with or without the mark, or Windows-1252).
#include "maintenance/text_encoding.h"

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
