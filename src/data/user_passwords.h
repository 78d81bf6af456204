#pragma once
// The program users' passwords: checking a login, storing a new password
// and bringing the plain passwords of an earlier version's database to
// hashes (domain/password_hash). Nothing here keeps, logs or returns a
// password or a hash.
#include <QString>
#include <QVariant>

class TDMDB;
namespace ds {
class Connection;
class DataSet;
} // namespace ds

// The user a new program folder is made with, and its first password.
inline const QString DefaultUserLogin = QStringLiteral("vorel");
inline const QString DefaultUserPassword = QStringLiteral("vorel");

enum class LoginResult {
    UnknownLogin,       // no user has this login (letter case counts)
    WrongPassword,      // the login exists; the password is not its own
    LoggedIn,           // login and password match
    MustChangePassword, // they match, and the user must choose a new password first
};

// Checks `login` and `password` against the users table object `users`
// (fields login, password, mudar_password). When the login is found the
// table object is left standing on its row. A stored value that is not a
// hash matches no password.
LoginResult VerifyUserLogin(ds::DataSet &users, const QString &login, const QString &password);
LoginResult VerifyUserLogin(TDMDB &dm, const QString &login, const QString &password);

// What is wrong with a new password typed twice, as the message to show;
// empty when it may be stored. `old` is the password it replaces.
QString NewPasswordProblem(const QString &password, const QString &repeated, const QString &old);

// Stores the hash of `password` as the password of user `userId` and clears
// its mudar_password; the table object stays on that row. False when the
// user is not there or the row could not be stored (the server's refusal
// is reported by the table object's error hook).
bool SetUserPassword(ds::DataSet &users, const QVariant &userId, const QString &password);
bool SetUserPassword(TDMDB &dm, const QVariant &userId, const QString &password);

// Whether the default user still has the default password (the program
// then asks for a new one before anything else).
bool DefaultUserHasDefaultPassword(ds::DataSet &users);

// Replaces every stored password that is not a hash by its hash, in one
// transaction, and flags the default user to choose a new password when
// its password is still the default. Empty passwords are left empty (they
// open nothing). Returns how many passwords it hashed: none on a database
// already brought up to date. Throws ds::DbError when a statement fails,
// nothing changed.
int HashPlainPasswords(ds::Connection &db);
