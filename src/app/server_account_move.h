#pragma once
// An installation made before each had its own database account is moved
// to one at its first start of this version.
#include <QString>

namespace ds {
class Connection;
}

// With `db` signed in as root (the old fixed password): makes the program's
// own account, stores both new passwords in my.ini and only then gives root
// its new password, so a failure half-way leaves the old way working and the
// next start tries again. True when the installation has its own account
// (now or already); false with the reason otherwise.
bool MoveToOwnServerAccount(ds::Connection &db, QString *error);
