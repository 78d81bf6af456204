#pragma once
// "Lista de Recibos Emitidos": the receipts of the current association in a
// grid (deactivated ones in bold dark red), narrowed to an issue-date range
// or by a search, with new, edit, delete or deactivate, reactivate and
// print. A tab page of the main window; it opens ztRecibo while it lives
// and closes it, its filter removed, when it goes.
#include "ui/common/deactivatable_list_window.h"

// Its search takes the typed text as a prefix of the chosen column.
class TfmListaRecibo : public DeactivatableListWindow {
    Q_OBJECT
public:
    explicit TfmListaRecibo(QWidget *parent = nullptr);
    ~TfmListaRecibo() override;

protected:
    QString dateFilter(const QDate &from, const QDate &to) const override;
    // Both open the receipt form, "Novo" on a new row.
    void newRow() override;
    void editRow() override;
    void resizeEvent(QResizeEvent *event) override;
};
