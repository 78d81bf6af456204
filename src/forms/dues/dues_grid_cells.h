#pragma once
// Cell painters of the dues windows' grids: striped rows with the text of
// chosen columns centred.
#include "ui/common/grid_helpers.h"

#include <QSet>

class CentredCellsDelegate : public StripedRowDelegate {
    Q_OBJECT
public:
    // Every column is centred but those in `leftColumns`.
    explicit CentredCellsDelegate(const QSet<int> &leftColumns, QObject *parent = nullptr)
        : StripedRowDelegate(parent), leftColumns_(leftColumns)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSet<int> leftColumns_;
};
