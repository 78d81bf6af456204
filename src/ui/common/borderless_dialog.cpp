/*
 * Gives the program's borderless 480 × 275 windows their shared frame: a helper that centres a
 * window, label factories that colour, size and place text for these windows, and a QDialog
 * subclass that paints its own background and moves with a left-button drag. The constructor fixes
 * the size first and then centres once. A press records where the cursor grabbed the frame, each
 * move while the left button is held keeps that grab point under the cursor, and a release ends
 * the drag.
 */
#include "ui/common/borderless_dialog.h"

#include "ui/common/background.h"
#include "ui/common/screen_fit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

void CentreWindow(QWidget *window, const QWidget *on)
{
    // Stays invalid when there is neither a parent nor a primary screen, and then the window is
    // left where it is.
    QRect area;
    if (on)
        area = on->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    // Centred, then moved in where its frame would leave the screen's free
    // area.
    QRect centred(QPoint(0, 0), window->size());
    // On a 1920 × 1080 area the centre is (959, 539), so a 480 × 275 window gets its top-left at
    // (720, 402) before being pulled in.
    centred.moveCenter(area.center());
    // The free area is looked up for the parent when there is one, else for the window itself.
    window->setGeometry(PlaceWithin(AvailableArea(on ? on : window), window->size(), centred));
}

QLabel *AddFrameLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour,
                      int pointSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    // Zero or a negative size keeps the size the label already has.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    // QLabel draws its text in the WindowText role, so this sets the text colour.
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QLabel *AddFrameLabel(QWidget *parent, const char *name, const QString &text, const QRect &at,
                      int pointSize, bool bold)
{
    QLabel *label = AddFrameLabel(parent, name, text, BorderlessText, pointSize, bold);
    label->setGeometry(at);
    return label;
}

QLabel *AddFrameTitle(QWidget *parent, const char *name, const QString &text)
{
    // 14 + 452 + 14 = 480, so the title spans the window with equal side margins, in 10-point
    // bold.
    return AddFrameLabel(parent, name, text, QRect(14, 6, 452, 22), 10, true);
}

BorderlessDialog::BorderlessDialog(const QColor &base, const QPixmap &picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), base_(base), picture_(picture)
{
    setFixedSize(480, 275);
    // Must come after setFixedSize, because CentreWindow centres using the window's current size.
    CentreWindow(this, parent);
}

void BorderlessDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintWindowBackground(p, rect(), base_, picture_);
}

void BorderlessDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Offset of the cursor from the frame's top-left; with the frame at (100, 100) and a press
        // at (130, 110) it is (30, 10).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BorderlessDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Drags only while the left button is still down, so a move that arrives after a missed
    // release does not drag.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // move() places the frame, so the cursor at (200, 150) puts the frame at (170, 140),
        // keeping the grab point under the cursor.
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void BorderlessDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends the drag.
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
