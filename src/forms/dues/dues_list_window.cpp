/*
 * Builds the dues list window. The top grid shows the members table from DM(), with each row
 * coloured by its stored debt. Below it, under a splitter, is the enrolments grid. A column of
 * tool buttons sends every click through runButton by its tag. "Pago" and "Em Falta" set a numeric
 * filter on the members table. "Imprimir" filters the enrolments only while its report runs. The
 * destructor drops the members filter, so other users of that table object see every row again.
 * Each resize refits both grids' columns from their start and maximum width tables.
 */
#include "forms/dues/dues_list_window.h"

#include "data/data_module.h"
#include "domain/money.h"
#include "forms/dues/dues_grid_cells.h"
#include "platform/prompt/prompt.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/pictures.h"
#include "ui/common/search_window.h"
#include "ui/common/window_services.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// Filter expressions on the members' (and, when printing, the enrolments') divida column: a zero
// debt for "Pago" and any other value for "Em Falta".
const QString PaidFilter = QStringLiteral("divida=0");
const QString OwingFilter = QStringLiteral("divida<>0");

// One entry per grid column, in the order of the captions given to SetupGridColumns: five for the
// members and six for the enrolments; the 0 maximum falls on the name column in each.
const QVector<int> MemberStart{80, 80, 400, 100, 80}, MemberMax{100, 100, 0, 100, 100};
const QVector<int> EnrolmentStart{280, 80, 80, 80, 80, 80}, EnrolmentMax{0, 100, 100, 100, 100, 100};

// The members' cells in their debt colours.
class DebtRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes the debt from the grid's data set at the painted row, not from the cell's text. When
    // the view isn't a DataGrid or the row is past the data set's end, the debt counts as 0, so
    // the row paints as paid.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const auto *grid = qobject_cast<const DataGrid *>(cell.widget);
        const ds::DataSet *members = grid ? grid->dataSet() : nullptr;
        const double debt =
            members && index.row() < members->rowCount() ? members->value(index.row(), QStringLiteral("divida")).toDouble() : 0;
        PaintCellWithLook(painter, cell, DebtRowColours(debt, cell.state & QStyle::State_Selected));
    }
};

