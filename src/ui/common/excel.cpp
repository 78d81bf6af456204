#include "ui/common/excel.h"

bool IsExcelInstalled()
{
    // Spreadsheets are written and read by the program itself, not by
    // automating an installed spreadsheet program, so the libraries it is
    // built with are all it needs.
    return true;
}
