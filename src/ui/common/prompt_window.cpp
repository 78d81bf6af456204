/*
 * Builds the shared borderless prompt frame: a title, one line of explanation, and OK and
 * "Cancelar" buttons. "Cancelar" rejects the dialog; OK is left for the subclass to connect.
 */
#include "ui/common/prompt_window.h"

#include "ui/common/pictures.h"

#include <QLabel>
#include <QPushButton>

PromptWindow::PromptWindow(const QString &caption, const QString &title, const QString &line, QWidget *parent)
    : BorderlessDialog(BorderlessBase, BackgroundPicture(), parent)
{
    setWindowTitle(caption);

    lblTitle_ = AddFrameTitle(this, "lblTitle", title);
    lblLine_ = AddFrameLabel(this, "lblLine", line, QRect(ContentLeft, 56, ContentWidth, 22));

    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setGeometry(270, 236, 92, 28);
    btnOK_->setDefault(true);

    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(370, 236, 92, 28);
    // OK is the default button. Cancel must not become the default when focused, so Enter keeps
    // meaning OK.
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void PromptWindow::setLine(const QString &line)
{
    lblLine_->setText(line);
    lblLine_->setWordWrap(true);
    lblLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With word wrap on, heightForWidth gives the text's wrapped height at the content width. The
    // height is never less than 22, the one-line height the constructor uses.
    lblLine_->setFixedHeight(qMax(22, lblLine_->heightForWidth(ContentWidth)));
}
