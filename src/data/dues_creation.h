#pragma once
// Storing a year of dues: for one enrolment (CriarQuotasAno) and for every
// enrolment of an activity at once ("Criar Quotas para todos"). The rows are
// those PlanDuesYear gives, stored as new, unpaid dues rows: payment type and
// option 0, amount = total = debt, nothing paid, no discount, no payment
// date, not settled.
#include "domain/dues_plan.h"

#include <QDate>
#include <QtGlobal>

#include <functional>

class TDMDB;

// What the dues prompt collects.
struct DuesRequest {
    int year = 0;
    double amount = 0;
    DueKind kind = DueKind::Monthly;
    DueSplit split = DueSplit::SameEachMonth;
};

// One enrolment: the association, activity and member it ties.
struct EnrolmentKey {
    qint64 assoc = 0;
    qint64 activity = 0;
    qint64 member = 0;
};

// Stores the rows of one year for one enrolment (the caller has checked
// that the year is not there yet) in one statement; returns how many.
// Throws ds::DbError. The table objects are not re-read.
int CriarQuotasAno(TDMDB &dm, const EnrolmentKey &enrolment, QDate joined, QDate left, const DuesRequest &request);

// Whether the enrolment has dues of `year` (a joining fee of that year is
// no due of the year: it does not keep the year's dues from being made).
bool HasDuesOfYear(TDMDB &dm, const EnrolmentKey &enrolment, int year);

// The row of a joining fee ("JOIA") of `year`, a new unpaid row like the
// dues: stored under the month it is owed from (JoiningFeeMonthOf), so the
// debts count it from the month of joining. Nothing is stored when the
// enrolment has a joining fee already, whatever its year; returns whether
// one was stored. Throws ds::DbError. The table objects are not re-read.
bool CriarJoia(TDMDB &dm, const EnrolmentKey &enrolment, int year, qint64 amountCents);

// Told after each step of a bulk creation: enrolments looked at so far.
using DuesProgress = std::function<void(int done, int total)>;

// Every enrolment of the activity that has no dues of the year (a joining
// fee is none) receives the year's rows, in one transaction with
// multi-row inserts; then the debts of the activity's enrolments and
// members are recomputed once. Returns the number
// of rows stored, or -1 when it failed (nothing stored, the user told).
int CreateDuesForActivity(TDMDB &dm, qint64 assoc, qint64 activity, const DuesRequest &request,
                          const DuesProgress &progress = {});
