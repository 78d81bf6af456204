#pragma once
// Reads the first worksheet of a spreadsheet file as texts: .xlsx (a zip of
// XML parts) or a legacy .xls (BIFF, through freexl), chosen by content.
#include <QList>
#include <QString>
#include <QStringList>

// The cells of the used range (row 1 to the last row holding a value,
// column A to the last column holding a value), each row as long as the
// range is wide; an empty cell is the empty text. Numbers are written with
// the system's decimal separator, whole numbers without decimals. False
// with `error` when the file cannot be read.
bool ReadSpreadsheet(const QString &file, QList<QStringList> *cells, QString *error);

// The same for each kind of file.
bool ReadXlsx(const QString &file, QList<QStringList> *cells, QString *error);
bool ReadXls(const QString &file, QList<QStringList> *cells, QString *error);
