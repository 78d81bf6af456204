#pragma once
// Where a joining fee ("JOIA") is stored among the dues: under the month it
// is owed from (JoiningFeeMonth), so the debts count it from the month of
// joining rather than from December.
#include <QtGlobal>

namespace ds {
class Connection;
}

// The joining month of the enrolment (association, activity, member) as
// the month a joining fee of `year` is owed from; the oldest enrolment when
// the member was enrolled twice, January when there is none.
int JoiningFeeMonthOf(ds::Connection &db, qint64 assoc, qint64 activity, qint64 member, int year);

// Joining fees stored by earlier versions under December (mes_num 12) are
// moved to the month they are owed from. Run at every start: a fee once
// moved is not looked at again, and a fee of a December joining stays, so
// on an upgraded database it reads a handful of rows and changes nothing.
// Returns the number of fees moved. Throws ds::DbError.
int MoveJoiningFeesToTheirMonth(ds::Connection &db);
