#pragma once
// The ids of the rows a table object shows, in ascending order.
#include "platform/dataset/dataset.h"

#include <QList>

#include <algorithm>

inline QList<qint64> SortedIds(const ds::DataSet *t)
{
    QList<qint64> out;
    for (int row = 0; row < t->rowCount(); ++row)
        out << t->value(row, QStringLiteral("id")).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}
