/*
 * A borderless window that runs the program update once, when it is first shown. Through
 * TObj_Update it checks the update location, then reports a refused list, a failed check or no
 * update, or asks the user and applies the update, warning about database script errors or a
 * program install that failed. busy_ makes reject() and closeEvent() keep the window open while
 * the work runs, unless the program has been asked to end. In self-closing mode the window accepts
 * itself once run() is over. LiveUpdateAtStart wraps this at start-up around a splash widget and
 * reports whether a restart was started.
 */
#include "maintenance/live_update_window.h"

#include "data/data_module.h"
#include "maintenance/update.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Shown as typed: a status text is never read as markup.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &at, int pointSize, bool bold)
{
    // Plain text format keeps status and refusal texts from being read as markup.
    QLabel *label = AddFrameLabel(parent, name, text, at, pointSize, bold);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Holds the hourglass for as long as it lives.
class WaitCursor {
public:
    // Copying is deleted, so each override cursor set here is restored exactly once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TfmLiveUpdate::TfmLiveUpdate(QWidget *parent, bool closeWhenDone)
    : BorderlessDialog(BorderlessBase, BackgroundPicture(), parent), update_(std::make_unique<TObj_Update>()),
      closeWhenDone_(closeWhenDone)
{
    setObjectName(QStringLiteral("fmLiveUpdate"));
    setWindowTitle(QStringLiteral("Tesselmar - Actualização do Programa"));

    AddFrameTitle(this, "lblHeading", QStringLiteral("Tesselmar - Actualização do Programa"))
        ->setTextFormat(Qt::PlainText);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgUpdate"));
    // The menu picture is drawn at 16 × 16; shown here at twice its size.
    const QPixmap picture = MenuPicture(MenuUpdate).pixmap(16, 16);
    icon->setPixmap(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(35, 52, 32, 32);

    lblTitle_ = addLabel(this, "lblTitle", QStringLiteral("Live update"), QRect(78, 52, 370, 32), 16, true);
    lblStatus_ = addLabel(this, "lblStatus", QString(), QRect(35, 104, 410, 70), 0, false);
    lblStatus_->setWordWrap(true);
    lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setGeometry(35, 186, 410, 17);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("Progresso da actualização"));
    progressBar_->hide();

    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancelar"));
    btnCancel_->setGeometry(370, 236, 92, 28);
    btnCancel_->setToolTip(QStringLiteral("Cancelar actualização e fechar janela."));
    btnCancel_->setAccessibleDescription(btnCancel_->toolTip());
    // Stays disabled until run() is over, when it is enabled at the end.
    btnCancel_->setEnabled(false);
    connect(btnCancel_, &QPushButton::clicked, this, &TfmLiveUpdate::reject);

    // The updater writes its own title, status and progress into these three controls.
    update_->setControls(lblTitle_, lblStatus_, progressBar_);
}

TfmLiveUpdate::~TfmLiveUpdate() = default;

void TfmLiveUpdate::showEvent(QShowEvent *event)
{
    BorderlessDialog::showEvent(event);
    // started_ makes the work run only on the first show; showing the window again does not repeat
    // it.
    if (started_)
        return;
    started_ = true;
    // The work starts once the window is on screen.
    QTimer::singleShot(0, this, &TfmLiveUpdate::run);
}

void TfmLiveUpdate::reject()
{
    // While work runs the window stays, unless the program has been asked to end, which must never
    // be held up.
    if (busy_ && !EndRequested())
        return;
    BorderlessDialog::reject();
}

void TfmLiveUpdate::closeEvent(QCloseEvent *event)
{
    // The system asked the program to end: nothing holds the window then.
    if (busy_ && !EndRequested()) {
        event->ignore();
        return;
    }
    BorderlessDialog::closeEvent(event);
}

void TfmLiveUpdate::run()
{
    busy_ = true;
    {
        WaitCursor wait;
        lblTitle_->setText(QStringLiteral("Actualização do Programa"));
        lblStatus_->setText(QStringLiteral("A procurar actualizações..."));
        // Paints the new status before the check blocks this call.
        QApplication::processEvents();
        TObj_Update &update = *update_;
        // When nothing is offered, a refusal takes priority over a check failure, and either over
        // the plain "none found".
        if (!update.CheckForUpdate(ProgramVersionNumber())) {
            lblTitle_->setText(QStringLiteral("Live update"));
            // A list naming a file outside the program folder is refused as
            // a whole, and a list that could not be read is no sign that
            // none is published: the user is told why nothing was offered.
            if (!update.refusal().isEmpty())
                lblStatus_->setText(QStringLiteral("A actualização publicada foi recusada.\n") + update.refusal());
            else if (!update.checkFailure().isEmpty())
                lblStatus_->setText(update.checkFailure());
            else
                lblStatus_->setText(QStringLiteral("Não foram encontradas actualizações."));
            progressBar_->hide();
            // The bar is left full even though it is hidden.
            progressBar_->setValue(progressBar_->maximum());
        } else if (ShowMessageDialog(QStringLiteral("Existe uma Nova Versão! (") + QString::fromLatin1(ProgramVersion) +
                                         QStringLiteral(" --> ") + update.PublishedVersion +
                                         QStringLiteral(")\r\nDeseja Actualizar?"),
                                     MsgKind::Confirmation, mbYes | mbCancel) == mbYes) {
            btnCancel_->setEnabled(false);
            lblTitle_->setText(QStringLiteral("A actualizar..."));
            // The count starts at 1 of the updater's file total; the updater moves it on while
            // ApplyUpdate runs.
            lblStatus_->setText(QStringLiteral("A transferir actualizações... (1/%1)").arg(update.fileCount()));
            progressBar_->show();
            update.ApplyUpdate();
            // Statements that failed are not passed over in silence.
            if (update.scriptRan() && !update.scriptResult().ok())
                ShowMessageDialog(QStringLiteral("A actualização da Base de Dados terminou com erros.\r\n") +
                                      ScriptFailureText(update.scriptResult()),
                                  MsgKind::Warning, mbOK);
            // The program's table objects show what the script changed.
            if (update.scriptRanOnOpenConnection() && DM())
                DM()->RefreshAllTables();
            if (!update.programFailure().isEmpty())
                ShowMessageDialog(QStringLiteral("A nova versão de Tesselmar não foi instalada.\r\n") +
                                      update.programFailure(),
                                  MsgKind::Warning, mbOK);
        }
    }
    // Runs after the block, so the wait cursor is already restored when Cancel becomes usable.
    btnCancel_->setEnabled(true);
    busy_ = false;
    finished_ = true;
    // Queued, so accept runs from the event loop after run() has returned rather than inside it.
    if (closeWhenDone_)
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

bool LiveUpdateAtStart(QWidget *splash)
{
    // Hidden without leaving its modal loop: start-up goes on inside it.
    if (splash)
        splash->QWidget::setVisible(false);
    // Lets the splash actually disappear before the modal update window appears.
    QApplication::processEvents();
    bool restarting = false;
    {
        // A self-closing window, so RunModal returns once the check and any update are over.
        TfmLiveUpdate window(nullptr, true);
        RunModal(window);
        // Read before the window and its updater are destroyed at the end of the block.
        restarting = window.updater().restartStarted();
    }
    if (splash) {
        splash->show();
        QApplication::processEvents();
    }
    return restarting;
}

QString PackagedUpdateText()
{
    // Fixed text; it depends on no state of the program.
    return QStringLiteral("Este Tesselmar foi instalado como pacote do sistema: as novas versões chegam pelo gestor de "
                          "pacotes (por exemplo, \"sudo apt upgrade\" ou as actualizações do sistema), não por esta "
                          "janela.");
}
