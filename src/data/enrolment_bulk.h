#pragma once
// Enrolling every member into an activity, or removing every enrolment of
// an activity with its dues, as a few set-based statements instead of one
// row at a time. The rows written are those the enrolment window writes for
// one member: id_assoc and id_modalidade of the activity, the member's
// id_socio, data_adesao today, data_saida empty, promocao, divida and
// total_pago 0.
//
// Both work in steps over ranges of members so a progress window can
// count; each statement throws ds::DbError on failure, so run them inside
// TDMDB::RunInTransaction to have all or nothing.
#include <QtGlobal>

#include <functional>

class TDMDB;

// Told after each step: how far the work has come (members looked at, or
// enrolments removed).
using BulkProgress = std::function<void(int done)>;

// Enrols in the activity every member not enrolled in it yet. Returns the
// number of enrolments added.
int EnrolAllMembers(TDMDB &dm, qint64 assocId, qint64 activityId, const BulkProgress &progress = {});

// Deletes the dues of the activity's enrolled members in it, then the
// activity's enrolments. Returns the number of enrolments removed.
int RemoveAllEnrolments(TDMDB &dm, qint64 assocId, qint64 activityId, const BulkProgress &progress = {});
