#pragma once
// The printed receipt: one A4 page holding the receipt of the current row
// of ztRecibo and, below a dotted line marked "DUPLICADO", its duplicate.
// The text printed is the one stored at issue, never recomposed.
#include "platform/report/report_layout.h"

namespace reports {

// Where the duplicate starts below the receipt, in millimetres.
constexpr double ReceiptCopyOffset = 138.0;

// given: the receipts' table object to print from (its current row);
// null prints from ztRecibo.
report::Layout ReceiptSheet(ds::DataSet *given);
// The same receipt printed again later (from the list of receipts), marked
// "2ª via" beside its title.
report::Layout ReceiptSecondCopySheet(ds::DataSet *given);

} // namespace reports
