/*
 * Builds a non-blocking, always-on-top progress dialog and a ProgressDisplay that drives it, then
 * registers a maker so that work reporting through the prompt layer gets this window. The display
 * owns one ProgressWindow. Text, value and cancel polls show it the first time, and otherwise let
 * pending events run (an unchanged value aside). This is how repaints and a click on "Cancelar"
 * reach the work between its steps. The wait cursor lasts as long as the display.
 */
#include "ui/common/progress_window.h"

#include "platform/prompt/progress.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
const QColor BandFill(195, 218, 249);
const QColor BandBorder(117, 162, 210);
} // namespace

ProgressWindow::ProgressWindow(const QString &caption, int maximum, QWidget *centreOn, bool cancellable)
    : QDialog(centreOn, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(caption);
    setFixedSize(420, 140);
    setModal(false);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblProgress"));
    label_->setGeometry(16, 30, 370, 13);
    label_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    label_->setFont(font);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbProgress"));
    bar_->setAccessibleName(caption);
    bar_->setGeometry(16, 60, 370, 17);
    // A negative maximum becomes 0. A range of 0..0 makes QProgressBar show its busy animation
    // instead of a fill.
    bar_->setRange(0, qMax(0, maximum));
    bar_->setValue(0);
    bar_->setTextVisible(false);

    if (cancellable) {
        cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel_->setObjectName(QStringLiteral("btnCancelar"));
        cancel_->setToolTip(QStringLiteral("Parar e desfazer o que já foi feito"));
        cancel_->setAccessibleDescription(cancel_->toolTip());
        cancel_->setGeometry(296, 96, 90, 28);
        // The button is disabled after the first press, so a second click or Esc (see reject) does
        // nothing. The label says "A cancelar...", and setText in the display leaves it that way
        // until the work ends.
        connect(cancel_, &QPushButton::clicked, this, [this]() {
            cancelRequested_ = true;
            cancel_->setEnabled(false);
            label_->setText(QStringLiteral("A cancelar..."));
        });
    }

    // The window is centred on the frame of centreOn's top-level window, or else on the primary
    // screen's free area. When neither is available, the area stays invalid and the window keeps
    // Qt's default position.
    QRect area;
    if (centreOn)
        area = centreOn->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void ProgressWindow::showNow()
{
    show();
    raise();
    repaint();
    // The dialog is non-modal and the caller's loop is busy, so the window is painted only once
    // pending events run here.
    QCoreApplication::processEvents();
}

// QDialog's own reject would hide the window. Here Esc only presses a visible, enabled "Cancelar";
// otherwise Esc is ignored.
void ProgressWindow::reject()
{
    // Esc stops work that can be undone; other work goes on to its end.
    if (cancel_ && cancel_->isVisible() && cancel_->isEnabled())
        cancel_->click();
}

void ProgressWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(BandBorder);
    p.setBrush(BandFill);
    // The rectangle is shrunk by one pixel so that the border's right and bottom edges fall inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

// The window as the display of one piece of work, shown from its first
// text or value on.
class WindowDisplay : public ProgressDisplay {
public:
    // The window is centred on whatever window is active when the work starts.
    explicit WindowDisplay(const WorkProgress &work)
        : window_(work.caption(), work.maximum(), QApplication::activeWindow(), work.cancellable())
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WindowDisplay() override
    {
        // This undoes the override set in the constructor, so each display pushes and pops exactly
        // one wait cursor.
        QApplication::restoreOverrideCursor();
        window_.close();
    }
    void setText(const QString &text) override
    {
        if (!window_.cancelRequested())
            window_.label()->setText(text);
        answer();
    }
    // The range changes without showing the window or running events; the next text or value does
    // both.
    void setMaximum(int maximum) override { window_.bar()->setRange(0, maximum); }
    void setValue(int value) override
    {
        // An unchanged value on a visible window returns at once, so a loop repeating one value
        // does not run events at every step. Before the first show, it still goes on to answer().
        if (window_.bar()->value() == value && window_.isVisible())
            return;
        window_.bar()->setValue(value);
        answer();
    }
    bool cancelRequested() override
    {
        // Events run before the flag is read, so a click on "Cancelar" queued since the last step
        // is seen now.
        answer();
        return window_.cancelRequested();
    }
    void setCancellable(bool on) override
    {
        if (window_.cancelButton())
            window_.cancelButton()->setVisible(on);
    }

private:
    // Shows the window the first time, then lets it repaint and answer.
    void answer()
    {
        if (window_.isVisible())
            QCoreApplication::processEvents();
        else
            window_.showNow();
    }

    ProgressWindow window_;
};

} // namespace

void InstallProgressWindow()
{
    prompt::SetProgressDisplayMaker([](const WorkProgress &work) -> std::unique_ptr<ProgressDisplay> {
        // Only a QApplication has widgets. Under a plain QCoreApplication the maker makes no
        // window and returns null.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return nullptr;
        return std::make_unique<WindowDisplay>(work);
    });
}
