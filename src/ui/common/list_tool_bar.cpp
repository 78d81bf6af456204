/*
 * Builds the list windows' tool bar and turns its clicks into one signal. The constructor adds the
 * four picture buttons and binds the window's print, search and refresh keys. addSearch appends
 * the option choice, the search box and the "Procurar" button. Every button click, and Enter in
 * the box, comes out as toolClicked with that button's tag. Buttons are kept in tools_, so
 * toolButton can find them again by their "tag" property. applySearch reads the chosen option's
 * field and the box's text to rewrite a table object's filter, and does nothing until addSearch
 * has run. AddToolBarDate is a free helper for any tool bar.
 */
#include "ui/common/list_tool_bar.h"

#include "platform/accessible_combo.h"
#include "platform/busy_cursor.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/format.h"
#include "ui/common/pictures.h"
#include "ui/common/window_keys.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

ListToolBar::ListToolBar(const QString &printHint, QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setIconSize(QSize(16, 16));
    setMovable(false);
    addTool(1, "btnInsert", QStringLiteral("Novo"), EditorInsert);
    addTool(2, "btnDelete", QStringLiteral("Apagar"), EditorDelete);
    addTool(3, "btnEdit", QStringLiteral("Editar"), EditorEdit);
    addTool(4, "btnPrint", printHint, EditorPrint);
    addSeparator();

    WindowKeys keys;
    // Emits the print button's own tag, so the window handles the key and the button in one place.
    keys.print = [this]() { emit toolClicked(4); };
    // Does nothing until addSearch has made the box.
    keys.search = [this]() {
        if (edtSearchValue_) {
            edtSearchValue_->setFocus(Qt::ShortcutFocusReason);
            edtSearchValue_->selectAll();
        }
    };
    keys.refresh = [this]() { emit refreshRequested(); };
    // The keys are installed on the parent window when one is given, otherwise on the bar itself.
    AddWindowKeys(parent ? parent : this, keys);
}

void ListToolBar::addTool(int tag, const char *name, const QString &hint, int picture)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    // The tag is kept as a property so that toolButton can look the button up by it later.
    b->setProperty("tag", tag);
    b->setIcon(QIcon(EditorPicture(picture)));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    b->setFixedSize(28, 26);
    connect(b, &QToolButton::clicked, this, [this, tag]() { emit toolClicked(tag); });
    addWidget(b);
    tools_ << b;
}

void ListToolBar::addSearch(const QList<QPair<QString, QString>> &options)
{
    // The choice is named by the label a person sees beside it, not by the
    // option chosen.
    NameComboBoxesByTheirLabels();
    auto *label = new QLabel(QStringLiteral("Procurar por:"), this);
    label->setObjectName(QStringLiteral("lblSearchOptions"));
    label->setContentsMargins(6, 0, 4, 0);
    addWidget(label);
    cbxSearchOptions_ = new QComboBox(this);
    cbxSearchOptions_->setObjectName(QStringLiteral("cbxSearchOptions"));
    cbxSearchOptions_->setAccessibleName(QStringLiteral("Procurar por"));
    label->setBuddy(cbxSearchOptions_);
    for (const auto &[caption, field] : options)
        cbxSearchOptions_->addItem(caption, field);
    cbxSearchOptions_->setCurrentIndex(0);
    addWidget(cbxSearchOptions_);

    edtSearchValue_ = new QLineEdit(this);
    edtSearchValue_->setObjectName(QStringLiteral("edtSearchValue"));
    edtSearchValue_->setAccessibleName(QStringLiteral("Texto a procurar"));
    edtSearchValue_->setToolTip(QStringLiteral("Texto a procurar"));
    // As wide as the bar has room for, up to 210 pixels: in a narrow window
    // the box shortens rather than going behind the bar's overflow button.
    edtSearchValue_->setMinimumWidth(80);
    edtSearchValue_->setMaximumWidth(210);
    edtSearchValue_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Enter emits tag 5, the same as the "Procurar" button added below, so both start the same
    // search.
    connect(edtSearchValue_, &QLineEdit::returnPressed, this, [this]() { emit toolClicked(5); });
    addWidget(edtSearchValue_);
    addSeparator();
    addTool(5, "btnSearch", QStringLiteral("Procurar"), EditorSearch);
}

QSize ListToolBar::minimumSizeHint() const
{
    // Every tool stays on the bar, the search box at its shortest: the
    // window does not shrink below them.
    QSize size = sizeHint();
    if (edtSearchValue_)
        size.rwidth() -= std::max(0, edtSearchValue_->sizeHint().width() - edtSearchValue_->minimumWidth());
    return size;
}

QToolButton *ListToolBar::toolButton(int tag) const
{
    // The first button with that tag wins. The result is null when there is none, as for tag 5
    // before addSearch.
    for (QToolButton *b : tools_)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

void ListToolBar::applySearch(ds::DataSet &table)
{
    const QString field = cbxSearchOptions_ ? cbxSearchOptions_->currentData().toString() : QString();
    // With no option chosen (addSearch not run, or an option with an empty field) or with a closed
    // table, the filter is left as it is.
    if (field.isEmpty() || !table.isActive())
        return;
    BusyCursor busy;
    // The old filter is switched off and cleared first, so an empty box leaves the table
    // unfiltered.
    table.setFiltered(false);
    table.setFilter(QString());
    const QString text = edtSearchValue_->text().trimmed();
    // Writing the trimmed text back shows the user exactly what was searched for.
    edtSearchValue_->setText(text);
    if (!text.isEmpty()) {
        table.setFilter(match_ == SearchMatch::Contains ? ds::LikeContainsFilter(field, text)
                                                        : ds::LikePrefixFilter(field, text));
        table.setFiltered(true);
    }
}

QDateEdit *AddToolBarDate(QToolBar *bar, const QString &caption, const QString &name)
{
    auto *label = new QLabel(caption, bar);
    label->setContentsMargins(6, 0, 4, 0);
    bar->addWidget(label);
    // Starts on today's date.
    auto *edit = new QDateEdit(QDate::currentDate(), bar);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    SetDateEditGlyph(edit);
    // Its calendar in Portuguese whatever the system's locale.
    edit->setLocale(ProgramLocale());
    edit->calendarWidget()->setLocale(ProgramLocale());
    label->setBuddy(edit);
    bar->addWidget(edit);
    return edit;
}
