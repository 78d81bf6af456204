/*
 * Builds and runs the mail window's dialog. The constructor lays out fields at fixed positions.
 * send runs checksPass, then leaveOutMembersWithoutConsent (which may shorten the recipients),
 * then a fresh TFeedback, and calls logMessage only when the service took the message. The
 * attachment list and totalBytes_ change together: addAttachment adds to the total,
 * removeAttachment recomputes it from the listed files, and showTotal displays it. The sending_
 * flag is set for the whole of a send, so reject cannot close the window and send cannot start
 * again while the progress callback lets events run.
 */
#include "mail/send_feedback_window.h"

#include "data/data_module.h"
#include "data/member_consent.h"
#include "mail/account_choice.h"
#include "mail/mail_delivery.h"
#include "mail/mail_message.h"
#include "mail/mail_sender.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"
#include "ui/common/search_window.h"
#include "ui/common/window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Layout in pixels: captions start at Left and fields at FieldLeft, so a field of FieldWidth ends
// at 540 and the picture buttons beside it sit at 546 and 576 within the 680-wide window.
constexpr int Left = 16, LabelWidth = 100, FieldLeft = 120, FieldWidth = 420, Width = 680;

// Creates a bold navy heading 300 pixels wide and returns it so the caller can make it the buddy
// of the widget it heads.
QLabel *addSection(QWidget *window, const QString &text, int top)
{
    auto *heading = new QLabel(text, window);
    heading->setGeometry(Left, top, 300, 20);
    heading->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return heading;
}

// Puts a caption and a 24-pixel edit on one row; the caption sits 3 pixels lower so its text lines
// up with the edit's, and setBuddy ties it to the edit.
QLineEdit *addEdit(QWidget *window, const QString &caption, const QString &name, int top, int width)
{
    auto *label = new QLabel(caption, window);
    label->setGeometry(Left, top + 3, LabelWidth, 20);
    auto *edit = new QLineEdit(window);
    edit->setObjectName(name);
    edit->setGeometry(FieldLeft, top, width, 24);
    label->setBuddy(edit);
    return edit;
}

// A picture-only button; its hint names it for everyone.
QToolButton *addPictureButton(QWidget *window, const QString &name, int picture, const QString &hint, int left,
                              int top)
{
    auto *button = new QToolButton(window);
    button->setObjectName(name);
    button->setIcon(QIcon(EditorPicture(picture)));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setGeometry(left, top, 26, 24);
    return button;
}

} // namespace

const QStringList &MailCategories()
{
    // Built once on the first call and shared afterwards; the order here is the combo's order, so
    // the first entry is the one selected by default.
    static const QStringList categories{
        QStringLiteral("Relatar Bug"),        QStringLiteral("Questões FAQ"),
        QStringLiteral("Sugestões e/ou Melhorias"), QStringLiteral("Feedback"),
        QStringLiteral("Outros Assuntos"),    QStringLiteral("Assuntos Financeiros"),
        QStringLiteral("Dívidas"),            QStringLiteral("Parabéns e Feliz Aniversário!"),
        QStringLiteral("Aviso de Prazo"),     QStringLiteral("Pagamento de Quota")};
    return categories;
}

bool MailCategoryAboutDues(const QString &category)
{
    // Exact, case-sensitive matches against three entries of MailCategories; the combo's text is
    // what gets compared, so an entry renamed in one place must be renamed in the other too.
    return category == QStringLiteral("Dívidas") || category == QStringLiteral("Aviso de Prazo") ||
           category == QStringLiteral("Pagamento de Quota");
}

QString MembersLeftOutText(int count)
{
    // Uses the singular wording only for exactly 1; any other count, 0 included, takes the plural
    // text with the number.
    return count == 1 ? QStringLiteral("1 sócio sem consentimento para comunicações ficou de fora.")
                      : QStringLiteral("%1 sócios sem consentimento para comunicações ficaram de fora.").arg(count);
}

