#pragma once
// How much the register holds, as a restore tells what it will replace.
#include <QtGlobal>

namespace ds {
class Connection;
}

struct RegisterCounts {
    qlonglong members = 0;
    qlonglong activities = 0;
    qlonglong dues = 0;
    qlonglong receipts = 0;
};

// Counts the stored members, activities, dues and receipts. Throws
// ds::DbError.
RegisterCounts CountRegister(ds::Connection &db);
