/*
 * Builds the widgets the member register's record windows share, and counts the stored rows of a
 * table object.
 */
#include "forms/members/form_helpers.h"

#include "platform/dataset/dataset.h"

#include <QLabel>
#include <QPushButton>

QLabel *AddCaption(QWidget *parent, const QString &text, QWidget *field, int left, int top, int width)
{
    auto *label = new QLabel(text, parent);
    // The caption sits 3 pixels below the field's top. Making the field its buddy lets the
    // caption's mnemonic move the focus to that field.
    label->setGeometry(left, top + 3, width, 20);
    label->setBuddy(field);
    return label;
}

QPushButton *AddHintedButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

int StoredRowCount(const ds::DataSet &t)
{
    if (!t.isActive())
        return 0;
    // The row being inserted is counted by rowCount but is not stored. For example, 4 rows in
    // Insert state give 3. An inactive table gives 0.
    return t.rowCount() - (t.state() == ds::DataSet::State::Insert ? 1 : 0);
}