TfmSendFeedback::TfmSendFeedback(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSendFeedback"));
    setWindowTitle(QStringLiteral("Enviar Email ou Feedback"));
    setFixedSize(Width, 622);

    addSection(this, QStringLiteral("Informações Gerais"), 10);
    // Rows are 30 pixels apart, starting at 36: login 36, password 66, recipients 96, subject 126,
    // category 156.
    edtLogin_ = addEdit(this, QStringLiteral("De (Gmail):"), QStringLiteral("edtLogin"), 36, FieldWidth);
    auto *pick = addPictureButton(this, QStringLiteral("btnSelectGmail"), EditorSearch,
                                  QStringLiteral("Selecione o seu Gmail."), FieldLeft + FieldWidth + 6, 36);
    connect(pick, &QToolButton::clicked, this, &TfmSendFeedback::chooseAccount);
    auto *add = addPictureButton(this, QStringLiteral("btnAddGmail"), EditorInsert,
                                 QStringLiteral("Adicione o seu Gmail."), FieldLeft + FieldWidth + 36, 36);
    connect(add, &QToolButton::clicked, this, &TfmSendFeedback::addAccount);

    edtPassword_ = addEdit(this, QStringLiteral("Password:"), QStringLiteral("edtPassword"), 66, 220);
    edtPassword_->setEchoMode(QLineEdit::Password);

    edtToEmail_ = addEdit(this, QStringLiteral("Para (Gmail):"), QStringLiteral("edtToEmail"), 96, FieldWidth);
    // Starts with the feedback address; addMemberAddress appends after it with ';' unless the user
    // has cleared it.
    edtToEmail_->setText(FeedbackAddress());
    auto *member = addPictureButton(this, QStringLiteral("btnAddMemberEmail"), EditorSearch,
                                    QStringLiteral("Adicione o Email de um sócio através de uma pesquisa."),
                                    FieldLeft + FieldWidth + 6, 96);
    connect(member, &QToolButton::clicked, this, &TfmSendFeedback::addMemberAddress);

    edtSubject_ = addEdit(this, QStringLiteral("Assunto:"), QStringLiteral("edtSubject"), 126, FieldWidth);

    auto *categoryLabel = new QLabel(QStringLiteral("Categoria:"), this);
    categoryLabel->setGeometry(Left, 159, LabelWidth, 20);
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("Category"));
    category_->setGeometry(FieldLeft, 156, 260, 24);
    category_->addItems(MailCategories());
    // Index 0 is the first category; fillFrom may later set -1, which checksPass then refuses.
    category_->setCurrentIndex(0);
    categoryLabel->setBuddy(category_);

    auto *messageHeading = addSection(this, QStringLiteral("Mensagem"), 192);
    mmMensagem_ = new QPlainTextEdit(this);
    mmMensagem_->setObjectName(QStringLiteral("mmMensagem"));
    mmMensagem_->setTabChangesFocus(true); // Tab moves on, as in every field
    mmMensagem_->setGeometry(Left, 214, Width - 2 * Left, 170);
    mmMensagem_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageHeading->setBuddy(mmMensagem_);

    auto *filesHeading = addSection(this, QStringLiteral("Anexos*"), 394);
    listBox_ = new QListWidget(this);
    listBox_->setObjectName(QStringLiteral("ListBox1"));
    // 612 pixels wide (680 - 32 - 36), so it ends at 628 and leaves room for the attachment
    // buttons at 638.
    listBox_->setGeometry(Left, 416, Width - 2 * Left - 36, 92);
    listBox_->setToolTip(QStringLiteral("Press \"Del\" and choose a file to delete.\r\n"
                                        "Carregue em \"Delete\" e escolha um Ficheiro para eliminar."));
    // Lets eventFilter see the list's key presses, which is how the Delete key removes an
    // attachment.
    listBox_->installEventFilter(this);
    filesHeading->setBuddy(listBox_);
    listBox_->setAccessibleName(QStringLiteral("Anexos"));
    auto *addFile = addPictureButton(this, QStringLiteral("btnAddFile"), EditorInsert,
                                     QStringLiteral("Adicione um Ficheiro à lista de Ficheiros Anexados a enviar."),
                                     Width - Left - 26, 416);
    connect(addFile, &QToolButton::clicked, this, &TfmSendFeedback::addAttachment);
    auto *removeFile = addPictureButton(this, QStringLiteral("btnRemoveFile"), EditorDelete,
                                        QStringLiteral("Remova um Ficheiro Anexado da Lista"), Width - Left - 26,
                                        446);
    connect(removeFile, &QToolButton::clicked, this, &TfmSendFeedback::removeAttachment);

    lblSizeFiles_ = new QLabel(this);
    lblSizeFiles_->setObjectName(QStringLiteral("lblSizeFiles"));
    lblSizeFiles_->setGeometry(Left, 512, 260, 18);
    // lblSizeFiles_ must exist before showTotal runs; with no attachments yet it shows the zero
    // total beside the limit.
    showTotal();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbSending"));
    progress_->setAccessibleName(QStringLiteral("A enviar mensagem"));
    progress_->setGeometry(290, 512, Width - Left - 290, 18);
    // Holds a percentage; the send callback converts bytes sent into 0..100, and the bar is shown
    // only during a send.
    progress_->setRange(0, 100);
    progress_->hide();

    auto *note = new QLabel(QStringLiteral("*The total size of all Files, must be equal or under 10MB!\r\n"
                                           "*O tamanho total de todos os Anexos deve ser menor ou igual a 10MB!"),
                            this);
    note->setGeometry(Left, 534, Width - 2 * Left, 36);
    note->setStyleSheet(QStringLiteral("color: gray;"));

    btnSend_ = new QPushButton(QStringLiteral("Enviar"), this);
    btnSend_->setObjectName(QStringLiteral("btnSend"));
    btnSend_->setToolTip(QStringLiteral("Enviar email."));
    btnSend_->setGeometry(Width - Left - 196, 580, 94, 30);
    connect(btnSend_, &QPushButton::clicked, this, [this]() { send(); });
    btnClose_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setToolTip(QStringLiteral("Fechar Janela"));
    btnClose_->setGeometry(Width - Left - 94, 580, 94, 30);
    // Fechar goes through the overridden reject, so it is refused while sending_ is set, just as
    // Escape is.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    // On a small screen the window scrolls.
    FitFixedWindow(*this);
}

