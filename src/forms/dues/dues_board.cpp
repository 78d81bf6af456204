/*
 * A member's dues board for one year, with their reminders on a second tab. The grid shows
 * DM()->ztQuotasSocios filtered to the year chosen in the combo box; refillYears fills the box
 * from DuesYears and applyYear sets the "ano =" filter and re-reads, and the destructor drops that
 * filter again. The "P" column draws each row's settled mark from the "enabled" field, and a plain
 * click or Space on it calls togglePayment. The reminders grid reloads for the current enrolment's
 * member only while its tab is visible. An event filter on the grid and its viewport eats keys
 * that would add or delete rows and swaps the tooltip per column.
 */
#include "forms/dues/dues_board.h"

#include "data/data_module.h"
#include "data/dues_creation.h"
#include "data/dues_removal.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"
#include "reminders/reminder_history.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/grid_editing.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const HeadingStyle = "QLabel { background: rgb(195,218,249); border: 1px solid rgb(117,162,210);"
                                 " color: navy; font-weight: bold; padding-left: 6px; }";

// The indexes must follow the order of the columns given to setColumns; the delegate, HintFor, the
// column looks and the width lists all address columns by these numbers.
enum Column { ColPaid, ColMonth, ColDate, ColAmount, ColDiscount, ColTotal, ColPaidTotal, ColDebt, ColType, ColOption };

// "Data Pag." a little wider than the other amounts, so a date in the bold
// current row is not cut.
const QVector<int> StartWidths{16, 85, 90, 80, 80, 80, 80, 80, 125, 125};
const QVector<int> MaxWidths{16, 0, 100, 100, 100, 100, 100, 100, 0, 0};

// The cells of the board: the "P" column shows the settled mark of its row,
// the others are painted (and edited) as in every editable grid.
class DuesCellDelegate : public GridEditDelegate {
public:
    using GridEditDelegate::GridEditDelegate;

    // Every column except "P" is drawn by the shared grid delegate. "P" gets only the striped
    // background and a picture for the row's "enabled" value.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != ColPaid) {
            GridEditDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        DrawStripedRow(painter, cell, index);
        // Reads the dataset by row number rather than through the model index. With the dataset
        // closed, or a row past its end, only the background is drawn.
        const ds::DataSet &dues = *DM()->ztQuotasSocios;
        if (!dues.isActive() || index.row() >= dues.rowCount())
            return;
        const QVariant settled = dues.value(index.row(), QStringLiteral("enabled"));
        int picture = -1;
        // A null value draws no mark, 0 draws the not-settled picture and 1 the settled one; any
        // other value draws nothing.
        if (!settled.isNull() && settled.toLongLong() == 0)
            picture = EditorDueNotSettled;
        else if (settled.toLongLong() == 1)
            picture = EditorDueSettled;
        if (picture >= 0)
            painter->drawPixmap(option.rect.left(), option.rect.top() + 1, EditorPicture(picture));
    }
};

// The bar's buttons share one height and take their icon by glyph name, so they line up with the
// year combo.
QPushButton *toolButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                        const char *glyph)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(ButtonGlyph(QString::fromLatin1(glyph)));
    b->setMinimumHeight(26);
    return b;
}

} // namespace

