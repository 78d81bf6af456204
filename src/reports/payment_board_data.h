#pragma once
// The rows of a payment board: RxQuadroContas emptied and filled with one
// row per enrolment of an activity, from that activity's dues of one year.
#include <QVariant>

namespace ds {
class DataSet;
}

enum class PaymentBoardKind {
    Annual,  // the amount of each enrolment's annual due ("Anual") in JAN_divida
    Monthly, // the amount owed and paid in each month and in total
};

// Empties RxQuadroContas (opening it when closed) and appends one row per
// row of enrolments, in their order: the member's name, the cells of the
// board's kind and the year. The dues are read with one query; rows of the
// same month (a due and the joining fee owed from that month) add up in
// its cells, and rows numbered outside 1 to 12 are left out. The enrolments are re-read first (unless one is
// being edited) and left on their first row. Returns the number of rows;
// throws ds::DbError when the server refuses. A monthly board through
// `lastMonth` (1 to 11) holds the months up to it: the later months' cells
// are empty and the totals are those of the months shown.
int FillPaymentBoard(PaymentBoardKind kind, ds::DataSet &enrolments, const QVariant &activityId, int year,
                     int lastMonth = 12);

// The year of the last board filled (0 before the first), for the board's
// title when it has no rows.
int PaymentBoardYear();
// The name of the activity of the last board filled, for its title.
QString PaymentBoardActivity();
// The last month of the last monthly board filled (12 for a whole year).
int PaymentBoardLastMonth();
