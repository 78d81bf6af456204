#pragma once
// Small pieces the record windows of the member register share: captions
// that name their fields for assistive technology, hinted buttons, and how
// many stored rows a table object holds.
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
namespace ds {
class DataSet;
}

// A caption at (left, top + 3), `width` wide, whose buddy is `field`.
QLabel *AddCaption(QWidget *parent, const QString &text, QWidget *field, int left, int top, int width);
// A caption for a window laid out by layouts: `field` is its buddy and takes
// its text (without the closing ':') as accessible name.
QLabel *NamedCaption(const QString &text, QWidget *field, QWidget *parent);

// A push button named by its caption for assistive technology, its hint
// the tool tip and the accessible description. A caption of signs only
// (">", "<<") is a picture: the hint names the button.
QPushButton *AddHintedButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint);

// The record search button "btnSearch" (26 x 24 at left, top): the small
// search glyph (the editor's search picture where the glyph is missing),
// "Procurar Registo" as tooltip and accessible name. A click runs `search`,
// then `afterwards` (the window taking the focus), also when the search
// failed.
QToolButton *AddSearchButton(QWidget *parent, int left, int top, std::function<void()> search,
                             std::function<void()> afterwards);

// The band of push buttons along the bottom of a small dialog, the buttons
// (objectName, caption, what a click does) right-aligned in the order
// given. "btnSave" is the dialog's default button: Enter runs it.
struct BandButton {
    const char *name;
    const char *caption;
    std::function<void()> action = {};
};
QList<QPushButton *> AddButtonBand(QWidget *window, const QList<BandButton> &buttons);

// The rows of `t` that are stored: its rows less the one being inserted.
int StoredRowCount(const ds::DataSet &t);
