/*
 * Builds a resizable dialog that shows a read-only, selectable report, with "Abrir" to open the
 * given file through the system and "Fechar" to accept. The dialog is sized to 560×320 or the
 * screen's room, whichever is smaller.
 */
#include "ui/common/result_window.h"

#include "platform/prompt/prompt.h"
#include "ui/common/form_helpers.h"
#include "ui/common/screen_fit.h"
#include "ui/common/system_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ResultWindow::ResultWindow(const QString &name, const QString &title, const QString &text, const QString &openFile,
                           QWidget *parent, const QString &openHint)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    auto *report = new QPlainTextEdit(text, this);
    report->setObjectName(QStringLiteral("mmResultado"));
    report->setReadOnly(true);
    // Tab leaves the report instead of typing a tab, so the keyboard reaches the buttons.
    report->setTabChangesFocus(true);
    report->setAccessibleName(QStringLiteral("Resultado"));
    auto *label = new QLabel(QStringLiteral("Resultado:"), this);
    label->setBuddy(report);
    auto *open = AddHintedButton(this, QStringLiteral("btnAbrir"), QStringLiteral("Abrir"), openHint);
    open->setEnabled(!openFile.isEmpty());
    // "Fechar" is the default; "Abrir" must not take Enter when it has the focus.
    open->setAutoDefault(false);
    auto *close = AddHintedButton(this, QStringLiteral("btnClose"), QStringLiteral("Fechar"),
                                  QStringLiteral("Fechar Janela"));
    close->setDefault(true);
    connect(open, &QPushButton::clicked, this, [openFile]() {
        // The path is captured by value. A failed open warns and shows the path; the dialog stays
        // open.
        if (!OpenDocument(openFile))
            ShowMessageDialog(QStringLiteral("Não foi possível abrir o ficheiro:\r\n") + openFile, MsgKind::Warning,
                              mbOK);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(report, 1);
    layout->addLayout(buttons);
    const QSize room = AvailableArea(parent).marginsRemoved(FrameAllowance()).size();
    // Each side is bounded on its own. For example, a 500×400 free area leaves 492×366 of room
    // after FrameAllowance, giving 492×320.
    resize(QSize(560, 320).boundedTo(room));
}