TfmQuadroPagDetails::TfmQuadroPagDetails(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmQuadroPagDetails"));
    setWindowTitle(QStringLiteral("Pagamento e Gestão de Quotas"));
    setAccessibleName(windowTitle());

    auto *heading = new QLabel(QStringLiteral("Lista de Quotas (Ano)"), this);
    heading->setStyleSheet(QString::fromLatin1(HeadingStyle));
    heading->setFixedHeight(26);

    cbxAno_ = new QComboBox(this);
    cbxAno_->setObjectName(QStringLiteral("cbxAno"));
    cbxAno_->setEditable(false);
    cbxAno_->setMinimumWidth(90);
    auto *yearCaption = new QLabel(QStringLiteral("Ano:"), this);
    yearCaption->setBuddy(cbxAno_);

    btnInserirMeses_ = toolButton(this, "btnInserirMeses", QStringLiteral("Criar Ano"),
                                  QStringLiteral("Adicionar Meses"), "btnInsert");
    btnApagarAno_ = toolButton(this, "btnApagarAno", QStringLiteral("Apagar Ano"), QStringLiteral("Adicionar Meses"),
                               "btnDelete");
    btnInserirJoia_ = toolButton(this, "btnInserirJoia", QStringLiteral("Criar Joia"), QStringLiteral("Inserir Joia"),
                                 "btnInsert");
    btnPrintRecibo_ = toolButton(this, "btnPrintRecibo", QStringLiteral("Criar Recibo"),
                                 QStringLiteral("Imprimir Recibo - Lista selecionada de Meses"), "btnPrint");

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    bar->addWidget(yearCaption);
    bar->addWidget(cbxAno_);
    bar->addSpacing(8);
    for (QPushButton *b : {btnInserirMeses_, btnApagarAno_, btnInserirJoia_, btnPrintRecibo_})
        bar->addWidget(b);
    bar->addStretch(1);

    dbgridQuotas_ = new DataGrid(this);
    dbgridQuotas_->setObjectName(QStringLiteral("dbgridQuotas"));
    dbgridQuotas_->setAccessibleName(QStringLiteral("Lista de Quotas"));
    dbgridQuotas_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgridQuotas_->setDataSet(DM()->ztQuotasSocios);
    QFont title = font();
    title.setBold(true);
    const QColor titleColour(Qt::darkBlue);
    dbgridQuotas_->setColumns(
        {{QStringLiteral("P"), QString(), 16, titleColour, title},
         {QStringLiteral("Mês"), QStringLiteral("mes"), 95, titleColour, title},
         {QStringLiteral("Data Pag."), QStringLiteral("data_pagamento"), 80, titleColour, title},
         {QStringLiteral("Montante"), QStringLiteral("montante"), 80, titleColour, title},
         {QStringLiteral("Desconto"), QStringLiteral("desconto"), 80, titleColour, title},
         {QStringLiteral("Total"), QStringLiteral("total_total"), 80, titleColour, title},
         {QStringLiteral("Total Pago"), QStringLiteral("total_pago"), 80, titleColour, title},
         {QStringLiteral("Total Dívida"), QStringLiteral("total_divida"), 80, titleColour, title},
         {QStringLiteral("Forma de Pag."), QStringLiteral("nome_pagtipo"), 125, titleColour, title},
         {QStringLiteral("Pag. Opção"), QStringLiteral("nome_pagopcao"), 125, titleColour, title}});
    const QColor paleBlue(0xF0, 0xF5, 0xFF), navy(0x00, 0x00, 0x80);
    const Qt::Alignment right = Qt::AlignRight;
    dbgridQuotas_->setColumnLook(ColDate, {QColor(), QColor(), false, Qt::AlignHCenter});
    dbgridQuotas_->setColumnLook(ColAmount, {paleBlue, navy, false, right});
    dbgridQuotas_->setColumnLook(ColDiscount, {paleBlue, navy, false, right});
    dbgridQuotas_->setColumnLook(ColTotal, {paleBlue, navy, false, right});
    dbgridQuotas_->setColumnLook(ColPaidTotal, {QColor(0xBE, 0xFE, 0xAB), QColor(0x00, 0x80, 0x00), true, right});
    dbgridQuotas_->setColumnLook(ColDebt, {QColor(0xFF, 0xDD, 0xDD), QColor(0xCD, 0x00, 0x00), true, right});
    dbgridQuotas_->setColumnLook(ColType, {QColor(), QColor(), false, Qt::AlignHCenter});
    dbgridQuotas_->setColumnLook(ColOption, {QColor(), QColor(), false, Qt::AlignHCenter});
    // "P", "Mês" and the computed totals other than "Total Pago" are not editable; payment state
    // changes only through togglePayment.
    dbgridQuotas_->setEditableColumns({ColDate, ColAmount, ColDiscount, ColPaidTotal, ColType, ColOption});
    // The grid's own delegate is deleted only when the grid is its parent, so a delegate owned
    // elsewhere is left alone.
    QAbstractItemDelegate *plain = dbgridQuotas_->itemDelegate();
    dbgridQuotas_->setItemDelegate(new DuesCellDelegate(dbgridQuotas_));
    if (plain && plain->parent() == dbgridQuotas_)
        plain->deleteLater();
    // The dues keep their month order: titles do not sort here.
    dbgridQuotas_->horizontalHeader()->setSectionsClickable(false);
    // The grid's filter sees keys and resizes; the viewport's sees mouse moves. Mouse tracking
    // makes moves without a pressed button reach it, which keeps the tooltip current.
    dbgridQuotas_->installEventFilter(this);
    dbgridQuotas_->viewport()->installEventFilter(this);
    dbgridQuotas_->viewport()->setMouseTracking(true);
    dbgridQuotas_->setToolTip(HintFor(ColMonth));
    // A click with Shift or Ctrl only extends the selection; only a plain click toggles the
    // payment.
    connect(dbgridQuotas_, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == ColPaid && QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            togglePayment();
    });

    // The dues, and on a page beside them the member's reminders.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcQuotas"));
    pages_->setDocumentMode(true);
    pages_->addTab(dbgridQuotas_, QStringLiteral("Quotas"));
    gridAvisos_ = new ReminderHistoryGrid(pages_);
    gridAvisos_->setObjectName(QStringLiteral("gridAvisos"));
    gridAvisos_->setAccessibleName(QStringLiteral("Avisos de Quotas"));
    pages_->addTab(gridAvisos_, QStringLiteral("Avisos de Quotas"));
    // Switching to the reminders tab loads them; enrolment moves and reloads refresh them, but
    // refreshReminders does nothing while the dues tab is shown.
    connect(pages_, &QTabWidget::currentChanged, this, &TfmQuadroPagDetails::refreshReminders);
    ds::DataSet *enrolments = DM()->ztModalidade_Socio;
    connect(enrolments, &ds::DataSet::currentChanged, this, &TfmQuadroPagDetails::refreshReminders);
    connect(enrolments, &ds::DataSet::rowsReset, this, &TfmQuadroPagDetails::refreshReminders);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addLayout(bar);
    layout->addWidget(pages_, 1);

    // Connected before refillYears runs, but refillYears blocks the combo's signals, so the single
    // applyYear that follows is the only re-read.
    connect(cbxAno_, &QComboBox::currentIndexChanged, this, &TfmQuadroPagDetails::applyYear);
    connect(btnInserirMeses_, &QPushButton::clicked, this, &TfmQuadroPagDetails::createYear);
    connect(btnApagarAno_, &QPushButton::clicked, this, &TfmQuadroPagDetails::deleteYear);
    connect(btnInserirJoia_, &QPushButton::clicked, this, &TfmQuadroPagDetails::createJoiningFee);
    connect(btnPrintRecibo_, &QPushButton::clicked, this, &TfmQuadroPagDetails::printReceipt);

    refillYears();
    applyYear();
}

