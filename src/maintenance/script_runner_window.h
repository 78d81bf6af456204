#pragma once
// The script runner: runs the Tesselmar.sql the user put in the program
// folder against the open database line by line (each statement of a line
// sent alone), with progress, and deletes the file afterwards.
#include "ui/common/borderless_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfmSQLScriptRunner : public BorderlessDialog {
    Q_OBJECT
public:
    explicit TfmSQLScriptRunner(QWidget *parent = nullptr);

    // The script file: the program folder's Tesselmar.sql.
    QString scriptFile() const { return scriptFile_; }

    QLabel *statusLabel() const { return lblEstado_; }
    // "Codificação: UTF-8" or "Codificação: Windows-1252" after a run.
    QLabel *encodingLabel() const { return lblEncoding_; }
    QProgressBar *progressBar() const { return pbProgress_; }
    QPushButton *runButton() const { return btnExecutar_; }
    QPushButton *closeButton() const { return btnFechar_; }

    // Closing is refused while the script runs.
    void reject() override;

private:
    void runScript();

    QString scriptFile_;
    QLabel *lblEstado_;
    QLabel *lblEncoding_;
    QProgressBar *pbProgress_;
    QPushButton *btnExecutar_;
    QPushButton *btnFechar_;
    bool running_ = false;
};
