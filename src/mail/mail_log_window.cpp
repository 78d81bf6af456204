#include "mail/mail_log_window.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "mail/send_feedback_window.h"
#include "platform/busy_cursor.h"
#include "platform/prompt/prompt.h"
#include "ui/common/db_memo.h"
#include "ui/common/deactivated_rows.h"
#include "ui/common/edit_highlight.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/list_tool_bar.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/window_services.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QVector<int> StartWidths{200, 200, 200, 100}, MaxWidths{0, 0, 0, 100};

// ztEmails is not opened at start-up: the first window that needs it gives
// it its fields.
ds::DataSet *emailsTable()
{
    ds::DataSet *t = DM()->ztEmails;
    if (t->fields().isEmpty())
        DM()->DefineTableFields(t, *FindTable(t->tableName()));
    return t;
}

QGroupBox *addGroup(const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return group;
}

} // namespace

QString MailDateFilter(const QDate &from, const QDate &to)
{
    // The slashes are literal whatever the system's date separator.
    const QString format = QStringLiteral("yyyy/MM/dd");
    return QStringLiteral("data_envio>=\"") + from.toString(format) + QStringLiteral("\" AND data_envio<=\"") +
           to.toString(format) + QLatin1Char('"');
}

TfmListaEmails::TfmListaEmails(QWidget *parent) : QWidget(parent), table_(emailsTable())
{
    setObjectName(QStringLiteral("fmListaEmails"));
    setWindowTitle(QStringLiteral("Lista de Correio Enviado"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new ListToolBar(QStringLiteral("Relatório de Impressão"), this);
    bar_->setSearchMatch(ListToolBar::SearchMatch::Contains);
    connect(bar_, &ListToolBar::toolClicked, this, &TfmListaEmails::runTool);
    btnActivar_ = new QToolButton(bar_);
    btnActivar_->setObjectName(QStringLiteral("btnActivar"));
    btnActivar_->setText(QStringLiteral("Activar Registo"));
    btnActivar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnActivar_->setAutoRaise(true);
    btnActivar_->setEnabled(false);
    bar_->addWidget(btnActivar_);
    connect(btnActivar_, &QToolButton::clicked, this, &TfmListaEmails::activate);
    bar_->addSeparator();
    bar_->addSearch({{QStringLiteral("Email Destino"), QStringLiteral("email_destino")},
                     {QStringLiteral("Assunto"), QStringLiteral("assunto")},
                     {QStringLiteral("Mensagem"), QStringLiteral("assunto_detalhe")}});
    layout->addWidget(bar_);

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
    connect(btnFiltrar_, &QToolButton::clicked, this, &TfmListaEmails::filterByDate);
    layout->addWidget(dates);

    table_->open();

    grid_ = new DataGrid;
    grid_->setObjectName(QStringLiteral("dbgridListagem"));
    grid_->setAccessibleName(QStringLiteral("Lista de Emails Enviados"));
    grid_->setDataSet(table_);
    SetupGridColumns(grid_,
                     {QStringLiteral("Email Destino"), QStringLiteral("Assunto"), QStringLiteral("Mensagem"),
                      QStringLiteral("Data Envio")},
                     {QStringLiteral("email_destino"), QStringLiteral("assunto"), QStringLiteral("assunto_detalhe"),
                      QStringLiteral("data_envio")},
                     StartWidths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    GridColumnLook centred;
    centred.alignment = Qt::AlignHCenter;
    grid_->setColumnLook(3, centred);
    grid_->setItemDelegate(new DeactivatedRowDelegate(grid_));
    FitGridColumnsOnResize(grid_, MaxWidths, StartWidths);

    memo_ = new DBMemo(table_, QStringLiteral("mensagem"));
    memo_->setObjectName(QStringLiteral("dbmmMensagem"));
    memo_->setAccessibleName(QStringLiteral("Mensagem"));
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    QGroupBox *list = addGroup(QStringLiteral("Lista de Emails Enviados"), grid_);
    list->setObjectName(QStringLiteral("gbxLista"));
    QGroupBox *message = addGroup(QStringLiteral("Mensagem"), memo_);
    message->setObjectName(QStringLiteral("gbxMensagem"));
    splitter_->addWidget(list);
    splitter_->addWidget(message);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    connect(table_, &ds::DataSet::currentChanged, this, &TfmListaEmails::rowChanged);
    connect(table_, &ds::DataSet::rowsReset, this, &TfmListaEmails::rowChanged);
    connect(grid_, &QAbstractItemView::clicked, this, &TfmListaEmails::rowChanged);
    rowChanged();
}

TfmListaEmails::~TfmListaEmails()
{
    // The filter stays on the table object for the next time.
    table_->close();
}

QComboBox *TfmListaEmails::searchOptions() const { return bar_->searchOptions(); }
QLineEdit *TfmListaEmails::searchEdit() const { return bar_->searchEdit(); }
QToolButton *TfmListaEmails::toolButton(int tag) const { return bar_->toolButton(tag); }

void TfmListaEmails::runTool(int tag)
{
    switch (tag) {
    case 1:
        openMailWindow(false);
        break;
    case 2:
        deleteOrDeactivate();
        break;
    case 3:
        if (table_->isActive() && !table_->isEmpty())
            openMailWindow(true);
        break;
    case 4:
        PrintReport(QStringLiteral("TfmQRFichaEmail"), table_);
        break;
    case 5:
        search();
        break;
    default:
        break;
    }
    rowChanged();
}

void TfmListaEmails::openMailWindow(bool fromCurrentRow)
{
    TfmSendFeedback mail(this);
    if (fromCurrentRow)
        mail.fillFrom(table_->value(QStringLiteral("email_destino")).toString(),
                      table_->value(QStringLiteral("assunto_detalhe")).toString(),
                      table_->value(QStringLiteral("assunto")).toString(),
                      table_->value(QStringLiteral("mensagem")).toString());
    else
        mail.setRecipients(QString());
    ApplyButtonGlyphs(&mail);
    HookEditHighlight(&mail);
    RunModal(mail);
}

void TfmListaEmails::filterByDate()
{
    if (!table_->isActive())
        return;
    BusyCursor busy;
    table_->setFiltered(false);
    table_->setFilter(MailDateFilter(dtpDe_->date(), dtpAte_->date()));
    table_->setFiltered(true);
}

void TfmListaEmails::search() { bar_->applySearch(*table_); }

void TfmListaEmails::deleteOrDeactivate()
{
    if (!table_->isActive() || table_->isEmpty() || table_->state() == ds::DataSet::State::Insert)
        return;
    const int chosen = ChooseDeleteOrDeactivate(this, QStringLiteral("Apagar Registo da Base de Dados."),
                                                QStringLiteral("Desactivar Registo. (Esconde Registo de pesquisas e Outros)"));
    if (chosen == 0) {
        if (ConfirmDeleteRecord(table_->value(QStringLiteral("id")).toString()) == mbYes)
            DM()->DeleteRecord(*table_);
    } else if (chosen == 1) {
        StoreRowDeactivated(*table_, true, QStringLiteral("Não foi possível desactivar o registo."));
    }
}

void TfmListaEmails::activate()
{
    StoreRowDeactivated(*table_, false, QStringLiteral("Não foi possível activar o registo."));
    rowChanged();
}

void TfmListaEmails::rowChanged()
{
    btnActivar_->setEnabled(IsRowDeactivated(*table_, table_->recNo()));
}