void TfmSendFeedback::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued so it runs after the show has been handled; with edtLogin_ as the context object, the
    // call is dropped if the edit no longer exists.
    QTimer::singleShot(0, edtLogin_, [this]() { edtLogin_->setFocus(); });
}

void TfmSendFeedback::reject()
{
    // The window stays while a message is on its way; closing it would free
    // what the sending still uses.
    if (!sending_)
        QDialog::reject();
}

bool TfmSendFeedback::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete on the list is taken; returning true keeps the key from reaching the list, and
    // every other event passes to the base class.
    if (watched == listBox_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeAttachment();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSendFeedback::fillFrom(const QString &recipients, const QString &category, const QString &subject,
                               const QString &message)
{
    edtToEmail_->setText(recipients);
    // findText gives -1 for a category that is no longer offered, which clears the selection.
    category_->setCurrentIndex(category_->findText(category));
    edtSubject_->setText(subject);
    mmMensagem_->setPlainText(message);
}

void TfmSendFeedback::setRecipients(const QString &recipients) { edtToEmail_->setText(recipients); }

QStringList TfmSendFeedback::attachments() const
{
    // The item texts are the full paths as addAttachment added them, in list order, which is also
    // the order they are sent in.
    QStringList paths;
    for (int i = 0; i < listBox_->count(); ++i)
        paths << listBox_->item(i)->text();
    return paths;
}

// ---------------------------------------------------------------- sending

bool TfmSendFeedback::checksPass()
{
    // One row per check: the condition, the warning and the field to focus. The rows are tried in
    // order, and only the first failure is reported.
    struct Check {
        bool failed;
        const char *warning;
        QWidget *focus;
    };
    const QString login = edtLogin_->text().trimmed();
    const QString domain = MailServiceSuffix(); // "@gmail.com"
    const Check checks[] = {
        {login.isEmpty(), "Introduza o seu Gmail.", edtLogin_},
        {!login.contains(domain.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive), "Só pode utilizar contas Gmail!",
         edtLogin_},
        {edtToEmail_->text().trimmed().isEmpty(), "Introduza o Email do Destinatário.", edtToEmail_},
        {!edtToEmail_->text().contains(QLatin1Char('@')), "Deve introduzir um email válido!", edtToEmail_},
        {edtPassword_->text().isEmpty(), "Introduza a sua Password.", edtPassword_},
        {edtSubject_->text().trimmed().isEmpty(), "Introduza o tipo de Assunto.", edtSubject_},
        {mmMensagem_->toPlainText().trimmed().isEmpty(), "Escreva a sua Mensagem.", mmMensagem_},
        {category_->currentIndex() < 0, "Escolha a Categoria da Mensagem.", category_},
    };
    for (const Check &check : checks) {
        if (check.failed) {
            // The warnings are UTF-8 literals, hence fromUtf8 for the accented text.
            ShowMessageDialog(QString::fromUtf8(check.warning), MsgKind::Warning, mbOK);
            check.focus->setFocus();
            return false;
        }
    }
    return true;
}

bool TfmSendFeedback::leaveOutMembersWithoutConsent()
{
    TDMDB *dm = DM();
    // Without the data module nothing can be matched, and a dues message goes to everyone, so both
    // cases pass unchanged.
    if (!dm || MailCategoryAboutDues(category_->currentText()))
        return true;
    const QStringList addresses = SplitAddresses(edtToEmail_->text());
    // Matches the typed addresses to members and sorts those members by consent; leftOut holds the
    // ones without it.
    const CommunicationAudience audience = CommunicationRecipients(*dm, MembersWithAddresses(*dm, addresses));
    if (audience.leftOut.isEmpty())
        return true;
    const QStringList kept = AddressesAllowed(addresses, audience);
    // Rewrites the edit as the kept addresses joined by ';', so the user's own separators and
    // spacing are not kept.
    edtToEmail_->setText(kept.join(QLatin1Char(';')));
    ShowMessageDialog(MembersLeftOutText(int(audience.leftOut.size())), MsgKind::Information, mbOK);
    // The count is always reported; the send goes on only if at least one address remains.
    if (!kept.isEmpty())
        return true;
    ShowMessageDialog(QStringLiteral("Nenhum destinatário deu consentimento para comunicações; a mensagem não foi "
                                     "enviada."),
                      MsgKind::Warning, mbOK);
    edtToEmail_->setFocus();
    return false;
}

bool TfmSendFeedback::send()
{
    // The checks run before the consent filter, so recipients are rewritten only for a message
    // that is otherwise ready; sending_ refuses a second send while one is running.
    if (sending_ || !checksPass() || !leaveOutMembersWithoutConsent())
        return false;
    sending_ = true;
    btnSend_->setEnabled(false);
    btnClose_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();

    // A fresh sender for each send, since one TFeedback sends only once.
    TFeedback feedback;
    // The upload reports its progress every few milliseconds; the window
    // repaints and answers meanwhile (its buttons are off until the end).
    feedback.setProgress([this](qint64 sent, qint64 total) {
        // The product is computed in 64 bits before dividing: 2621440 of 10485760 bytes gives
        // 262144000 / 10485760 = 25 percent. A zero total leaves the bar unchanged.
        if (total > 0)
            progress_->setValue(int(sent * 100 / total));
        QCoreApplication::processEvents();
    });
    // Puts the category in front, giving for example "[Feedback] - Olá"; the log keeps subject and
    // category as separate fields.
    const QString subject = QStringLiteral("[") + category_->currentText() + QStringLiteral("] - ") +
                            edtSubject_->text();
    // announce is true, so TFeedback itself shows both success and failure.
    const bool sent = feedback.Send(edtLogin_->text().trimmed(), edtPassword_->text(), true, attachments(),
                                    mmMensagem_->toPlainText(), subject, edtToEmail_->text());
    if (sent)
        logMessage();

    // Reached on success and failure alike, so the controls always come back; the recipients edit
    // may still show the consent-filtered list.
    progress_->hide();
    btnSend_->setEnabled(true);
    btnClose_->setEnabled(true);
    sending_ = false;
    return sent;
}

void TfmSendFeedback::logMessage()
{
    TDMDB *dm = DM();
    if (!dm)
        return;
    ds::DataSet *log = dm->ztEmails;
    // Only a table that this method opened is closed again at the end.
    const bool wasOpen = log->isActive();
    // The message went whatever happens here: a log row that cannot be
    // stored is said plainly, never taken for a failed send.
    try {
        if (!wasOpen)
            log->open();
        // The log's columns hold 80 characters; a longer recipients text or
        // subject is kept in part rather than losing the whole entry.
        log->append();
        log->setValue(QStringLiteral("email_destino"), edtToEmail_->text().left(80));
        log->setValue(QStringLiteral("assunto"), edtSubject_->text().left(80));
        log->setValue(QStringLiteral("assunto_detalhe"), category_->currentText());
        log->setValue(QStringLiteral("mensagem"), mmMensagem_->toPlainText());
        log->setValue(QStringLiteral("data_envio"), QDate::currentDate());
        log->setValue(QStringLiteral("enabled"), 0);
        // A row the table refuses to post is cancelled, so no half-filled row stays pending.
        if (!log->post())
            log->cancel();
    } catch (const std::exception &e) {
        // The appended row may still be pending when a setter or post throws; it is dropped before
        // the warning is shown.
        if (log->isEditing())
            log->cancel();
        ShowMessageDialog(QStringLiteral("A mensagem foi enviada, mas não foi possível registá-la na Lista de Correio "
                                         "Enviado.\r\n\r\n") +
                              QString::fromUtf8(e.what()),
                          MsgKind::Warning, mbOK);
    }
    if (!wasOpen && log->isActive())
        log->close();
}

// ---------------------------------------------------------------- accounts and recipients

void TfmSendFeedback::chooseAccount()
{
    // Empty when the user chose nothing, in which case the fields stay as they were.
    const std::optional<MailAccount> account = ChooseMailAccount();
    if (!account)
        return;
    edtLogin_->setText(account->address);
    edtPassword_->setText(account->password);
    edtLogin_->setFocus();
}

// Opens the account form by the class name registered in RegisterMailLogWindows.
void TfmSendFeedback::addAccount() { OpenWindow(QStringLiteral("TfmFormularioGmail"), true); }

void TfmSendFeedback::addMemberAddress()
{
    TDMDB *dm = DM();
    // Needs the member table open, since the search runs over it.
    if (!dm || !dm->ztSocio->isActive())
        return;
    ds::DataSet *members = dm->ztSocio;
    if (OpenSearchWindow(members, QStringLiteral("nome"), QStringLiteral("Nome"), QStringLiteral("socio")) !=
        QDialog::Accepted)
        return;
    // Reads one field of the member table's current record as text.
    auto text = [members](const char *field) { return members->value(QString::fromLatin1(field)).toString(); };
    QString address = text("email").trimmed();
    if (address.isEmpty()) {
        const QString question = QStringLiteral("Este Sócio não possui email!\r\n\r\nContactos:\r\nTelemóvel:  ") +
                                 text("telemovel") + QStringLiteral("\r\nTelefone:  ") + text("telefone") +
                                 QStringLiteral("\r\nFax:  ") + text("fax") +
                                 QStringLiteral("\r\n\r\nDeseja Inserir o Email do Sócio?");
        if (ShowMessageDialog(question, MsgKind::Confirmation, mbYes | mbNo) != mbYes)
            return;
        // After the member form closes, the email is read again from the same record; if it is
        // still empty, nothing is added.
        OpenWindow(QStringLiteral("TfmFormularioSocio"), true);
        address = text("email").trimmed();
    }
    if (address.isEmpty())
        return;
    const QString recipients = edtToEmail_->text();
    // Appends the address after any existing recipients with ';', or sets it alone when the edit
    // is empty.
    edtToEmail_->setText(recipients.isEmpty() ? address : recipients + QLatin1Char(';') + address);
}

// ---------------------------------------------------------------- attachments

void TfmSendFeedback::addAttachment()
{
    FileChoice choice;
    choice.title = QStringLiteral("Adicionar Anexo");
    const QString path = ChooseFileToOpen(choice);
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return;
    const qint64 size = QFileInfo(path).size();
    // The new total must stay strictly below the limit: with 9437184 bytes listed, a 1048576-byte
    // file makes 10485760, which is refused. A path already in the list is added and counted
    // again.
    if (totalBytes_ + size < AttachmentLimit) {
        totalBytes_ += size;
        listBox_->addItem(path);
        showTotal();
    } else {
        ShowMessageDialog(QStringLiteral("O tamanho de todos os Anexos não pode ser maior do que 10MB!\r\n\r\n"
                                         "Elimine alguns Anexos da lista..."),
                          MsgKind::Warning, mbOK);
        listBox_->setFocus();
    }
}

void TfmSendFeedback::removeAttachment()
{
    QListWidgetItem *item = listBox_->currentItem();
    // Needs a current item that is also selected; otherwise nothing is removed.
    if (!item || !item->isSelected())
        return;
    // Deleting the item takes it out of the list widget.
    delete item;
    // The total is summed again from the listed files rather than reduced, so each file counts at
    // its current size, and a file that no longer exists counts as 0.
    totalBytes_ = 0;
    for (const QString &path : attachments())
        totalBytes_ += QFileInfo(path).size();
    showTotal();
}

void TfmSendFeedback::showTotal()
{
    // Shown as "(used - limit)", both in FileSizeText's format.
    lblSizeFiles_->setText(QStringLiteral("(") + FileSizeText(totalBytes_) + QStringLiteral(" - ") +
                           FileSizeText(AttachmentLimit) + QStringLiteral(")"));
}
