#pragma once
// Reads the first worksheet of a spreadsheet file as texts: .xlsx (a zip of
// XML parts) or a legacy .xls (BIFF, through freexl), chosen by content.
// Only cells that hold a value are kept, and a file is refused, with what to
// do about it, when it holds more than an import can take: values past the
// table's columns, more rows than MaxImportRows, or parts too large once
// inflated. So a small hostile file cannot take the machine's memory.
#include <QList>
#include <QString>
#include <QStringList>

// Rows holding values an import takes, the heading row aside.
inline constexpr int MaxImportRows = 100000;

// What the file may hold.
struct SheetLimits {
    int columns = 0;            // values only in the first `columns` columns
    int rows = MaxImportRows;   // rows holding values, the heading row aside
};

// A row holding at least one value: its number in the sheet (from 1) and
// its cells from column A to its last value; an empty cell is the empty
// text.
struct SheetRow {
    int number = 0;
    QStringList values;
    bool operator==(const SheetRow &other) const = default;
};

// The rows holding values, in order. Numbers are written with the system's
// decimal separator, whole numbers without decimals; the "_xHHHH_" escapes
// of an .xlsx text are decoded (a CR is stored as "_x000D_"). False with `error`
// (in words for the user) when the file cannot be read or holds more than
// `limits` allow.
bool ReadSpreadsheet(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error);

// The same for each kind of file.
bool ReadXlsx(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error);
bool ReadXls(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error);

// "A" for column 0, "XFD" for 16383.
QString ColumnLetters(int column);
