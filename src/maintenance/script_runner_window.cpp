/*
 * A borderless dialog that runs a fixed script file from the program folder against the open
 * database. The constructor lays out fixed-position labels, a hidden progress bar and two buttons.
 * It enables Executar only when the file exists. runScript reads the lines with ReadScriptLines,
 * which also reports the encoding. It hands them to RunScriptLines with one lambda that runs each
 * statement on the data module's connection and one that reports progress. It then deletes the
 * file and reports the outcome. running_ is shared by runScript and reject: the progress callback
 * lets events through, so it blocks a second run and any closing meanwhile.
 */
#include "maintenance/script_runner_window.h"

#include "data/data_module.h"
#include "maintenance/sql_script.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TfmSQLScriptRunner::TfmSQLScriptRunner(QWidget *parent)
    : BorderlessDialog(QColor(224, 232, 245), BackgroundPicture(), parent)
    , scriptFile_(AppDir() + QStringLiteral("Tesselmar.sql"))
{
    setObjectName(QStringLiteral("fmSQLScriptRunner"));
    setWindowTitle(QStringLiteral("Execução de Scripts SQL"));
    CentreWindow(this, nullptr); // on the screen

    auto *title = new QLabel(QStringLiteral("Tesselmar - Janela para execução de Scripts MySQL"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(16, 10, 448, 22);
    title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 11pt;"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgScript"));
    // The menu's 16-pixel picture is scaled up to 32 pixels, keeping its proportions.
    icon->setPixmap(
        MenuPicture(MenuScript).pixmap(16, 16).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(24, 52, 32, 32);
    auto *subtitle = new QLabel(QStringLiteral("Estado da execução do script .SQL"), this);
    subtitle->setObjectName(QStringLiteral("lblSubtitle"));
    subtitle->setGeometry(66, 58, 390, 20);
    subtitle->setStyleSheet(QStringLiteral("font-weight: bold;"));

    auto *file = new QLabel(QStringLiteral("Ficheiro: Tesselmar.sql"), this);
    file->setObjectName(QStringLiteral("lblFicheiro"));
    file->setGeometry(36, 100, 420, 20);

    auto *estado = new QLabel(QStringLiteral("Estado:"), this);
    estado->setObjectName(QStringLiteral("lblEstadoCaption"));
    estado->setGeometry(36, 128, 50, 20);
    lblEstado_ = new QLabel(QStringLiteral("..."), this);
    lblEstado_->setObjectName(QStringLiteral("lblEstado"));
    lblEstado_->setGeometry(90, 128, 370, 20);

    // The encoding the script was read in, told once it has run.
    lblEncoding_ = new QLabel(this);
    lblEncoding_->setObjectName(QStringLiteral("lblCodificacao"));
    lblEncoding_->setGeometry(36, 190, 420, 20);

    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setAccessibleName(QStringLiteral("Progresso da execução do script"));
    pbProgress_->setGeometry(36, 160, 408, 18);
    pbProgress_->setTextVisible(false);
    // The bar stays hidden except while runScript is working.
    pbProgress_->hide();

    btnExecutar_ = new QPushButton(QStringLiteral("Executar"), this);
    btnExecutar_->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar_->setGeometry(274, 232, 90, 28);
    // Stays disabled unless the existence check at the end of the constructor finds the script.
    btnExecutar_->setEnabled(false);
    connect(btnExecutar_, &QPushButton::clicked, this, &TfmSQLScriptRunner::runScript);
    btnFechar_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar_->setObjectName(QStringLiteral("btnFechar"));
    btnFechar_->setGeometry(374, 232, 90, 28);
    // Fechar goes through reject, so it is refused while a script runs, like Escape or the
    // window's close.
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);

    if (QFile::exists(scriptFile_)) {
        lblEstado_->setText(QStringLiteral("Clique em: \"Executar\"."));
        btnExecutar_->setEnabled(true);
    } else {
        lblEstado_->setText(QStringLiteral("O ficheiro \"Tesselmar.sql\" não foi encontrado!"));
    }
}

