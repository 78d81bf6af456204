/*
 * Builds small widgets for record windows. Captions are tied to their fields as buddies, and
 * buttons use their hints as accessible text. The search button always runs a follow-up step, and
 * a bottom band holds fixed-size buttons laid out right-aligned. A row count leaves out a row
 * being inserted.
 */
#include "ui/common/form_helpers.h"

#include "platform/dataset/dataset.h"
#include "ui/common/pictures.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <utility>

QLabel *AddCaption(QWidget *parent, const QString &text, QWidget *field, int left, int top, int width)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(left, top + 3, width, 20);
    label->setBuddy(field);
    return label;
}

QLabel *NamedCaption(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    // Only one trailing colon is removed; "Nome:" becomes the accessible name "Nome".
    QString name = text;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    field->setAccessibleName(name);
    return label;
}

QPushButton *AddHintedButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleDescription(hint);
    // A caption counts as words when it holds at least one letter or digit. ">>" has none, so the
    // hint becomes the accessible name.
    const bool words = std::any_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!words)
        button->setAccessibleName(hint);
    return button;
}

QToolButton *AddSearchButton(QWidget *parent, int left, int top, std::function<void()> search,
                             std::function<void()> afterwards)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btnSearch"));
    button->setIcon(QIcon(ButtonGlyph(QStringLiteral("btnSearchSmall"))));
    // Falls back when the named glyph yields a null icon.
    if (button->icon().isNull())
        button->setIcon(QIcon(EditorPicture(EditorSearch)));
    button->setToolTip(QStringLiteral("Procurar Registo"));
    button->setAccessibleName(button->toolTip());
    button->setGeometry(left, top, 26, 24);
    QObject::connect(button, &QToolButton::clicked, parent,
                     [search = std::move(search), afterwards = std::move(afterwards)]() {
                         // The destructor also runs during stack unwinding, so `afterwards` still
                         // runs when `search` throws.
                         struct Afterwards {
                             const std::function<void()> &run;
                             ~Afterwards() { run(); }
                         } refocus{afterwards};
                         search();
                     });
    return button;
}

QList<QPushButton *> AddButtonBand(QWidget *window, const QList<BandButton> &buttons)
{
    constexpr int BandHeight = 56, Width = 100, Gap = 8;
    auto *band = new QFrame(window);
    band->setObjectName(QStringLiteral("pnlButtons"));
    band->setGeometry(0, window->height() - BandHeight, window->width(), BandHeight);
    band->setStyleSheet(QStringLiteral("#pnlButtons { background: rgb(224,232,245); border-top: 1px solid "
                                       "rgb(164,182,210); }"));
    QList<QPushButton *> made;
    // Example with three buttons in a 500-wide window: 500 - 20 - 3*108 + 8 = 164. The buttons
    // start at 164, 272 and 380, so the last one ends at 480, 20 pixels from the right edge.
    int left = window->width() - 20 - int(buttons.size()) * (Width + Gap) + Gap;
    for (const BandButton &def : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(def.caption), band);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setGeometry(left, 12, Width, 32);
        left += Width + Gap;
        if (def.action)
            QObject::connect(b, &QPushButton::clicked, window, def.action);
        // The default button is chosen by object name, so only a button named "btnSave" gets it.
        if (b->objectName() == QLatin1String("btnSave"))
            b->setDefault(true);
        made << b;
    }
    return made;
}

int StoredRowCount(const ds::DataSet &t)
{
    if (!t.isActive())
        return 0;
    // During an insert rowCount includes the new unsaved row, so 5 rows while inserting give 4.
    return t.rowCount() - (t.state() == ds::DataSet::State::Insert ? 1 : 0);
}
