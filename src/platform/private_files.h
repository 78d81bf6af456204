#pragma once
// The club's data is its members' personal data: the files the program
// makes (backups, the copies before a restore, the SQL trace, exports) are
// readable by the folder's owner only, and so is the data folder.
#include <QString>

// Every file and folder this process creates from now on is its owner's
// alone (umask 077). Called first thing by the program and by its set-up.
void KeepNewFilesPrivate();

// An installation made before this: the data folder becomes owner-only
// (0700), and the backups and the SQL trace already in it owner-readable
// only (0600). Returns how many permissions it changed.
int MakeInstallationPrivate(const QString &appDataFolder);
