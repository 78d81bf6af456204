#pragma once
// The payment boards of an activity's members for one year: monthly and
// annual from RxQuadroContas (see payment_board_data.h), and the blank board
// of the current activity's enrolments, filled in by hand.
#include "platform/report/report_layout.h"

namespace reports {

report::Layout MonthlyPaymentBoard(ds::DataSet *given);
report::Layout AnnualPaymentBoard(ds::DataSet *given);
report::Layout BlankPaymentBoard(ds::DataSet *given);

} // namespace reports
