#pragma once
// Small pieces the record windows of the member register share: captions
// that name their fields for assistive technology, hinted buttons, and how
// many stored rows a table object holds.
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
namespace ds {
class DataSet;
}

// A caption at (left, top + 3), `width` wide, whose buddy is `field`.
QLabel *AddCaption(QWidget *parent, const QString &text, QWidget *field, int left, int top, int width);

// A push button whose hint is its tooltip and its accessible name.
QPushButton *AddHintedButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint);

// The band of push buttons along the bottom of a small dialog, the buttons
// (objectName, caption) right-aligned in the order given.
struct BandButton {
    const char *name;
    const char *caption;
};
QList<QPushButton *> AddButtonBand(QWidget *window, const QList<BandButton> &buttons);

// The rows of `t` that are stored: its rows less the one being inserted.
int StoredRowCount(const ds::DataSet &t);
