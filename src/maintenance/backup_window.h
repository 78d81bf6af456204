#pragma once
// The backup window: a white fixed-size dialog with two picture buttons,
// the upper one backing the database up into the day's archive, the lower
// one restoring it from a .sql or .zip file the user chooses; below them
// the setting "Cifrar as cópias de segurança", which asks for the
// passphrase (typed twice) when it is turned on.
#include <QDialog>

class QCheckBox;
class QToolButton;

class TfmBackup : public QDialog {
    Q_OBJECT
public:
    explicit TfmBackup(QWidget *parent = nullptr);

    QToolButton *backupButton() const { return btnBackup_; }
    QToolButton *restoreButton() const { return btnRestore_; }
    QCheckBox *encryptBox() const { return chkEncrypt_; }

    // Closing is refused while a backup or restore runs (its waits let
    // window events through).
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void run(bool backup);
    void encryptionClicked(bool on);

    QToolButton *btnBackup_;
    QToolButton *btnRestore_;
    QCheckBox *chkEncrypt_;
    bool running_ = false;
};
