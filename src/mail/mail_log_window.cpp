/*
 * Builds the window that lists sent messages from ztEmails. DeactivatableListWindow receives the
 * table, a report name and the texts for its actions and failures. This class adds the search tool
 * bars, the grid and a read-only memo that follows the current row, stacked in a vertical
 * splitter. Date narrowing reaches the base class through dateFilter, which calls MailDateFilter.
 * New and edit both open the mail window modally; edit fills it from the current row.
 */
#include "mail/mail_log_window.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "mail/send_feedback_window.h"
#include "platform/prompt/prompt.h"
#include "ui/common/db_memo.h"
#include "ui/common/edit_highlight.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/list_tool_bar.h"
#include "ui/common/pictures.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The entries follow the grid's four columns in order. The date column starts at 100 and has 100
// as its limit.
const QVector<int> StartWidths{200, 200, 200, 100}, MaxWidths{0, 0, 0, 100};

// ztEmails is not opened at start-up: the first window that needs it gives
// it its fields.
ds::DataSet *emailsTable()
{
    // Fields are defined only on the first call, while the list is empty; later calls return the
    // table unchanged. This runs in the base-class initialiser, before open is called.
    ds::DataSet *t = DM()->ztEmails;
    if (t->fields().isEmpty())
        DM()->DefineTableFields(t, *FindTable(t->tableName()));
    return t;
}

// The group is created without a parent and becomes owned by the splitter once it is added.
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
    // Each day is written inside double quotes as yyyy/MM/dd, with both ends included by >= and
    // <=.
    return QStringLiteral("data_envio>=\"") + from.toString(format) + QStringLiteral("\" AND data_envio<=\"") +
           to.toString(format) + QLatin1Char('"');
}

TfmListaEmails::TfmListaEmails(QWidget *parent)
    : DeactivatableListWindow(QStringLiteral("fmListaEmails"), QStringLiteral("Lista de Correio Enviado"),
                              QStringLiteral("TfmQRFichaEmail"), emailsTable(),
                              {QStringLiteral("Apagar Registo da Base de Dados."),
                               QStringLiteral("Desactivar Registo. (Esconde Registo de pesquisas e Outros)"), QString(),
                               QStringLiteral("Não foi possível desactivar o registo."),
                               QStringLiteral("Não foi possível activar o registo.")},
                              parent)
{
    // Each tool bar pairs a caption with the column its search looks in.
    addToolBars({{QStringLiteral("Email Destino"), QStringLiteral("email_destino")},
                 {QStringLiteral("Assunto"), QStringLiteral("assunto")},
                 {QStringLiteral("Mensagem"), QStringLiteral("assunto_detalhe")}});
    toolBar()->setSearchMatch(ListToolBar::SearchMatch::Contains);

    // Opened here before the grid and the memo are bound; the destructor closes it.
    table()->open();

    auto *grid = new DataGrid;
    grid->setObjectName(QStringLiteral("dbgridListagem"));
    grid->setAccessibleName(QStringLiteral("Lista de Emails Enviados"));
    grid->setDataSet(table());
    SetupGridColumns(grid,
                     {QStringLiteral("Email Destino"), QStringLiteral("Assunto"), QStringLiteral("Mensagem"),
                      QStringLiteral("Data Envio")},
                     {QStringLiteral("email_destino"), QStringLiteral("assunto"), QStringLiteral("assunto_detalhe"),
                      QStringLiteral("data_envio")},
                     StartWidths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    GridColumnLook centred;
    centred.alignment = Qt::AlignHCenter;
    // Column 3, the fourth (Data Envio), is centred.
    grid->setColumnLook(3, centred);
    FitGridColumnsOnResize(grid, MaxWidths, StartWidths);

    // Bound to the mensagem field, so it shows the message of the row selected in the grid.
    memo_ = new DBMemo(table(), QStringLiteral("mensagem"));
    memo_->setObjectName(QStringLiteral("dbmmMensagem"));
    memo_->setAccessibleName(QStringLiteral("Mensagem"));
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    QGroupBox *list = addGroup(QStringLiteral("Lista de Emails Enviados"), grid);
    list->setObjectName(QStringLiteral("gbxLista"));
    QGroupBox *message = addGroup(QStringLiteral("Mensagem"), memo_);
    message->setObjectName(QStringLiteral("gbxMensagem"));
    splitter_->addWidget(list);
    splitter_->addWidget(message);
    // A 3:1 stretch gives the grid three quarters of any extra height.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    column()->addWidget(splitter_, 1);

    setGrid(grid);
}

TfmListaEmails::~TfmListaEmails()
{
    // The filter stays on the table object for the next time.
    table()->close();
}

void TfmListaEmails::openMailWindow(bool fromCurrentRow)
{
    // The dialog lives on the stack, only as long as RunModal runs.
    TfmSendFeedback mail(this);
    // Passes the current row's recipient, detail, subject and message in the order fillFrom takes
    // them.
    if (fromCurrentRow)
        mail.fillFrom(table()->value(QStringLiteral("email_destino")).toString(),
                      table()->value(QStringLiteral("assunto_detalhe")).toString(),
                      table()->value(QStringLiteral("assunto")).toString(),
                      table()->value(QStringLiteral("mensagem")).toString());
    else
        mail.setRecipients(QString());
    ApplyButtonGlyphs(&mail);
    HookEditHighlight(&mail);
    RunModal(mail);
}

