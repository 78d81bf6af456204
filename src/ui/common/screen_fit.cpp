/*
 * Computes client sizes and positions that keep windows inside the screen's free area, and turns
 * windows too large for it into scrolling ones. PlaceWithin and ScrolledSize are pure geometry.
 * FitScrolled applies ScrolledSize to the room on the parent's screen to choose between a fixed
 * size and a smaller, resizable one. FitFixedWindow first moves a layout-less window's controls
 * into a scroll area, so that FitScrolled can size it. Each room subtracts FrameAllowance, because
 * the real frame is known only once a window is shown.
 */
#include "ui/common/screen_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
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
    // The upper clamp bound keeps the right edge inside the room. For example, with a 1920×1040
    // area the room is 4..1915 by 30..1035, and an 800×600 saved window at (1800,10) moves to
    // (1116,30). The size was already bounded, so the lower bound never exceeds the upper.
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

namespace {

QSize Room(const QWidget &window)
{
    // The parent's screen is used because the window is not shown yet and may not have its own
    // screen.
    return AvailableArea(window.parentWidget()).marginsRemoved(FrameAllowance()).size();
}

bool Fits(const QSize &clientSize, const QSize &room)
{
    return clientSize.width() <= room.width() && clientSize.height() <= room.height();
}

} // namespace

void ShowFocusedWithin(QScrollArea &scroll)
{
    // &scroll is the connection's context, so the connection ends when the scroll area is
    // destroyed and the captured reference is never used after that.
    QObject::connect(qApp, &QApplication::focusChanged, &scroll, [&scroll](QWidget *, QWidget *now) {
        QWidget *content = scroll.widget();
        if (!now || !content || !content->isAncestorOf(now))
            return;
        const QRect field(now->mapTo(content, QPoint(0, 0)), now->size());
        // The margins of half the field plus 8 ask for the whole field with a border. When the
        // view is smaller than the field, ensureVisible shows what fits around its centre.
        scroll.ensureVisible(field.center().x(), field.center().y(), field.width() / 2 + 8, field.height() / 2 + 8);
    });
}

void FitScrolled(QWidget &window, QScrollArea &scroll, const QSize &clientSize)
{
    const QSize room = Room(window);
    if (Fits(clientSize, room)) {
        window.setFixedSize(clientSize);
        return;
    }
    // The larger of the style metric and the bar's hint is used, so the space reserved is never
    // narrower than the bar drawn.
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &scroll),
                             scroll.verticalScrollBar()->sizeHint().width());
    const QSize size = ScrolledSize(clientSize, room, bar);
    // What does not scroll (a button panel beside the content) stays whole,
    // with some of the content beside it.
    QSize least = clientSize - scroll.widget()->size() + QSize(120, 160);
    // A side that has room for the whole content and the other side's bar
    // never scrolls.
    if (size.width() >= clientSize.width() + bar) {
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        least.setWidth(size.width());
    }
    if (size.height() >= clientSize.height() + bar) {
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        least.setHeight(size.height());
    }
    window.setMinimumSize(least.boundedTo(room));
    // The window can never grow past the content plus both bars, so no empty space shows beyond
    // the content.
    window.setMaximumSize(clientSize + QSize(bar, bar));
    window.resize(size);
    ShowFocusedWithin(scroll);
}

void FitFixedWindow(QWidget &window)
{
    const QSize clientSize = window.size();
    // A window that fits, or that already has a layout, is left unchanged; the reparenting below
    // is for controls placed by hand only.
    if (Fits(clientSize, Room(window)) || window.layout())
        return;
    // The window's own controls in Tab's order, then the others.
    QList<QWidget *> controls;
    auto own = [&window](QWidget *w) {
        // Each focus-chain widget is mapped to its ancestor that is a direct child of the window,
        // so nested controls keep their container's place in the order.
        while (w && w->parentWidget() != &window)
            w = w->parentWidget();
        return w;
    };
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (QWidget *control = own(w); control && !control->isWindow() && !controls.contains(control))
            controls << control;
    for (QWidget *w : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !controls.contains(w))
            controls << w;

    auto *content = new QWidget;
    content->setFixedSize(clientSize);
    for (QWidget *control : controls) {
        const bool hidden = control->isHidden();
        const QRect place = control->geometry();
        control->setParent(content);
        control->setGeometry(place);
        // setParent hides a widget, so each control's own hidden state is put back along with its
        // geometry.
        control->setHidden(hidden);
    }
    auto *scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("scrForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The window's own background shows behind its controls, as before.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    window.setMinimumSize(0, 0);
    // The window's fixed size is cleared so that the new layout and FitScrolled decide its bounds.
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FitScrolled(window, *scroll, clientSize);
}
