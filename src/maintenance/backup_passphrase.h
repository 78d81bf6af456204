#pragma once
// Encrypted backups: the setting "Cifrar as cópias de segurança" (in the
// program folder's tesselmar.ini) and the passphrase of the program's own
// backups, kept in a file of the data folder only its owner may read
// (AppData/frase_backup), written when the user turns the setting on in the
// backup window. With the setting on, every backup the program makes (the
// button, the exit backup, the command line's, the copy before a restore)
// is encrypted with it; a backup copied off the computer cannot be read
// without the passphrase.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

// A new passphrase needs at least this many characters.
constexpr int MinimumPassphraseLength = 8;

// What a restore says when the passphrase given does not open the copy.
QString WrongPassphraseText();

// Whether backups are encrypted (the setting).
bool BackupEncryptionOn();
// Where the installation's backup passphrase is kept.
QString BackupPassphraseFile();
// Turns the setting on with `passphrase`, written owner-only first; false,
// with the reason, when it could not be kept (the setting stays off).
bool TurnBackupEncryptionOn(const QByteArray &passphrase, QString *error);
// Turns the setting off and removes the kept passphrase (the copies made
// meanwhile still need it to be restored).
void TurnBackupEncryptionOff();
// The passphrase the program's backups are made with: empty when the
// setting is off; when it is on, the kept one, or empty with the reason in
// `error` when it is missing or no longer owner-only (no backup is then
// made in plain).
QByteArray InstallationBackupPassphrase(QString *error);

// Why `passphrase` is not good enough for a new backup, or empty.
QString NewPassphraseProblem(const QByteArray &passphrase);

// The window asking for a passphrase, never shown as typed: one field to
// open a copy, two (typed twice) for a new one.
class PassphraseDialog : public QDialog {
    Q_OBJECT
public:
    PassphraseDialog(const QString &text, bool newOne, QWidget *parent = nullptr);

    QLineEdit *passphraseEdit() const { return edit_; }
    QLineEdit *repeatEdit() const { return repeat_; } // null unless a new one
    QByteArray passphrase() const;
    void accept() override; // refused (with the reason shown) while not valid

private:
    QLineEdit *edit_;
    QLineEdit *repeat_ = nullptr;
    QLabel *problem_;
};

// Asks for a passphrase through RunModal; nothing when the user cancelled.
std::optional<QByteArray> AskPassphrase(const QString &text, bool newOne, QWidget *parent = nullptr);