void TfmSQLScriptRunner::reject()
{
    // While running_ is set, every close request is ignored; such requests can arrive during the
    // processEvents calls of a run.
    if (!running_)
        QDialog::reject();
}

void TfmSQLScriptRunner::runScript()
{
    // Guards against a second run started from the event loop, and against the file having gone
    // since the dialog opened.
    if (running_ || !QFile::exists(scriptFile_))
        return;
    TDMDB *dm = DM();
    // With no open database nothing is changed: the flags and buttons are left as they were.
    if (!dm) {
        ShowMessageDialog(QStringLiteral("A base de dados não está aberta."), MsgKind::Error, mbOK);
        return;
    }
    running_ = true;
    btnFechar_->setEnabled(false);
    btnExecutar_->setEnabled(false); // the waits let events through: no second run meanwhile
    pbProgress_->show();
    // Lets the disabled buttons and the shown bar paint before the reading and the statements
    // block the window.
    QApplication::processEvents();

    QString encoding;
    // ReadScriptLines also fills `encoding`, which is shown only after a run.
    const QStringList lines = ReadScriptLines(scriptFile_, &encoding);
    // An empty file is not deleted, so the check at the end leaves Executar enabled.
    if (lines.isEmpty()) {
        ShowMessageDialog(QStringLiteral("O ficheiro \"Tesselmar.SQL\" encontra-se vazio!"), MsgKind::Error, mbOK);
    } else {
        const int count = int(lines.size());
        // With 10 lines the range is 0 to 9; the progress callback clamps to the maximum, so a
        // count of 10 still shows a full bar.
        pbProgress_->setRange(0, count - 1);
        pbProgress_->setValue(0);
        // RunScriptLines drives the run: the first lambda sends one statement and fills `error` on
        // failure, and the second gets the current line and the total.
        const ScriptRunResult result = RunScriptLines(
            lines,
            [dm](const QString &statement, QString &error) { return ExecScriptStatement(dm->_db, statement, error); },
            [this](int line, int total) {
                lblEstado_->setText(QStringLiteral("A correr scripts... (%1/%2)").arg(line).arg(total));
                pbProgress_->setValue(std::min(line, pbProgress_->maximum()));
                // Keeps the window responsive during long scripts; this is why running_ and the
                // disabled buttons guard against re-entry.
                QApplication::processEvents();
            });

        // The file goes whatever the statements did: a second run would
        // apply again what did work.
        const bool removed = QFile::remove(scriptFile_) || !QFile::exists(scriptFile_);
        // Both outcomes ask for a restart; a failed run adds "with errors" and the warning below.
        lblEstado_->setText(result.ok() ? QStringLiteral("Por favor reinicie o Tesselmar.")
                                        : QStringLiteral("Terminado com erros. Por favor reinicie o Tesselmar."));
        lblEncoding_->setText(QStringLiteral("Codificação: %1").arg(encoding));
        // ScriptFailureText builds the detail of what failed from the result.
        if (!result.ok())
            ShowMessageDialog(ScriptFailureText(result), MsgKind::Warning, mbOK);
        // `removed` is true when deleting worked or the file was already gone; only a file that is
        // still there brings this warning.
        if (!removed)
            ShowMessageDialog(QStringLiteral("Não foi possível apagar o ficheiro \"%1\".\r\nApague-o antes de "
                                             "voltar a abrir esta janela, para que não seja executado de novo.")
                                  .arg(scriptFile_),
                              MsgKind::Warning, mbOK);
    }

    btnFechar_->setEnabled(true);
    // Executar comes back only if the file is still there, which here means it could not be
    // deleted.
    btnExecutar_->setEnabled(QFile::exists(scriptFile_));
    pbProgress_->hide();
    // Cleared last, after the controls are restored, so closing becomes possible again only then.
    running_ = false;
}
