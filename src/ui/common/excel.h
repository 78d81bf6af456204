#pragma once
// Whether the program can write and read spreadsheets (the export and
// import of a table).

// True when .xlsx files can be written and read. The program does it
// itself (libxlsxwriter to write; the zip wrapper and an XML reader to read
// .xlsx, freexl for legacy .xls; all linked into the program), so no
// outside spreadsheet program has to be installed: the answer is always
// true here. Callers keep asking, so a build without those libraries can
// answer false in this one place.
bool IsExcelInstalled();