// Drops the year filter and re-reads so that other views of the same dataset show every year
// again; when DM() is already gone at shutdown there is nothing to reset.
TfmQuadroPagDetails::~TfmQuadroPagDetails()
{
    // The dues show every year of the enrolment again.
    if (!DM())
        return;
    ds::DataSet &d = dues();
    // Any database error is swallowed, because an exception must not leave a destructor.
    try {
        d.setFiltered(false);
        d.setFilter(QString());
        if (d.isActive())
            d.refresh();
    } catch (const std::exception &) {
        // The next re-read shows the rows; nothing to tell while closing.
    }
}

ds::DataSet &TfmQuadroPagDetails::dues() const { return *DM()->ztQuotasSocios; }

bool TfmQuadroPagDetails::currentEnrolment(EnrolmentKey *key) const
{
    const ds::DataSet &e = *DM()->ztModalidade_Socio;
    // An enrolment still being inserted has no saved keys, so it counts as none and key is left
    // untouched.
    if (!e.isActive() || e.isEmpty() || e.state() == ds::DataSet::State::Insert)
        return false;
    key->assoc = e.value(QStringLiteral("id_assoc")).toLongLong();
    key->activity = e.value(QStringLiteral("id_modalidade")).toLongLong();
    key->member = e.value(QStringLiteral("id_socio")).toLongLong();
    return true;
}

void TfmQuadroPagDetails::refreshReminders()
{
    if (pages_->currentWidget() != gridAvisos_)
        return;
    EnrolmentKey key;
    // Member 0 is passed when there is no enrolment to show.
    gridAvisos_->showMember(currentEnrolment(&key) ? key.member : 0);
}

int TfmQuadroPagDetails::selectedYear() const
{
    // The year is read from the combo text; with nothing selected the result is 0.
    return cbxAno_->currentIndex() >= 0 ? cbxAno_->currentText().toInt() : 0;
}

