#pragma once
// Removing dues and enrolments, and the years the dues are kept in: the
// statements the dues and enrolment windows need, named here so that they
// read the register with their own queries, whatever a window shows.
#include <QList>
#include <QtGlobal>

namespace ds {
class Connection;
}

// The years that have dues, newest first (a due without a year belongs to
// no year). Throws ds::DbError.
QList<int> DuesYears(ds::Connection &db);

// Removes the enrolment `enrolmentId` and every due of its association,
// activity and member; the caller runs it inside one write scope, so both
// go or neither. Returns false when the enrolment is not stored (nothing
// removed). Throws ds::DbError.
bool RemoveEnrolmentWithDues(ds::Connection &db, qint64 enrolmentId);

// Removes the dues of `year` of one enrolment (its joining fee of that year
// included); returns how many. Throws ds::DbError.
int RemoveDuesOfYear(ds::Connection &db, qint64 assoc, qint64 activity, qint64 member, int year);
