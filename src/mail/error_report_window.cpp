/*
 * A fixed-layout dialog for sending an error report by mail. The search button picks the sending
 * account, which fills account_ and password_. setExplanation inserts an optional database
 * explanation and moves every widget below it down by hand. send then hands the typed description
 * to TFeedback. While sending, events keep being processed, and the sending_ flag guards both a
 * second send and closing the dialog.
 */
#include "mail/error_report_window.h"

#include "mail/account_choice.h"
#include "mail/mail_delivery.h"
#include "mail/mail_sender.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

// Every widget has an absolute position and there is no layout, which is why setExplanation has to
// move each widget below the explanation itself.
TfmMessageErrorReport::TfmMessageErrorReport(QWidget *parent)
    : BorderlessDialog(QColor(224, 232, 245), BackgroundPicture(), parent)
{
    setObjectName(QStringLiteral("fmMessageErrorReport"));
    setWindowTitle(QStringLiteral("Formulário Relatório de Erros"));

    auto *title = new QLabel(QStringLiteral("Tesselmar - Relatório de Erros"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(16, 10, 448, 22);
    title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 11pt;"));

    auto *gmailCaption = new QLabel(QStringLiteral("Gmail:"), this);
    gmailCaption->setGeometry(16, 40, 50, 20);
    gmail_ = new QLabel(this);
    gmail_->setObjectName(QStringLiteral("lblGmail"));
    gmail_->setGeometry(66, 40, 350, 20);
    auto *search = new QToolButton(this);
    search->setObjectName(QStringLiteral("btnSearchSmall"));
    search->setToolTip(QStringLiteral("Procurar Registo"));
    search->setAccessibleName(search->toolTip()); // a picture only: its hint names it
    search->setGeometry(424, 38, 24, 24);
    connect(search, &QToolButton::clicked, this, &TfmMessageErrorReport::chooseAccount);

    explanation_ = new QLabel(this);
    explanation_->setObjectName(QStringLiteral("lblExplanation"));
    explanation_->setTextFormat(Qt::PlainText);
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explanation_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    explanation_->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // The label stays hidden until setExplanation gives it some text.
    explanation_->hide();

    auto *caption = new QLabel(QStringLiteral("Descrição do Problema"), this);
    // Kept as a member only so that setExplanation can move it.
    caption_ = caption;
    caption->setGeometry(16, 66, 300, 18);
    mmMensagem_ = new QPlainTextEdit(this);
    mmMensagem_->setObjectName(QStringLiteral("mmMensagem"));
    mmMensagem_->setTabChangesFocus(true); // Tab moves on, as in every field
    caption->setBuddy(mmMensagem_);
    mmMensagem_->setGeometry(16, 86, 448, 140);
    mmMensagem_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnSend_ = new QPushButton(QStringLiteral("Enviar Relatório"), this);
    btnSend_->setObjectName(QStringLiteral("btnSend"));
    btnSend_->setGeometry(254, 236, 120, 28);
    connect(btnSend_, &QPushButton::clicked, this, &TfmMessageErrorReport::send);
    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(380, 236, 84, 28);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Example: a text whose height at width 448 is 40 gives height 48. The caption then moves to 114,
// the report box to 134, the buttons to 284, and the window size becomes 480×323. An empty text
// gives height 0 and the constructor's positions (66, 86, 236) with a 480×275 window.
void TfmMessageErrorReport::setExplanation(const QString &text)
{
    // The explanation sits between the account and the report; the window
    // grows by its height so the report keeps its room.
    const int top = 66;
    int height = 0;
    explanation_->setText(text);
    if (!text.isEmpty()) {
        explanation_->setGeometry(16, top, 448, 0);
        // The 8 adds a gap below the text; the label itself gets only the text's height.
        height = explanation_->heightForWidth(448) + 8;
        explanation_->setGeometry(16, top, 448, height - 8);
    }
    explanation_->setVisible(!text.isEmpty());
    caption_->move(16, top + height);
    mmMensagem_->move(16, top + height + 20);
    btnSend_->move(254, top + height + 170);
    btnCancel_->move(380, top + height + 170);
    // The size is fixed, so the user cannot resize the window; each call recomputes it from the
    // base height of 275.
    setFixedSize(480, 275 + height);
}

QString TfmMessageErrorReport::explanation() const { return explanation_->text(); }

// Scrolls to the cursor of any text placed in the report box before the dialog appears.
void TfmMessageErrorReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    mmMensagem_->ensureCursorVisible();
}

void TfmMessageErrorReport::setAccount(const QString &account, const QString &password)
{
    account_ = account;
    password_ = password;
    gmail_->setText(account);
}

// Cancelling the search leaves the current account as it was.
void TfmMessageErrorReport::chooseAccount()
{
    if (const std::optional<MailAccount> account = ChooseMailAccount())
        setAccount(account->address, account->password);
}

// The Cancelar button and the Escape key both arrive here, because QDialog::reject is virtual.
void TfmMessageErrorReport::reject()
{
    // The window stays while the report is on its way.
    if (!sending_)
        BorderlessDialog::reject();
}

void TfmMessageErrorReport::send()
{
    // Blocks a second send started while the events processed during sending are still running.
    if (sending_)
        return;
    // Without an account the mail service would only refuse the login.
    if (account_.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Introduza o seu Gmail."), MsgKind::Warning, mbOK);
        return;
    }
    sending_ = true;
    btnSend_->setEnabled(false);
    // Lets the disabled button repaint before the send blocks.
    QCoreApplication::processEvents();
    TFeedback feedback;
    // Processing events on each progress report keeps the window repainting during the send. It
    // also lets clicks through, which is why sending_ is checked in send and reject.
    feedback.setProgress([](qint64, qint64) { QCoreApplication::processEvents(); });
    feedback.Send(account_, password_, true, attachments, mmMensagem_->toPlainText(),
                  QStringLiteral("[RELATÓRIO DE ERRO]"), FeedbackAddress());
    // The dialog stays open after the send; the button comes back on and Cancelar closes the
    // window.
    btnSend_->setEnabled(true);
    sending_ = false;
}
