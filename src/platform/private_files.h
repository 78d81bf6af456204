#pragma once
// The club's data is its members' personal data: the files the program
// makes (the database, backups, the copies before a restore, the SQL trace,
// exports, photos, letters) are readable by the folder's owner only, and so
// is the data folder.
#include <QByteArray>
#include <QString>

// Every file and folder this process creates from now on is its owner's
// alone (umask 077), and so is every file of a database server it starts
// (the server sets its own mask from UMASK and UMASK_DIR, which its
// children inherit). Called first thing by the program, its command line
// and its set-up.
void KeepNewFilesPrivate();

// An installation made before this: every file and folder under the data
// folder, the folder itself included, loses what its group and others may
// do with it (folders 0700, files 0600 at most); nothing is ever loosened
// and links are not followed. Returns how many permissions it changed.
int MakeInstallationPrivate(const QString &appDataFolder);

// Reads a secret (a passphrase) kept in `path`, which must be a file that
// only its owner may read or write: a file its group or others can read or
// write is refused. One line end at the end is not part of the secret.
// Empty, with the reason in `error`, when it is refused or cannot be read.
QByteArray ReadOwnerOnlySecret(const QString &path, QString *error);

// Writes `secret` into `path` as a file only its owner may read and write
// (0600), replacing what was there. False, with the reason, when it fails.
bool WriteOwnerOnlySecret(const QString &path, const QByteArray &secret, QString *error);