// The dues marks (small pictures) at the size of the other buttons' pictures.
QIcon markIcon(int picture)
{
    // A null picture gives an empty icon, so the button shows only its caption; KeepAspectRatio
    // fits the picture inside 24×24, e.g. 48×32 becomes 24×16.
    const QPixmap mark = EditorPicture(picture);
    return mark.isNull() ? QIcon() : QIcon(mark.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

RowLook DebtRowColours(double debt, bool selected)
{
    // To the cent, as the "Pago" and "Em Falta" lists tell them apart: 0,40 €
    // still owed is owed.
    const bool owes = ToCents(debt) != 0;
    // Paid rows are green and owing rows red; the third RowLook value is false only for an
    // unselected paid row.
    if (!owes)
        return selected ? RowLook{QColor(0xBE, 0xFE, 0xAB), QColor(0x00, 0x80, 0x00), true}
                        : RowLook{QColor(0xD9, 0xFF, 0xD9), QColor(0x00, 0x80, 0x00), false};
    return selected ? RowLook{QColor(0xFF, 0xAA, 0xAA), QColor(0xCD, 0x00, 0x00), true}
                    : RowLook{QColor(0xFF, 0xDD, 0xDD), QColor(0xCD, 0x00, 0x00), true};
}

// Lays out the two grids in a vertical splitter on the left and a fixed 91-pixel button panel on
// the right.
TfmListaDeQuotas::TfmListaDeQuotas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmListaDeQuotas"));
    setWindowTitle(QStringLiteral("Listagem de Quotas Pagas e/ou em Falta"));
    resize(860, 520);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 0, 6);
    layout->setSpacing(6);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    dbgridListagem_ = new DataGrid(splitter);
    dbgridListagem_->setObjectName(QStringLiteral("dbgridListagem"));
    dbgridListagem_->setAccessibleName(windowTitle());
    // The grid works on the data module's members table object itself, so the filters set by
    // showMembers show here at once.
    dbgridListagem_->setDataSet(DM()->ztSocio);
    SetupGridColumns(dbgridListagem_,
                     {QStringLiteral("Código"), QStringLiteral("Nº Sócio"), QStringLiteral("Nome Sócio"),
                      QStringLiteral("N.I.F"), QStringLiteral("Dívida")},
                     {QStringLiteral("id"), QStringLiteral("codigo_interno"), QStringLiteral("nome"),
                      QStringLiteral("nif"), QStringLiteral("divida")},
                     MemberStart, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    // Replaces the default painting of every member cell with the debt colours.
    dbgridListagem_->setItemDelegate(new DebtRowDelegate(dbgridListagem_));
    FitGridColumnsOnResize(dbgridListagem_, MemberMax, MemberStart);

    const QString groupTitle = QStringLiteral("Lista de Modalidades (Para todos os anos)");
    auto *group = new QGroupBox(groupTitle, splitter);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setMinimumHeight(140);
    group->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(139,0,0); font-weight: bold; }"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    DBGrid1_ = new DataGrid(group);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setAccessibleName(groupTitle);
    DBGrid1_->setDataSet(DM()->ztSocio_Mod);
    SetupGridColumns(DBGrid1_,
                     {QStringLiteral("Modalidade"), QStringLiteral("Data Adesão"), QStringLiteral("Data Saída"),
                      QStringLiteral("Promoção"), QStringLiteral("Dívida"), QStringLiteral("Pago")},
                     {QStringLiteral("nome_modalidade"), QStringLiteral("data_adesao"), QStringLiteral("data_saida"),
                      QStringLiteral("promocao"), QStringLiteral("divida"), QStringLiteral("total_pago")},
                     EnrolmentStart, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    // An empty set of left columns centres every enrolment column.
    DBGrid1_->setItemDelegate(new CentredCellsDelegate({}, DBGrid1_));
    groupLayout->addWidget(DBGrid1_);
    FitGridColumnsOnResize(DBGrid1_, EnrolmentMax, EnrolmentStart);
    // Sets the splitter order, members first (index 0) and the group second (index 1), which the
    // stretch factors 3:2 below refer to.
    splitter->addWidget(dbgridListagem_);
    splitter->addWidget(group);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFixedWidth(91);
    panel->setStyleSheet(QStringLiteral("#pnlButtons { background: rgb(224,232,245);"
                                        " border-left: 1px solid rgb(164,182,210); }"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->setSpacing(6);
    // Tags aren't in display order: "Avisos…" (6) is placed above "Fechar" (5).
    const struct {
        int tag;
        const char *name, *caption, *hint;
        QIcon icon;
    } defs[] = {
        {1, "btnQuotaPaga", "Pago", "Quota Paga", markIcon(EditorDueSettled)},
        {2, "btnQuotaFalta", "Em Falta", "Quotas em Falta", markIcon(EditorDueNotSettled)},
        {3, "btnEdit", "Editar", "Editar Registo", QIcon(ButtonGlyph(QStringLiteral("btnEdit")))},
        {4, "btnPrint", "Imprimir", "Imprimir Relatório de Impressão", QIcon(ButtonGlyph(QStringLiteral("btnPrint")))},
        {6, "btnAvisos", "Avisos…", "Avisos de Quotas: avisar por e-mail ou carta quem deve",
         QIcon(MenuPicture(MenuMail))},
        {5, "btnClose", "Fechar", "Fechar Janela", QIcon(ButtonGlyph(QStringLiteral("btnClose")))}};
    for (const auto &def : defs) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(def.name));
        // The tag property is what button(tag) searches for.
        b->setProperty("tag", def.tag);
        b->setText(QString::fromUtf8(def.caption));
        b->setToolTip(QString::fromUtf8(def.hint));
        b->setAccessibleDescription(b->toolTip()); // named by its caption
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(def.icon);
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(75, 75);
        b->setAutoRaise(true);
        // The tag is copied into the lambda because defs is a local array that is gone once the
        // constructor returns.
        const int tag = def.tag;
        connect(b, &QToolButton::clicked, this, [this, tag]() { runButton(tag); });
        panelLayout->addWidget(b, 0, Qt::AlignHCenter);
        buttons_ << b;
    }
    // "Fechar" is hidden but still exists, so runButton(5) and button(5) keep working.
    button(5)->hide();
    panelLayout->addStretch();
    layout->addWidget(panel);
}

// Only the members table is reset; an enrolments filter is already removed by print itself.
TfmListaDeQuotas::~TfmListaDeQuotas()
{
    ds::DataSet &members = *DM()->ztSocio;
    members.setFiltered(false);
    members.setFilter(QString());
}

// Returns the first button with the tag in creation order, or nullptr when none has it.
QToolButton *TfmListaDeQuotas::button(int tag) const
{
    for (QToolButton *b : buttons_)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

void TfmListaDeQuotas::runButton(int tag)
{
    // Any tag other than 1 to 6 does nothing.
    switch (tag) {
    case 1:
        showMembers(PaidFilter);
        break;
    case 2:
        showMembers(OwingFilter);
        break;
    case 3:
        OpenWindow(QStringLiteral("TfmQuadroPag"), false);
        break;
    case 4:
        print();
        break;
    case 5:
        close();
        break;
    case 6:
        OpenWindow(QStringLiteral("TfmAvisosQuotas"), true);
        break;
    default:
        break;
    }
}

void TfmListaDeQuotas::showMembers(const QString &filter)
{
    ds::DataSet &members = *DM()->ztSocio;
    // With the table inactive, the filter is left as it was.
    if (!members.isActive())
        return;
    // The stored debt compared as a number: 0.40 still owes.
    members.setFilter(filter);
    members.setFiltered(true);
    // The filter is set before filtering is switched on, and the refresh makes the grid reload
    // with it.
    members.refresh();
}

void TfmListaDeQuotas::print()
{
    // Clears any enrolments filter first, so a cancelled search leaves the enrolments unfiltered.
    TDMDB &dm = *DM();
    ds::DataSet &enrolments = *dm.ztModalidade_Socio;
    enrolments.setFiltered(false);
    enrolments.setFilter(QString());
    if (OpenSearchWindow(dm.ztModalidade, QStringLiteral("nome"), QStringLiteral("Nome"),
                         QStringLiteral("modalidade")) != QDialog::Accepted)
        return;
    {
        TfmMessageRadio choice(this);
        choice.options = {QStringLiteral("Filtrar por: Quotas Pagas"), QStringLiteral("Filtrar por: Quotas a Pagar")};
        // If the radio prompt is cancelled, the filter stays empty, and the report below covers
        // paid and owing enrolments alike.
        if (RunModal(choice) == QDialog::Accepted)
            enrolments.setFilter(choice.chosenIndex() == 0 ? PaidFilter : OwingFilter);
    }
    // The filter lasts only while the report is shown, whatever happens.
    struct FilterOff {
        ds::DataSet &t;
        ~FilterOff()
        {
            t.setFiltered(false);
            t.setFilter(QString());
        }
    } off{enrolments};
    // Filtering is switched on only after FilterOff exists, so its destructor switches it off
    // again even if PrintReport throws.
    enrolments.setFiltered(true);
    PrintReport(QStringLiteral("TfmQRListaSociosModalidades"), dm.ztModalidade);
}

void TfmListaDeQuotas::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then both grids are refitted to the new width.
    QWidget::resizeEvent(event);
    fitColumns();
}

void TfmListaDeQuotas::fitColumns()
{
    FitGridColumns(dbgridListagem_, MemberMax, MemberStart);
    FitGridColumns(DBGrid1_, EnrolmentMax, EnrolmentStart);
}
