#pragma once
// The main window's title names the association: "Tesselmar - " and its
// stored name, kept current as the association is saved, read again or
// restored (never from a name still being typed).
#include <QString>

class QWidget;
namespace ds {
class DataSet;
}

// The title for an association's stored name.
QString AssociationTitle(const QString &name);

// Sets `window`'s title (and AssociationName) from `association` now and
// every time its stored rows change, for as long as `window` lives.
void FollowAssociationName(QWidget &window, ds::DataSet &association);
