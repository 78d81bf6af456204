/*
 * Checks logins against the users table object, stores new passwords as hashes, and converts plain
 * passwords left in the database into hashes. The table-object functions locate the user's row and
 * leave the object on it. The two TDMDB overloads pass the data module's users table object to
 * them. HashPlainPasswords works on the connection directly: a cheap unlocked scan decides whether
 * any work exists, and only then does a transaction lock, hash and update the rows it finds.
 */
#include "data/user_passwords.h"

#include "data/data_module.h"
#include "domain/password_hash.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"

#include <QList>
#include <QSqlQuery>

namespace {

const QString LoginField = QStringLiteral("login");
const QString PasswordField = QStringLiteral("password");
const QString MustChangeField = QStringLiteral("mudar_password");

// One stored plain password; isDefault marks the default user still holding the default password,
// which the update then flags to choose a new one.
struct PlainPassword {
    QVariant id;
    QString password;
    bool isDefault;
};

// The users whose stored password is a plain text (`lock`: their rows
// locked for the transaction in course).
QList<PlainPassword> plainPasswords(ds::Connection &db, bool lock)
{
    QList<PlainPassword> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, login, password FROM utilizadores") +
                          (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    while (q.next()) {
        const QString password = q.value(2).toString();
        // Empty passwords stay empty, and values already hashed are skipped, so running this again
        // never hashes a hash.
        if (password.isEmpty() || IsPasswordHash(password))
            continue;
        out.append(
            {q.value(0), password, q.value(1).toString() == DefaultUserLogin && password == DefaultUserPassword});
    }
    return out;
}

} // namespace

LoginResult VerifyUserLogin(ds::DataSet &users, const QString &login, const QString &password)
{
    // locate compares texts exactly: a login typed in another letter case
    // is another login.
    if (login.isEmpty() || !users.locate(LoginField, login))
        return LoginResult::UnknownLogin;
    // An empty typed password is refused before any hash comparison.
    if (password.isEmpty() || !VerifyPassword(password, users.value(PasswordField).toString()))
        return LoginResult::WrongPassword;
    // Checked only after the password matched, so a wrong password never reveals the flag; a table
    // without the field logs in normally.
    if (users.hasField(MustChangeField) && users.value(MustChangeField).toInt() != 0)
        return LoginResult::MustChangePassword;
    return LoginResult::LoggedIn;
}

LoginResult VerifyUserLogin(TDMDB &dm, const QString &login, const QString &password)
{
    return VerifyUserLogin(*dm.ztUtilizadores, login, password);
}

QString NewPasswordProblem(const QString &password, const QString &repeated, const QString &old)
{
    if (password.isEmpty())
        return QStringLiteral("A nova password não pode ficar vazia!");
    if (password != repeated)
        return QStringLiteral("As duas passwords escritas não são iguais!\r\nEscreva a nova password duas vezes.");
    if (password == old)
        return QStringLiteral("A nova password tem de ser diferente da anterior!");
    return {};
}

bool SetUserPassword(ds::DataSet &users, const QVariant &userId, const QString &password)
{
    if (password.isEmpty() || !users.locate(QStringLiteral("id"), userId))
        return false;
    users.edit();
    users.setValue(PasswordField, HashPassword(password));
    if (users.hasField(MustChangeField))
        users.setValue(MustChangeField, 0);
    if (users.post())
        return true;
    // A failed post may leave the row in edit state; cancelling drops the unsaved hash so the
    // table object is not left mid-edit.
    if (users.isEditing())
        users.cancel();
    return false;
}

bool SetUserPassword(TDMDB &dm, const QVariant &userId, const QString &password)
{
    return SetUserPassword(*dm.ztUtilizadores, userId, password);
}

bool DefaultUserHasDefaultPassword(ds::DataSet &users)
{
    // The first row with the default login decides; with no such row the answer is false.
    for (int row = 0; row < users.rowCount(); ++row)
        if (users.value(row, LoginField).toString() == DefaultUserLogin)
            return VerifyPassword(DefaultUserPassword, users.value(row, PasswordField).toString());
    return false;
}

int HashPlainPasswords(ds::Connection &db)
{
    // Read first without a lock: a database already brought up to date
    // opens no transaction.
    if (plainPasswords(db, false).isEmpty())
        return 0;
    db.exec(QStringLiteral("START TRANSACTION"));
    try {
        // Read again with FOR UPDATE inside the transaction, so the rows hashed are those as they
        // stand now and cannot change before COMMIT; the count returned is of this list.
        const QList<PlainPassword> plain = plainPasswords(db, true);
        for (const PlainPassword &p : plain)
            db.exec(QStringLiteral("UPDATE utilizadores SET password = ?, mudar_password = IF(?, 1, mudar_password) "
                                   "WHERE id = ?"),
                    {HashPassword(p.password), p.isDefault ? 1 : 0, p.id});
        db.exec(QStringLiteral("COMMIT"));
        return int(plain.size());
    } catch (...) {
        // Any failure, HashPassword's included, undoes every update already made, then passes the
        // exception on.
        db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}
