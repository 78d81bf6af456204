#pragma once
// The frame of the borderless 480 × 275 windows (login, prompts, error
// report): a base colour with a picture over it, dragged by its background
// since it has no title bar, centred on the parent's window or the screen.
#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QLabel;

// The base colour of these windows and the text colour of their labels.
inline const QColor BorderlessBase(224, 232, 245);
inline const QColor BorderlessText(24, 44, 112);

// Centres a window on `on`'s window, or on the screen without one, its
// frame kept within the screen's free area.
void CentreWindow(QWidget *window, const QWidget *on);

// A label on one of these windows: named `name`, drawn in `colour`, in
// `pointSize` points (0: the usual size), bold or not. The caller places it.
QLabel *AddFrameLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour,
                      int pointSize = 0, bool bold = false);
// The same, in the labels' colour, at `at`.
QLabel *AddFrameLabel(QWidget *parent, const char *name, const QString &text, const QRect &at,
                      int pointSize = 0, bool bold = false);
// The bold title in the top band, across the window.
QLabel *AddFrameTitle(QWidget *parent, const char *name, const QString &text);

class BorderlessDialog : public QDialog {
    Q_OBJECT
protected:
    // picture: drawn over the base colour; a gradient of our own when null.
    BorderlessDialog(const QColor &base, const QPixmap &picture, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor base_;
    QPixmap picture_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
