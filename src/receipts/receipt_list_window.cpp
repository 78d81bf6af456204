#include "receipts/receipt_list_window.h"

#include "data/data_module.h"
#include "platform/busy_cursor.h"
#include "platform/dataset/filter.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_table.h"
#include "receipts/receipt_text.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QVector<int> StartWidths{80, 250, 80, 80, 80, 80}, MaxWidths{100, 0, 100, 100, 100, 100};
const QColor Deactivated(205, 0, 0);

bool isDeactivated(const ds::DataSet &t, int row)
{
    return row >= 0 && row < t.rowCount() && t.value(row, QStringLiteral("enabled")).toInt() == 1;
}

// Striped rows; a deactivated receipt in bold dark red.
class ReceiptRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const auto *grid = qobject_cast<const DataGrid *>(cell.widget);
        const ds::DataSet *t = grid ? grid->dataSet() : nullptr;
        if (!t || !isDeactivated(*t, index.row())) {
            DrawStripedRow(painter, cell, index);
            return;
        }
        const RowLook look = StripedRowLook(index.row(), cell.state & QStyle::State_Selected);
        painter->fillRect(cell.rect, look.background);
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        cell.backgroundBrush = look.background;
        cell.font.setBold(true);
        cell.palette.setColor(QPalette::Text, Deactivated);
        cell.palette.setColor(QPalette::HighlightedText, Deactivated);
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
};

QDateEdit *addDate(QToolBar *bar, const QString &caption, const QString &name)
{
    auto *label = new QLabel(caption, bar);
    label->setContentsMargins(6, 0, 4, 0);
    bar->addWidget(label);
    auto *edit = new QDateEdit(QDate::currentDate(), bar);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    SetDateEditGlyph(edit);
    label->setBuddy(edit);
    bar->addWidget(edit);
    return edit;
}

} // namespace

