#include "receipts/receipt_list_window.h"

#include "data/data_module.h"
#include "platform/busy_cursor.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_table.h"
#include "receipts/receipt_text.h"
#include "ui/common/deactivated_rows.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/list_tool_bar.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/window_services.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QVector<int> StartWidths{80, 250, 80, 80, 80, 80}, MaxWidths{100, 0, 100, 100, 100, 100};
} // namespace

TfmListaRecibo::TfmListaRecibo(QWidget *parent) : QWidget(parent), table_(&ReceiptTable())
{
    setObjectName(QStringLiteral("fmListaRecibo"));
    setWindowTitle(QStringLiteral("Lista de Recibos Emitidos"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new ListToolBar(QStringLiteral("Relatório de Impressão"), this);
    connect(bar_, &ListToolBar::toolClicked, this, &TfmListaRecibo::runTool);

    btnActivar_ = new QToolButton(bar_);
    btnActivar_->setObjectName(QStringLiteral("btnActivar"));
    btnActivar_->setText(QStringLiteral("Activar Registo"));
    btnActivar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnActivar_->setAutoRaise(true);
    btnActivar_->setEnabled(false);
    bar_->addWidget(btnActivar_);
    connect(btnActivar_, &QToolButton::clicked, this, &TfmListaRecibo::activate);
    bar_->addSeparator();

    bar_->addSearch({{QStringLiteral("Código"), QStringLiteral("id")},
                     {QStringLiteral("Nome de Sócio"), QStringLiteral("nome_socio")},
                     {QStringLiteral("Montante"), QStringLiteral("montante")},
                     {QStringLiteral("Total Desconto"), QStringLiteral("total_desconto")},
                     {QStringLiteral("Total"), QStringLiteral("total_total")}});
    layout->addWidget(bar_);

    // The issue-date range on a row of its own, so both rows fit a narrow
    // tab page.
    auto *dates = new QToolBar(this);
    dates->setObjectName(QStringLiteral("ToolBar2"));
    dates->setMovable(false);
    dtpDe_ = AddToolBarDate(dates, QStringLiteral("De:"), QStringLiteral("dtpDe"));
    dtpAte_ = AddToolBarDate(dates, QStringLiteral("Até:"), QStringLiteral("dtpAte"));
    btnFiltrar_ = new QToolButton(dates);
    btnFiltrar_->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar_->setText(QStringLiteral("Filtrar"));
    btnFiltrar_->setAutoRaise(true);
    dates->addWidget(btnFiltrar_);
    connect(btnFiltrar_, &QToolButton::clicked, this, &TfmListaRecibo::filterByDate);
    layout->addWidget(dates);

    OpenReceiptTable();
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbgridListagem"));
    grid_->setAccessibleName(windowTitle());
    grid_->setDataSet(table_);
    SetupGridColumns(grid_,
                     {QStringLiteral("Código"), QStringLiteral("Nome Sócio"), QStringLiteral("Data Emisão"),
                      QStringLiteral("Montante"), QStringLiteral("Total Desconto"), QStringLiteral("Total")},
                     {QStringLiteral("id"), QStringLiteral("nome_socio"), QStringLiteral("data_emisao"),
                      QStringLiteral("montante"), QStringLiteral("total_desconto"), QStringLiteral("total_total")},
                     StartWidths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->setItemDelegate(new DeactivatedRowDelegate(grid_));
    layout->addWidget(grid_);

    connect(table_, &ds::DataSet::currentChanged, this, &TfmListaRecibo::rowChanged);
    connect(table_, &ds::DataSet::rowsReset, this, &TfmListaRecibo::rowChanged);
    connect(grid_, &QAbstractItemView::clicked, this, &TfmListaRecibo::rowChanged);
    rowChanged();
}

TfmListaRecibo::~TfmListaRecibo()
{
    table_->setFiltered(false);
    table_->setFilter(QString());
    table_->close();
}

void TfmListaRecibo::runTool(int tag)
{
    const QString form = QStringLiteral("TfmFormularioRecibo");
    switch (tag) {
    case 1:
        if (table_->isActive())
            table_->append();
        OpenWindow(form, true);
        break;
    case 2:
        deleteOrDeactivate();
        break;
    case 3:
        if (table_->isActive() && !table_->isEmpty())
            OpenWindow(form, true);
        break;
    case 4:
        PrintReport(QStringLiteral("TfmQRFichaRecibo"), table_);
        break;
    case 5:
        search();
        break;
    default:
        break;
    }
    rowChanged();
}

void TfmListaRecibo::filterByDate()
{
    if (!table_->isActive())
        return;
    BusyCursor busy;
    table_->setFiltered(false);
    table_->setFilter(ReceiptDateFilter(dtpDe_->date(), dtpAte_->date()));
    table_->setFiltered(true);
}

void TfmListaRecibo::search() { bar_->applySearch(*table_); }

void TfmListaRecibo::deleteOrDeactivate()
{
    if (!table_->isActive() || table_->isEmpty() || table_->state() == ds::DataSet::State::Insert)
        return;
    const int chosen = ChooseDeleteOrDeactivate(this, QStringLiteral("Apagar Recibo da Base de Dados."),
                                                QStringLiteral("Desactivar Recibo. (Esconde Recibo de pesquisas e Outros)"));
    if (chosen == 0) {
        if (ConfirmDeleteRecord(QStringLiteral("RECIBO Nº: ") + table_->value(QStringLiteral("id")).toString()) ==
            mbYes)
            DM()->DeleteRecord(*table_);
    } else if (chosen == 1) {
        StoreRowDeactivated(*table_, true, QStringLiteral("Não foi possível desactivar o recibo."));
    }
}

void TfmListaRecibo::activate()
{
    StoreRowDeactivated(*table_, false, QStringLiteral("Não foi possível activar o recibo."));
    rowChanged();
}

void TfmListaRecibo::rowChanged()
{
    btnActivar_->setEnabled(table_->isActive() && !table_->isEmpty() && IsRowDeactivated(*table_, table_->recNo()));
}

void TfmListaRecibo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitGridColumns(grid_, MaxWidths, StartWidths);
}
