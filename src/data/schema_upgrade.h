#pragma once
// Brings a database made by an earlier version of the program up to this
// version's schema. Every step looks at what is there first, so it runs at
// every start (and after a restore) and changes nothing on a database that
// is already current.
#include <QStringList>

namespace ds {
class Connection;
}

struct UpgradeResult {
    // What the user must be told and do (empty when nothing is pending).
    QStringList notices;
};

// Throws ds::DbError when a step fails; each step is whole or not done.
UpgradeResult UpgradeDatabase(ds::Connection &db);

// Enrolments of one member in one activity that cannot be merged without
// a choice (their dates or discount differ): one text per member and
// activity, "<member> em <activity> (n inscrições)".
QStringList DuplicateEnrolmentsToResolve(ds::Connection &db);
