#pragma once
// The mail window: a message with a category, recipients and attachments,
// sent from one of the user's mail accounts and logged in `emails` once the
// service took it. A message not about dues leaves out the members who did
// not consent to communications, and says how many.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The attachments together stay below this many bytes (10 MB).
inline constexpr qint64 AttachmentLimit = 10485760;

// The categories offered, the first selected when the window opens.
const QStringList &MailCategories();
// Whether a message of the category is about the members' dues ("Dívidas",
// "Aviso de Prazo", "Pagamento de Quota"): such a message goes to members
// whatever they answered about communications.
bool MailCategoryAboutDues(const QString &category);
// "3 sócios sem consentimento para comunicações ficaram de fora."
QString MembersLeftOutText(int count);

class TfmSendFeedback : public QDialog {
    Q_OBJECT
public:
    // Opens with the maker's feedback address as the recipient.
    explicit TfmSendFeedback(QWidget *parent = nullptr);

    // Fills the window from a logged message: recipients, the category (none
    // selected when it is not offered any more), subject and text.
    void fillFrom(const QString &recipients, const QString &category, const QString &subject,
                  const QString &message);
    void setRecipients(const QString &recipients);

    // The attachment list and the running total of its sizes.
    QStringList attachments() const;
    qint64 attachmentBytes() const { return totalBytes_; }

    // Runs the checks and, when they pass, sends and logs ("Enviar").
    // True when the message was sent.
    bool send();
    void addAttachment(); // asks for a file
    void removeAttachment();
    void addMemberAddress();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checksPass();
    // The recipients less the members without consent to communications
    // (the edit shows what is left); false when nobody is left.
    bool leaveOutMembersWithoutConsent();
    void chooseAccount();
    void addAccount();
    void logMessage();
    void showTotal();

    QLineEdit *edtLogin_;
    QLineEdit *edtPassword_;
    QLineEdit *edtToEmail_;
    QLineEdit *edtSubject_;
    QComboBox *category_;
    QPlainTextEdit *mmMensagem_;
    QListWidget *listBox_;
    QLabel *lblSizeFiles_;
    QProgressBar *progress_;
    QPushButton *btnSend_;
    QPushButton *btnClose_;
    bool sending_ = false;
    qint64 totalBytes_ = 0;
};
