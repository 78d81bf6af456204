#pragma once
// The update window: checks the update location when it is shown, asks
// before updating, and shows the progress of the download and of what is
// applied. At start-up it closes itself (OK) once the check, and any update
// the user accepted, is over; from the main window the user closes it.
#include "ui/common/borderless_dialog.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TObj_Update;

class TfmLiveUpdate : public BorderlessDialog {
    Q_OBJECT
public:
    explicit TfmLiveUpdate(QWidget *parent = nullptr, bool closeWhenDone = false);
    ~TfmLiveUpdate() override;

    TObj_Update &updater() { return *update_; }
    bool closeWhenDone() const { return closeWhenDone_; }
    // Whether the check, and any update, is over.
    bool finished() const { return finished_; }

public slots:
    // "Cancelar" and Escape close the window only while no work runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void run();

    std::unique_ptr<TObj_Update> update_;
    QLabel *lblTitle_;
    QLabel *lblStatus_;
    QProgressBar *progressBar_;
    QPushButton *btnCancel_;
    bool closeWhenDone_;
    bool started_ = false;
    bool busy_ = false;
    bool finished_ = false;
};

// The update at start-up: hides `splash`, shows the update window in its
// self-closing mode and shows `splash` again. True when a new program
// version was put in place and the program is about to be restarted.
bool LiveUpdateAtStart(QWidget *splash);

// What "Actualizar" says in an installed package, whose files the system's
// package manager updates.
QString PackagedUpdateText();
