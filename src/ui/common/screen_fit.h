#pragma once
// Windows sized and placed within the screen's free area (the desktop less
// its panels), whatever the screen's size and scaling.
#include <QMargins>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// What the window manager's title bar and borders are taken to add around
// a window before it is shown (its real frame is known only then).
QMargins FrameAllowance();

// The client geometry of a window of `wanted` size on a screen whose free
// area is `available`: the size bounded so that the window, frame
// included, lies inside the area. A `saved` geometry (from an earlier run)
// keeps its size and place where it lies inside, and is shrunk and moved in
// where it does not; without one the window is centred.
QRect PlaceWithin(const QRect &available, const QSize &wanted, const QRect &saved = QRect());

// The client size of a window whose content is `content` large, on a screen
// with `room` for a client area: the content's size where it fits, else
// bounded by the room with space for the scroll bars that then show
// (`scrollBar` wide) where the room allows.
QSize ScrolledSize(const QSize &content, const QSize &room, int scrollBar);

// The free area of the screen the widget is on (the primary screen's
// without a widget or screen).
QRect AvailableArea(const QWidget *widget);

// What takes the focus inside `scroll`'s content (Tab, a click, a
// shortcut) comes into view: the whole field where the view has room for it
// (a memo, not only the line of its text cursor).
void ShowFocusedWithin(QScrollArea &scroll);

// Sizes `window`, whose client area wants `clientSize` and whose `scroll`
// shows a content of fixed size: at that size where the screen's free area
// has room for it, else smaller and resizable, the content scrolling (only
// on a side the room cannot hold) and what takes the focus coming into view
// (ShowFocusedWithin).
void FitScrolled(QWidget &window, QScrollArea &scroll, const QSize &clientSize);

// A window of fixed size whose controls are placed on it directly, once it
// holds them all: unchanged where the screen has room for it; else its
// controls move, in their places and Tab's order, onto a content of that
// size in a scroll area ("scrForm") filling the window, fitted by
// FitScrolled.
void FitFixedWindow(QWidget &window);