TfmListaRecibo::TfmListaRecibo(QWidget *parent) : QWidget(parent), table_(&ReceiptTable())
{
    setObjectName(QStringLiteral("fmListaRecibo"));
    setWindowTitle(QStringLiteral("Lista de Recibos Emitidos"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    struct ToolDef {
        int tag;
        const char *name;
        const char *hint;
        int picture;
    };
    auto addTool = [this, bar](const ToolDef &def) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setProperty("tag", def.tag);
        b->setIcon(QIcon(EditorPicture(def.picture)));
        b->setToolTip(QString::fromUtf8(def.hint));
        b->setAccessibleName(b->toolTip());
        b->setAutoRaise(true);
        b->setFixedSize(28, 26);
        const int tag = def.tag;
        connect(b, &QToolButton::clicked, this, [this, tag]() { runTool(tag); });
        bar->addWidget(b);
        tools_ << b;
    };
    const ToolDef tools[] = {{1, "btnInsert", "Novo", EditorInsert},
                             {2, "btnDelete", "Apagar", EditorDelete},
                             {3, "btnEdit", "Editar", EditorEdit},
                             {4, "btnPrint", "Relatório de Impressão", EditorPrint}};
    for (const ToolDef &def : tools)
        addTool(def);
    bar->addSeparator();

    auto textButton = [this, bar](const QString &name, const QString &caption) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    btnActivar_ = textButton(QStringLiteral("btnActivar"), QStringLiteral("Activar Registo"));
    btnActivar_->setEnabled(false);
    connect(btnActivar_, &QToolButton::clicked, this, &TfmListaRecibo::activate);
    bar->addSeparator();

    cbxSearchOptions_ = new QComboBox(bar);
    cbxSearchOptions_->setObjectName(QStringLiteral("cbxSearchOptions"));
    cbxSearchOptions_->setAccessibleName(QStringLiteral("Procurar por"));
    cbxSearchOptions_->setToolTip(QStringLiteral("Procurar por"));
    const std::pair<const char *, const char *> options[] = {{"Código", "id"},
                                                             {"Nome de Sócio", "nome_socio"},
                                                             {"Montante", "montante"},
                                                             {"Total Desconto", "total_desconto"},
                                                             {"Total", "total_total"}};
    for (const auto &[caption, field] : options)
        cbxSearchOptions_->addItem(QString::fromUtf8(caption), QString::fromLatin1(field));
    cbxSearchOptions_->setCurrentIndex(0);
    cbxSearchOptions_->setMinimumWidth(130);
    bar->addWidget(cbxSearchOptions_);
    bar->addSeparator();

    edtSearchValue_ = new QLineEdit(bar);
    edtSearchValue_->setObjectName(QStringLiteral("edtSearchValue"));
    edtSearchValue_->setAccessibleName(QStringLiteral("Texto a procurar"));
    edtSearchValue_->setToolTip(QStringLiteral("Texto a procurar"));
    edtSearchValue_->setFixedWidth(200);
    connect(edtSearchValue_, &QLineEdit::returnPressed, this, [this]() { runTool(5); });
    bar->addWidget(edtSearchValue_);
    bar->addSeparator();
    addTool({5, "btnSearch", "Procurar", EditorSearch});
    layout->addWidget(bar);

    // The issue-date range on a row of its own, so both rows fit a narrow
    // tab page.
    auto *dates = new QToolBar(this);
    dates->setObjectName(QStringLiteral("ToolBar2"));
    dates->setMovable(false);
    dtpDe_ = addDate(dates, QStringLiteral("De:"), QStringLiteral("dtpDe"));
    dtpAte_ = addDate(dates, QStringLiteral("Até:"), QStringLiteral("dtpAte"));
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
    grid_->setItemDelegate(new ReceiptRowDelegate(grid_));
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

QToolButton *TfmListaRecibo::toolButton(int tag) const
{
    for (QToolButton *b : tools_)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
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

void TfmListaRecibo::search()
{
    const QString field = cbxSearchOptions_->currentData().toString();
    if (field.isEmpty() || !table_->isActive())
        return;
    BusyCursor busy;
    table_->setFiltered(false);
    table_->setFilter(QString());
    const QString text = edtSearchValue_->text().trimmed();
    edtSearchValue_->setText(text);
    if (!text.isEmpty()) {
        table_->setFilter(ds::LikePrefixFilter(field, text));
        table_->setFiltered(true);
    }
}

void TfmListaRecibo::deleteOrDeactivate()
{
    if (!table_->isActive() || table_->isEmpty() || table_->state() == ds::DataSet::State::Insert)
        return;
    TfmMessageRadio choice(this);
    choice.options = {QStringLiteral("Apagar Recibo da Base de Dados."),
                      QStringLiteral("Desactivar Recibo. (Esconde Recibo de pesquisas e Outros)")};
    if (RunModal(choice) != QDialog::Accepted)
        return;
    if (choice.chosenIndex() == 0) {
        if (ConfirmDeleteRecord(QStringLiteral("RECIBO Nº: ") + table_->value(QStringLiteral("id")).toString()) ==
            mbYes)
            DM()->DeleteRecord(*table_);
    } else if (choice.chosenIndex() == 1) {
        DM()->RunInTransaction(
            [this]() {
                table_->setValue(QStringLiteral("enabled"), 1);
                table_->post();
            },
            QStringLiteral("Não foi possível desactivar o recibo."), {table_});
    }
}

void TfmListaRecibo::activate()
{
    if (!table_->isActive() || table_->isEmpty())
        return;
    DM()->RunInTransaction(
        [this]() {
            table_->setValue(QStringLiteral("enabled"), 0);
            table_->post();
        },
        QStringLiteral("Não foi possível activar o recibo."), {table_});
    rowChanged();
}

void TfmListaRecibo::rowChanged()
{
    btnActivar_->setEnabled(table_->isActive() && !table_->isEmpty() && isDeactivated(*table_, table_->recNo()));
}

void TfmListaRecibo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitGridColumns(grid_, MaxWidths, StartWidths);
}