void TfmQuadroPagDetails::refillYears()
{
    QStringList years;
    try {
        for (int year : DuesYears(DM()->_db))
            years << QString::number(year);
    } catch (const ds::DbError &e) {
        SetLastError(QStringLiteral("TfmQuadroPagDetails.refillYears"), e.message());
    }
    {
        // Without the blocker, clearing and refilling the box would fire applyYear at each step on
        // half-built contents.
        const QSignalBlocker quiet(cbxAno_);
        cbxAno_->clear();
        cbxAno_->addItems(years);
        // The current year, else the newest before it (a year created ahead
        // is not where payments are made today), else the newest.
        const int now = QDate::currentDate().year();
        // The first listed year not after the current one. With ["2027", "2026", "2025"] in 2026
        // that is index 1; with only later years it stays at index 0; an empty list gives -1.
        int chosen = years.isEmpty() ? -1 : 0;
        for (int i = 0; i < years.size(); ++i)
            if (years[i].toInt() <= now) {
                chosen = i;
                break;
            }
        cbxAno_->setCurrentIndex(chosen);
    }
    btnInserirMeses_->setEnabled(true);
    // A year can always be created, but deleting needs at least one listed year.
    btnApagarAno_->setEnabled(!years.isEmpty());
}

void TfmQuadroPagDetails::applyYear()
{
    ds::DataSet &d = dues();
    // Nothing happens with no year chosen or the dataset closed, so the current filter stays.
    if (cbxAno_->count() == 0 || cbxAno_->currentIndex() < 0 || !d.isActive())
        return;
    // The filter text is built straight from the combo entry, e.g. "ano =2026", and refresh
    // re-reads the rows under it.
    d.setFilter(QStringLiteral("ano =") + cbxAno_->currentText());
    d.setFiltered(true);
    d.refresh();
}

void TfmQuadroPagDetails::selectYear(int year)
{
    // A year that is not listed keeps the current choice, but the filter is still applied and the
    // rows re-read.
    const int index = cbxAno_->findText(QString::number(year));
    if (index >= 0) {
        const QSignalBlocker quiet(cbxAno_);
        cbxAno_->setCurrentIndex(index);
    }
    applyYear();
}

QList<qint64> TfmQuadroPagDetails::selectedDues() const
{
    QList<qint64> ids;
    const ds::DataSet &d = dues();
    if (!d.isActive() || !dbgridQuotas_->selectionModel())
        return ids;
    QList<int> rows;
    for (const QModelIndex &index : dbgridQuotas_->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted, so the ids follow the grid's row order rather than the order the rows were clicked;
    // rows past the dataset's end are skipped.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (row < d.rowCount())
            ids << d.value(row, QStringLiteral("id")).toLongLong();
    return ids;
}

QString TfmQuadroPagDetails::HintFor(int column)
{
    if (column == ColPaid)
        return QStringLiteral("Declarar a Quota \"Paga\" ou \"Não Paga\".");
    // The "\r\n" splits the tooltip over two lines.
    return QStringLiteral("Para Declarar uma Quota \"Paga\" ou \"Não Paga\",\r\nselecione a caixa de selecção na "
                          "coluna com o nome \"P\".");
}

void TfmQuadroPagDetails::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitGridColumns(dbgridQuotas_, MaxWidths, StartWidths);
}

bool TfmQuadroPagDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbgridQuotas_) {
        // Returning true consumes the key, so the grid never sees it.
        if (event->type() == QEvent::KeyPress && gridKey(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::Resize)
            FitGridColumns(dbgridQuotas_, MaxWidths, StartWidths);
    } else if (watched == dbgridQuotas_->viewport() && event->type() == QEvent::MouseMove) {
        // Outside any column, columnAt gives -1, which falls to the general hint.
        const int column = dbgridQuotas_->columnAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        const QString hint = HintFor(column);
        // The tooltip is set only when it changes, not on every mouse move.
        if (dbgridQuotas_->toolTip() != hint)
            dbgridQuotas_->setToolTip(hint);
    }
    return QWidget::eventFilter(watched, event);
}

bool TfmQuadroPagDetails::gridKey(QKeyEvent *event)
{
    const ds::DataSet &d = dues();
    // Nothing to move through or change.
    if (!d.isActive() || d.isEmpty())
        return true;
    // recNo is compared with the last row index, so this holds only on the final row.
    const bool lastRow = d.recNo() == d.rowCount() - 1;
    // No new row at the end, and no row deleted on its own.
    if (lastRow && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Tab))
        return true;
    // Ctrl+Delete would delete the current row through the grid, so it is eaten.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return true;
    // Space on "P" pays or cancels, as a click does, for the keyboard.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        dbgridQuotas_->currentIndex().column() == ColPaid) {
        togglePayment();
        return true;
    }
    return false;
}
