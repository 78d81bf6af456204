#include "ui/common/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QMargins FrameAllowance() { return QMargins(4, 30, 4, 4); }

QRect PlaceWithin(const QRect &available, const QSize &wanted, const QRect &saved)
{
    const QRect room = available.marginsRemoved(FrameAllowance());
    const QSize size = (saved.isValid() ? saved.size() : wanted).boundedTo(room.size());
    QRect placed(QPoint(0, 0), size);
    if (!saved.isValid()) {
        placed.moveCenter(room.center());
        return placed;
    }
    placed.moveTopLeft(saved.topLeft());
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - size.height() + 1));
    return placed;
}

QSize ScrolledSize(const QSize &content, const QSize &room, int scrollBar)
{
    QSize size = content.boundedTo(room);
    if (size.height() < content.height())
        size.setWidth(std::min(room.width(), size.width() + scrollBar));
    if (size.width() < content.width())
        size.setHeight(std::min(room.height(), size.height() + scrollBar));
    return size;
}

QRect AvailableArea(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
