/*
 * Creates new passwords, runs the program-account statements, stores both passwords, then runs the
 * root statements; any database error becomes the returned reason.
 */
#include "app/server_account_move.h"

#include "platform/dataset/connection.h"
#include "platform/server/server_account.h"

bool MoveToOwnServerAccount(ds::Connection &db, QString *error)
{
    // An installation that already has its own account runs no statement.
    if (PrivateServerAccount().own)
        return true;
    const QString programPassword = NewServerPassword(), rootPassword = NewServerPassword();
    try {
        for (const QString &statement : ProgramAccountStatements(programPassword))
            db.exec(statement);
        if (!StoreServerAccounts(programPassword, rootPassword, error))
            return false;
        for (const QString &statement : AdminAccountStatements(rootPassword))
            db.exec(statement);
    } catch (const ds::DbError &e) {
        // `error` may be null: the reason is then dropped.
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
