/*
 * Keeps the setting that turns backup encryption on, the passphrase file that goes with it, and
 * the window that asks the user for a passphrase. Turning the setting on checks the new
 * passphrase, writes the file owner-only and only then sets the key. Turning it off clears the key
 * before removing the file. InstallationBackupPassphrase reads the key first and the file only
 * when the key is on, so a leftover file is ignored while encryption is off. PassphraseDialog does
 * its checks in accept, so AskPassphrase returns only text that passed them.
 */
#include "maintenance/backup_passphrase.h"

#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/prompt/prompt.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString EncryptKey = QStringLiteral("Backup/Cifrar");

} // namespace

QString WrongPassphraseText() { return QStringLiteral("A frase-passe não abre esta cópia."); }

// A missing key reads as false, so encryption stays off until TurnBackupEncryptionOn has set it.
bool BackupEncryptionOn() { return QSettings(SettingsFile(), QSettings::IniFormat).value(EncryptKey, false).toBool(); }

QString BackupPassphraseFile() { return AppDir() + QStringLiteral("AppData/frase_backup"); }

bool TurnBackupEncryptionOn(const QByteArray &passphrase, QString *error)
{
    // The check comes first, so a refused passphrase leaves both the file and the setting as they
    // were.
    if (const QString problem = NewPassphraseProblem(passphrase); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // The file is written before the key is set. A failed write returns with
    // WriteOwnerOnlySecret's reason, and the setting is never switched on.
    if (!WriteOwnerOnlySecret(BackupPassphraseFile(), passphrase, error))
        return false;
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(EncryptKey, true);
    settings.sync();
    return true;
}

void TurnBackupEncryptionOff()
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(EncryptKey, false);
    settings.sync();
    // The key goes off before the file is removed, so even if the removal fails,
    // InstallationBackupPassphrase returns empty and backups are made plain.
    QFile::remove(BackupPassphraseFile());
}

QByteArray InstallationBackupPassphrase(QString *error)
{
    // Cleared first, so an empty `error` always means no problem, including when the setting is
    // off.
    if (error)
        error->clear();
    if (!BackupEncryptionOn())
        return {};
    QString why;
    const QByteArray passphrase = ReadOwnerOnlySecret(BackupPassphraseFile(), &why);
    // An empty result with the setting on is the failure case. The caller tells it apart from
    // "off" by `error` being filled with ReadOwnerOnlySecret's reason.
    if (passphrase.isEmpty() && error)
        *error = QStringLiteral("As cópias de segurança são cifradas, mas a frase-passe guardada não pôde ser usada: "
                                "%1 Volte a activar \"Cifrar as cópias de segurança\" na janela de backup.")
                     .arg(why);
    return passphrase;
}

QString NewPassphraseProblem(const QByteArray &passphrase)
{
    // Counts UTF-16 units of the decoded text, not bytes: "ação1234" passes with 8 characters
    // although it is 10 bytes.
    if (QString::fromUtf8(passphrase).size() < MinimumPassphraseLength)
        return QStringLiteral("A frase-passe deve ter pelo menos %1 caracteres.").arg(MinimumPassphraseLength);
    if (passphrase.contains('\0') || passphrase.contains('\n') || passphrase.contains('\r'))
        return QStringLiteral("A frase-passe deve ser uma só linha de texto.");
    return {};
}

PassphraseDialog::PassphraseDialog(const QString &text, bool newOne, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFrasePasse"));
    setWindowTitle(QStringLiteral("Frase-passe da cópia de segurança"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(text, this);
    intro->setObjectName(QStringLiteral("lblText"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    // A line edit that never shows what is typed.
    auto field = [this, form](const QString &name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        edit->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        form->addRow(label, edit);
        return edit;
    };
    edit_ = field(QStringLiteral("edtFrasePasse"), QStringLiteral("&Frase-passe:"));
    // Only a new passphrase gets the second field. accept uses a non-null repeat_ to choose the
    // stricter checks.
    if (newOne) {
        repeat_ = field(QStringLiteral("edtRepetir"), QStringLiteral("&Repetir a frase-passe:"));
        const QString hint = QStringLiteral("Pelo menos %1 caracteres. Sem ela as cópias não podem ser restauradas: "
                                            "guarde-a num lugar seguro.")
                                 .arg(MinimumPassphraseLength);
        edit_->setToolTip(hint);
        edit_->setAccessibleDescription(hint);
    }
    layout->addLayout(form);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("lblProblem"));
    problem_->setStyleSheet(QStringLiteral("color: darkred;"));
    problem_->setWordWrap(true);
    // Stays hidden until accept refuses something.
    problem_->hide();
    layout->addWidget(problem_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Routed to the overridden accept, which may keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &PassphraseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PassphraseDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

// The UTF-8 bytes of the field, so the same typed text gives the same bytes when a copy is made
// and when it is opened.
QByteArray PassphraseDialog::passphrase() const { return edit_->text().toUtf8(); }

void PassphraseDialog::accept()
{
    QString problem;
    // Empty is refused in both modes. With repeat_ set, NewPassphraseProblem runs next, and the
    // mismatch is tested only when it found nothing. For example, "abc" typed twice shows the
    // length message, not the mismatch. When opening a copy, any non-empty text passes.
    if (edit_->text().isEmpty())
        problem = QStringLiteral("Escreva a frase-passe.");
    else if (repeat_ && (problem = NewPassphraseProblem(passphrase())).isEmpty() && repeat_->text() != edit_->text())
        problem = QStringLiteral("As duas frases-passe não são iguais.");
    // A refusal keeps the dialog open with the reason shown and focus back on the first field.
    if (!problem.isEmpty()) {
        problem_->setText(problem);
        problem_->show();
        edit_->setFocus();
        return;
    }
    QDialog::accept();
}

std::optional<QByteArray> AskPassphrase(const QString &text, bool newOne, QWidget *parent)
{
    PassphraseDialog dialog(text, newOne, parent);
    // Cancel or closing gives nullopt. An accepted result is never empty, because accept refuses
    // empty text.
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.passphrase();
}
