#pragma once
// The database account the program and its tools use on the private server.
// Each installation has its own: the account "tesselmar", with rights on the
// program's database only, and a random password kept in the folder's
// owner-only my.ini ([client] section, so the program, its tools and the
// owner's own scripts reach the database with
// `mariadb --defaults-file=AppData/mysql/my.ini tesselmar` and nothing
// else). The server's administrator (root) has a random password of its own,
// kept in the [tesselmar_admin] section.
#include <QString>
#include <QStringList>

struct ServerAccount {
    QString user;
    QString password;
    // False for an installation made before it had its own account: the
    // program then signs in as root with the old fixed password, and moves
    // the installation to its own account (MoveToOwnServerAccount).
    bool own = false;
};

// The account as this installation's my.ini says.
ServerAccount PrivateServerAccount();
// The same read from an option file's text.
ServerAccount ParseServerAccount(const QString &iniText);
// The administrator's account (root) from the [tesselmar_admin] section.
ServerAccount ParseAdminAccount(const QString &iniText);

// A new random password (letters and digits, so no quoting is ever needed).
QString NewServerPassword();

// The statements that give the server the program's account (rights on
// `tesselmar` only) and the administrator's (root), on the three local host
// names, with these passwords.
QStringList ProgramAccountStatements(const QString &password);
QStringList AdminAccountStatements(const QString &password);

// `iniText` with the program's account in its [client] section and the
// administrator's in [tesselmar_admin] (replacing any there).
QString WithServerAccounts(const QString &iniText, const QString &programPassword, const QString &rootPassword);
// Writes that into this installation's my.ini, owner-only, whole or not at
// all. False (with the reason) when it could not.
bool StoreServerAccounts(const QString &programPassword, const QString &rootPassword, QString *error);
