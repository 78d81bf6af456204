/*
 * Installs, once per process, an accessibility factory that gives each QComboBox an interface with
 * a readable name. The name is the box's accessibleName, else the text of the label that has the
 * box as its buddy, else the box's current value. The value is the line edit's text for editable
 * boxes and the current item's text otherwise. The interface also offers a show-menu action that
 * opens the popup.
 */
#include "platform/accessible_combo.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The text of the label whose buddy `combo` is, without its mnemonic and
// colon ("&Procurar por:" -> "Procurar por").
QString labelOf(QComboBox *combo)
{
    QWidget *window = combo->window();
    // Every label in the combo's window is searched each time the name is read, and the first
    // label whose buddy is this box wins.
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == combo) {
            QString text = label->text();
            text.remove(QLatin1Char('&'));
            text = text.trimmed();
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text;
        }
    return QString();
}

class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            if (!combo()->accessibleName().isEmpty())
                return combo()->accessibleName();
            const QString label = labelOf(combo());
            // A box with no label falls back to its value, so it is never left without a name.
            return label.isEmpty() ? value() : label;
        }
        case QAccessible::Value:
            return value();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == showMenuAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QString value() const { return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText(); }
};

QAccessibleInterface *comboFactory(const QString &, QObject *object)
{
    // Asked as the combo box is made, before its label is given: the name
    // is looked up each time it is read.
    auto *combo = qobject_cast<QComboBox *>(object);
    // Returning null for any other object leaves it to Qt's other factories and its default
    // interfaces.
    return combo ? new NamedComboBox(combo) : nullptr;
}

} // namespace

void NameComboBoxesByTheirLabels()
{
    // The static flag keeps repeated calls from installing the factory more than once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(comboFactory);
}
