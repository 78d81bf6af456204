#pragma once
// "Lista de Recibos Emitidos": the receipts of the current association in a
// grid (deactivated ones in bold dark red), narrowed to an issue-date range
// or by a search, with new, edit, delete or deactivate, reactivate and
// print. A tab page of the main window; it opens ztRecibo while it lives
// and closes it, its filter removed, when it goes.
#include "ui/common/list_tool_bar.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
namespace ds {
class DataSet;
}

class TfmListaRecibo : public QWidget {
    Q_OBJECT
public:
    explicit TfmListaRecibo(QWidget *parent = nullptr);
    ~TfmListaRecibo() override;

    ds::DataSet *table() const { return table_; }
    DataGrid *grid() const { return grid_; }
    QDateEdit *fromDate() const { return dtpDe_; }
    QDateEdit *toDate() const { return dtpAte_; }
    QComboBox *searchOptions() const { return bar_->searchOptions(); }
    QLineEdit *searchEdit() const { return bar_->searchEdit(); }
    QToolButton *toolButton(int tag) const { return bar_->toolButton(tag); }
    QToolButton *activateButton() const { return btnActivar_; }
    QToolButton *filterButton() const { return btnFiltrar_; }

    // The tool buttons by tag: 1 new, 2 delete, 3 edit, 4 print, 5 search.
    void runTool(int tag);
    // Keeps the receipts issued between the two dates, both included.
    void filterByDate();
    // Filters on the chosen option's column by the typed text as a prefix
    // (matched literally); an empty box removes the filter.
    void search();
    // "Activar Registo": the current receipt is active again.
    void activate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void deleteOrDeactivate();
    // "Activar Registo" is offered for a deactivated receipt only.
    void rowChanged();

    ds::DataSet *table_;
    ListToolBar *bar_;
    QToolButton *btnActivar_;
    QDateEdit *dtpDe_;
    QDateEdit *dtpAte_;
    QToolButton *btnFiltrar_;
    DataGrid *grid_;
};
