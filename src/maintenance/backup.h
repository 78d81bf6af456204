#pragma once
// Backup and restore of the database through the private server's own dump
// tool and client, with dumps kept zipped in the backup folder, encrypted
// with a passphrase when one is given (backup_passphrase.h).
#include <QByteArray>
#include <QString>

class TObj_Backup {
public:
    // Backup (`backup` true): dumps `database` into `file` - or, when `file`
    // is a folder (ends with '/'), into "backup_<dd-MM-yyyy>.sql" there -
    // and zips it into the same name with ".zip", replacing that day's
    // earlier archive only when the new dump worked; the dump is deleted.
    // Restore (`backup` false): feeds a .sql file, or the dump inside an
    // archive (known by its first bytes), to the client in its sandbox, once
    // the dump is found to be a complete dump of this program's database
    // (CheckDumpFile); an empty
    // `file` asks the user for one, then whether it may replace what is
    // stored (RestoreQuestion). Before anything is replaced the current
    // database is kept in "antes_restauro_<dd-MM-yyyy_HHmmss>.zip" in the
    // backup folder; an archive with an entry that would leave its folder is
    // refused whole; when the client fails part-way that copy is applied
    // again. The open table objects are re-read afterwards. True when the
    // tool ran and succeeded; failures are shown in a warning. A run started
    // while another is waiting for its tool returns false at once.
    // `passphrase`: a backup's archive is encrypted with it (AES-256) unless
    // it is empty; a restore opens an encrypted archive with it, and when it
    // is empty with the installation's passphrase or else one the user types
    // (AskPassphrase). A passphrase that does not open the copy is told
    // (WrongPassphraseText) and nothing is changed.
    bool BackupRestore(const QString &host, const QString &user, bool backup, bool showSuccess, const QString &file,
                       const QString &toolsDir, const QString &database, const QString &password,
                       const QByteArray &passphrase = {});

    // "backup_" + the date as dd-MM-yyyy.
    static QString DatedBackupBaseName();
    // "antes_restauro_" + the date and time as dd-MM-yyyy_HHmmss: the copy
    // made before a restore, never taken for a daily backup.
    static QString SafetyBackupBaseName();
};

// BackupRestore with this installation's values: host "localhost", its own
// account (PrivateServerAccount), the file AppData/db_backup/ (a backup gets the dated name, a
// restore asks), the tools in AppData/mysql/bin/, database "tesselmar".
// A backup is encrypted with the installation's passphrase when the setting
// is on (and refused, with a warning, when that passphrase is unusable).
bool BackupRestoreInstallation(bool backup, bool showSuccess);

// Removes what an archive's writing leaves when the program is killed
// half-way ("<name>.zip.part…") from `folder`; run at start, while this
// instance holds the installation's lock. Returns how many were removed.
int RemoveInterruptedArchives(const QString &folder);

// The exit backup: backup without a success message into
// AppData/db_backup/ with this installation's tools.
bool RunDefaultBackup();

// The same backup into `target`: a folder (ending in '/') takes the dated
// name, a file names the archive (".zip" put in place of its extension).
// Returns the archive's path; empty after the failure was told. Two
// backups of one installation (the exit backup, a command's) never write
// at once: the second waits for the first. Encrypted with `passphrase`, or
// when it is empty as the installation's setting says.
QString BackupInstallationTo(const QString &target, const QByteArray &passphrase = {});

// The restore of `file` without asking (the caller asked): its safety copy,
// its checks and its messages as BackupRestore's, an encrypted archive
// opened with `passphrase`.
bool RestoreInstallationFrom(const QString &file, const QByteArray &passphrase = {});

// Whether `file` is an archive whose content needs a passphrase.
bool IsEncryptedBackup(const QString &file);
// Empty when `file` is not encrypted or `passphrase` opens it; else what to
// tell (the passphrase missing, or WrongPassphraseText()). Nothing is
// extracted.
QString ArchivePassphraseProblem(const QString &file, const QByteArray &passphrase);

// Whether `file` is a dump this program can restore, or an archive holding
// one: empty when it is, else why not. Nothing is changed.
QString RestoreFileProblem(const QString &file);
