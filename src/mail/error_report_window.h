#pragma once
// The error report: the text composed for an error nothing else caught,
// where the user adds what they were doing, and the files to send with it.
#include "ui/common/borderless_dialog.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfmMessageErrorReport : public BorderlessDialog {
    Q_OBJECT
public:
    explicit TfmMessageErrorReport(QWidget *parent = nullptr);

    QPlainTextEdit *message() const { return mmMensagem_; }
    // What went wrong and what to do, in plain words, shown above the
    // report (the report keeps the server's own words); hidden when empty.
    void setExplanation(const QString &text);
    QString explanation() const;
    // The account chosen with the search button, and its password.
    QString account() const { return account_; }
    void setAccount(const QString &account, const QString &password);
    QStringList attachments;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void chooseAccount();
    void send();

    QLabel *gmail_;
    QLabel *explanation_;
    QPlainTextEdit *mmMensagem_;
    QPushButton *btnSend_;
    QPushButton *btnCancel_;
    QLabel *caption_;
    QString account_;
    QString password_;
    bool sending_ = false;
};
