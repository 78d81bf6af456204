#pragma once
// The progress window of long work: a caption, a line saying what the work
// is doing, a bar, and "Cancelar" for work that can be undone; always on
// top, shown without blocking the work, which advances it between steps
// through the progress seam (platform/prompt/progress.h).
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // centreOn: the window to centre on; the screen when null.
    ProgressWindow(const QString &caption, int maximum, QWidget *centreOn = nullptr, bool cancellable = false);

    QLabel *label() const { return label_; }
    QProgressBar *bar() const { return bar_; }
    // Null for work that cannot be undone.
    QPushButton *cancelButton() const { return cancel_; }
    // "Cancelar" was pressed (or Esc, or the window closed).
    bool cancelRequested() const { return cancelRequested_; }

    // Shows the window without blocking, paints it at once and lets pending
    // events run, so it is visible before the long work starts.
    void showNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    QLabel *label_;
    QProgressBar *bar_;
    QPushButton *cancel_ = nullptr;
    bool cancelRequested_ = false;
};

// Makes the progress window the display of every long work from now on
// (the program does so at start).
void InstallProgressWindow();
