#pragma once
// "Listagem de Quotas Pagas e/ou em Falta": the members with their stored
// debt, green when they owe nothing and red when they do, narrowed to those
// who have paid everything ("Pago") or still owe ("Em Falta"); the
// enrolments of the selected member below; "Editar" opens the dues window
// and "Imprimir" the list of an activity's members, paid or unpaid.
#include "ui/common/grid_helpers.h"

#include <QWidget>

class DataGrid;
class QToolButton;

class TfmListaDeQuotas : public QWidget {
    Q_OBJECT
public:
    explicit TfmListaDeQuotas(QWidget *parent = nullptr);
    // Switches the members' filter off and clears it.
    ~TfmListaDeQuotas() override;

    DataGrid *memberGrid() const { return dbgridListagem_; }
    DataGrid *enrolmentGrid() const { return DBGrid1_; }
    QToolButton *button(int tag) const;

    // The buttons by tag: 1 "Pago", 2 "Em Falta", 3 "Editar",
    // 4 "Imprimir", 5 "Fechar", 6 "Avisos…" (the dues reminders).
    void runButton(int tag);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMembers(const QString &filter);
    void print();
    void fitColumns();

    QList<QToolButton *> buttons_;
    DataGrid *dbgridListagem_;
    DataGrid *DBGrid1_;
};

// The colours of a member's row in the list, by the debt rounded to a whole
// number: green when that is 0, red otherwise; the selected row stronger.
RowLook DebtRowColours(double debt, bool selected);
