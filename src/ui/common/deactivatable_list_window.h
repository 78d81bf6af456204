#pragma once
// The frame of a list window whose rows can be deactivated instead of
// deleted (the receipts, the sent mail): the list tool bar with "Activar
// Registo" before its search, a second bar with the "De:" / "Até:" date
// range and "Filtrar", and the grid painted by DeactivatedRowDelegate.
// "Activar Registo" is offered for a deactivated row only.
//
// The window builds its grid and columns itself; it says how a date range
// becomes a filter, what "Novo" and "Editar" open, the report it prints,
// and the texts of deleting and deactivating.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class DataGrid;
class ListToolBar;
class QComboBox;
class QDate;
class QDateEdit;
class QLineEdit;
class QVBoxLayout;
class QToolButton;
namespace ds {
class DataSet;
}

// The texts of deleting or deactivating a row of one list.
struct DeactivatableRowTexts {
    QString deleteChoice;       // the option prompt's choice to delete
    QString deactivateChoice;   // its choice to deactivate
    QString deleteQuestionHead; // written before the id in the delete question
    QString deactivateFailure;  // told when deactivating fails
    QString activateFailure;    // told when activating fails
};

class DeactivatableListWindow : public QWidget {
    Q_OBJECT
public:
    ds::DataSet *table() const { return table_; }
    DataGrid *grid() const { return grid_; }
    QDateEdit *fromDate() const { return dtpDe_; }
    QDateEdit *toDate() const { return dtpAte_; }
    QToolButton *filterButton() const { return btnFiltrar_; }
    QToolButton *activateButton() const { return btnActivar_; }
    QComboBox *searchOptions() const;
    QLineEdit *searchEdit() const;
    QToolButton *toolButton(int tag) const;

    // The tool buttons by tag: 1 new, 2 delete, 3 edit (a row shown),
    // 4 print, 5 search.
    void runTool(int tag);
    // Keeps the rows of the days between the two dates, both included.
    void filterByDate();
    // Filters on the chosen option's column by the typed text (see
    // ListToolBar); an empty box removes the filter.
    void search();
    // "Activar Registo": the current row is active again.
    void activate();

protected:
    // A 900 x 560 window with that objectName and caption, its parts in a
    // column without margins; "Imprimir" prints the report of that class.
    DeactivatableListWindow(const QString &objectName, const QString &caption, const QString &reportClass,
                            ds::DataSet *table, const DeactivatableRowTexts &texts, QWidget *parent);

    // The column the window's parts are added to.
    QVBoxLayout *column() const { return column_; }
    // Adds to the column the list tool bar, with "Activar Registo" and the
    // search options (caption, field), and the date bar below it.
    void addToolBars(const QList<QPair<QString, QString>> &searchOptions);
    // Takes the window's grid: deactivated rows painted apart, and the row
    // shown followed by "Activar Registo".
    void setGrid(DataGrid *grid);
    // The table-object filter that keeps the rows of the days from `from`
    // to `to`, both included.
    virtual QString dateFilter(const QDate &from, const QDate &to) const = 0;
    // "Novo", and "Editar" on the row shown.
    virtual void newRow() = 0;
    virtual void editRow() = 0;

    // "Apagar" of the tool bar: the choice between deleting (after the
    // question) and deactivating the current row.
    void deleteOrDeactivate();
    void rowChanged();

    ListToolBar *toolBar() const { return bar_; }

private:
    ds::DataSet *table_;
    QString reportClass_;
    DeactivatableRowTexts texts_;
    QVBoxLayout *column_;
    ListToolBar *bar_ = nullptr;
    QToolButton *btnActivar_ = nullptr;
    QDateEdit *dtpDe_ = nullptr;
    QDateEdit *dtpAte_ = nullptr;
    QToolButton *btnFiltrar_ = nullptr;
    DataGrid *grid_ = nullptr;
};
