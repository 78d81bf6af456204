#pragma once
// The tool bar of the list windows: the picture buttons "Novo", "Apagar",
// "Editar" and print (tags 1 to 4), then whatever the window adds, then the
// search options, the search box and "Procurar" (tag 5). Enter in the box
// is "Procurar". Ctrl+P prints, Ctrl+F goes to the search box and F5 asks
// the window to read its register again. No tool goes behind the bar's
// overflow button: the search box shortens first, and the window is no
// narrower than the bar. A search filters the table object on the chosen
// option's column by the typed text as a prefix (or anywhere in the value,
// for a bar set to SearchMatch::Contains), matched literally whatever it
// holds; an empty box removes the filter.
#include <QList>
#include <QPair>
#include <QToolBar>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
namespace ds {
class DataSet;
}

class ListToolBar : public QToolBar {
    Q_OBJECT
public:
    // The picture buttons, the print button with its hint.
    ListToolBar(const QString &printHint, QWidget *parent);

    // The search part: options as (caption, field), the first selected.
    void addSearch(const QList<QPair<QString, QString>> &options);

    enum class SearchMatch { Prefix, Contains };
    void setSearchMatch(SearchMatch match) { match_ = match; }

    QToolButton *toolButton(int tag) const;
    // The whole bar with the search box at its shortest.
    QSize minimumSizeHint() const override;
    QComboBox *searchOptions() const { return cbxSearchOptions_; }
    QLineEdit *searchEdit() const { return edtSearchValue_; }

    // Trims the box (writing it back) and sets or clears the filter.
    void applySearch(ds::DataSet &table);

signals:
    void toolClicked(int tag);
    void refreshRequested(); // F5

private:
    void addTool(int tag, const char *name, const QString &hint, int picture);

    QList<QToolButton *> tools_;
    QComboBox *cbxSearchOptions_ = nullptr;
    QLineEdit *edtSearchValue_ = nullptr;
    SearchMatch match_ = SearchMatch::Prefix;
};

// A date picker (today, "dd/MM/yyyy", a calendar) captioned by a label
// that names it, added to a tool bar.
QDateEdit *AddToolBarDate(QToolBar *bar, const QString &caption, const QString &name);
