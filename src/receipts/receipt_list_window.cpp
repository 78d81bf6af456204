/*
 * Builds the list of issued receipts over the shared receipt table. The base list window gets the
 * second-copy report, the texts for its delete and deactivate actions, the columns that search can
 * use, and a grid of eight columns. The date range becomes a filter through ReceiptDateFilter, and
 * both new and edit open the receipt form on the current row. When the window goes, it clears the
 * table's filter and closes the table.
 */
#include "receipts/receipt_list_window.h"

#include "data/data_module.h"
#include "data/receipt_text.h"
#include "receipts/receipt_table.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/window_services.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Both vectors follow the order of the eight grid columns set up below; the member's name, the
// third column, starts widest at 250.
const QVector<int> StartWidths{80, 80, 250, 100, 80, 80, 80, 80}, MaxWidths{100, 100, 0, 100, 100, 100, 100, 100};
} // namespace

TfmListaRecibo::TfmListaRecibo(QWidget *parent)
    : DeactivatableListWindow(QStringLiteral("fmListaRecibo"), QStringLiteral("Lista de Recibos Emitidos"),
                              // A receipt printed again from the list is its second copy.
                              QStringLiteral("TfmQRFichaRecibo2Via"), &ReceiptTable(),
                              {QStringLiteral("Apagar Recibo da Base de Dados."),
                               QStringLiteral("Desactivar Recibo. (Esconde Recibo de pesquisas e Outros)"),
                               QStringLiteral("RECIBO Nº: "), QStringLiteral("Não foi possível desactivar o recibo."),
                               QStringLiteral("Não foi possível activar o recibo.")},
                              parent)
{
    addToolBars({{QStringLiteral("Código"), QStringLiteral("id")},
                 {QStringLiteral("Nome de Sócio"), QStringLiteral("nome_socio")},
                 {QStringLiteral("Montante"), QStringLiteral("montante")},
                 {QStringLiteral("Total Desconto"), QStringLiteral("total_desconto")},
                 {QStringLiteral("Total"), QStringLiteral("total_total")}});

    // The table is opened before the grid is bound to it, so the grid has rows to show from the
    // start.
    OpenReceiptTable();
    auto *grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("dbgridListagem"));
    grid->setAccessibleName(windowTitle());
    grid->setDataSet(table());
    SetupGridColumns(grid,
                     {QStringLiteral("Código"), QStringLiteral("Nº Sócio"), QStringLiteral("Nome Sócio"),
                      QStringLiteral("N.I.F"), QStringLiteral("Data Emissão"), QStringLiteral("Montante"),
                      QStringLiteral("Total Desconto"), QStringLiteral("Total")},
                     {QStringLiteral("id"), QStringLiteral("socio_numero"), QStringLiteral("nome_socio"),
                      QStringLiteral("socio_nif"), QStringLiteral("data_emisao"), QStringLiteral("montante"),
                      QStringLiteral("total_desconto"), QStringLiteral("total_total")},
                     StartWidths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    column()->addWidget(grid);
    setGrid(grid);
}

// The filter is lifted and cleared before closing because the same table object is shared;
// ImprimirRecibo, for example, opens it later and would otherwise find it filtered.
TfmListaRecibo::~TfmListaRecibo()
{
    table()->setFiltered(false);
    table()->setFilter(QString());
    table()->close();
}

// The form edits the current row, so a new row is appended first whenever the table is open.
void TfmListaRecibo::newRow()
{
    if (table()->isActive())
        table()->append();
    OpenWindow(QStringLiteral("TfmFormularioRecibo"), true);
}

void TfmListaRecibo::editRow() { OpenWindow(QStringLiteral("TfmFormularioRecibo"), true); }

QString TfmListaRecibo::dateFilter(const QDate &from, const QDate &to) const { return ReceiptDateFilter(from, to); }

void TfmListaRecibo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // After every resize the columns are refitted from their starting widths within their limits.
    FitGridColumns(grid(), MaxWidths, StartWidths);
}
