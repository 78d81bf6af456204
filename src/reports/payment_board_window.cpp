/*
 * A tool window where the user picks an activity, a year and the board kind, then prints. The
 * constructor builds the two lists and the option buttons. It fills the activities, which moves
 * ztModalidade to the first one, and then the years, and only after that connects the activity
 * list, so the fill triggers no extra moves. printBoard selects the activity again, fills
 * RxQuadroContas through FillPaymentBoard, prints the matching report and closes the board. The
 * lists stay disabled while this runs.
 */
#include "reports/payment_board_window.h"

#include "data/data_module.h"
#include "data/dues_removal.h"
#include "platform/busy_cursor.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"
#include "reports/payment_board_data.h"
#include "ui/common/window_services.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

TfmFichaConfigQuadroQuotas::TfmFichaConfigQuadroQuotas(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFichaConfigQuadroQuotas"),
                   QStringLiteral("Ficha de Configuração  Quadro de Quotas"), QSize(490, 241),
                   {{"btnPrint", "Imprimir", "Imprimir Ficha do Registo", [this]() { printBoard(); }},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela", [this]() { close(); }}},
                   parent)
{
    setWindowFlag(Qt::Tool);

    QWidget *form = formArea();
    auto *general = new QGroupBox(QStringLiteral("Configurações Gerais"), form);
    general->setObjectName(QStringLiteral("gbxConfiguracoes"));
    general->setGeometry(10, 10, form->width() - 20, 200);

    // Each list gets a caption label whose buddy it is, so the label's mnemonic focuses the list.
    auto addList = [general](const QString &caption, const QString &name, int top) {
        auto *label = new QLabel(caption, general);
        label->setGeometry(16, top + 3, 80, 20);
        auto *list = new QComboBox(general);
        list->setObjectName(name);
        list->setEditable(false);
        list->setGeometry(100, top, general->width() - 116, 26);
        label->setBuddy(list);
        return list;
    };
    cbxModalidades_ = addList(QStringLiteral("Modalidade:"), QStringLiteral("cbxModalidades"), 38);
    cbxAnos_ = addList(QStringLiteral("Ano:"), QStringLiteral("cbxAnos"), 78);
    cbxAnos_->setFixedWidth(110);

    auto *kind = new QGroupBox(QStringLiteral("Tipo de Quadro"), general);
    kind->setObjectName(QStringLiteral("rgTipoQuadro"));
    kind->setGeometry(16, 122, general->width() - 32, 62);
    auto *row = new QHBoxLayout(kind);
    rbAnual_ = new QRadioButton(QStringLiteral("1 Ano"), kind);
    rbAnual_->setObjectName(QStringLiteral("rbAnual"));
    rbMensal_ = new QRadioButton(QStringLiteral("12 Meses"), kind);
    rbMensal_->setObjectName(QStringLiteral("rbMensal"));
    // The annual board is the default kind.
    rbAnual_->setChecked(true);
    row->addWidget(rbAnual_);
    row->addWidget(rbMensal_);
    row->addStretch();

    fillActivities();
    fillYears();
    // Connected after the fills: adding the first item already changes the current index, and
    // fillActivities calls applyActivity itself once.
    connect(cbxModalidades_, &QComboBox::currentIndexChanged, this, &TfmFichaConfigQuadroQuotas::applyActivity);
}

void TfmFichaConfigQuadroQuotas::fillActivities()
{
    ds::DataSet &activities = *DM()->ztModalidade;
    if (!activities.isActive())
        return;
    // The entries carry their activity's id, so two activities of the same
    // name each print their own members.
    for (int row = 0; row < activities.rowCount(); ++row)
        cbxModalidades_->addItem(activities.value(row, QStringLiteral("nome")).toString(),
                                 activities.value(row, QStringLiteral("id")));
    // With no activities the list stays empty and printBoard returns at once.
    if (cbxModalidades_->count() > 0) {
        cbxModalidades_->setCurrentIndex(0);
        applyActivity();
    }
}

void TfmFichaConfigQuadroQuotas::fillYears()
{
    // A read failure part-way clears whatever years were added, so the list never offers a partial
    // set.
    try {
        for (int year : DuesYears(DM()->_db))
            cbxAnos_->addItem(QString::number(year), year);
    } catch (const ds::DbError &) {
        cbxAnos_->clear();
    }
    // With no years the print button is disabled, since printBoard needs a year; button may return
    // null, so it is checked.
    if (cbxAnos_->count() > 0)
        cbxAnos_->setCurrentIndex(0);
    else if (QToolButton *print = button(QStringLiteral("btnPrint")))
        print->setEnabled(false);
}

void TfmFichaConfigQuadroQuotas::applyActivity()
{
    ds::DataSet &activities = *DM()->ztModalidade;
    if (cbxModalidades_->currentIndex() < 0 || !activities.isActive())
        return;
    // Cancels an edit in progress before moving, so locate starts from a browsing state; the
    // pending change is discarded, not saved.
    if (activities.isEditing())
        activities.cancel();
    activities.locate(QStringLiteral("id"), cbxModalidades_->currentData());
}

void TfmFichaConfigQuadroQuotas::printBoard()
{
    // Needs both an activity and a year; either list can be empty after the fills.
    if (cbxModalidades_->currentIndex() < 0 || cbxAnos_->currentIndex() < 0)
        return;
    const PaymentBoardKind kind = rbAnual_->isChecked() ? PaymentBoardKind::Annual : PaymentBoardKind::Monthly;
    const int year = cbxAnos_->currentData().toInt();
    // Keeps both lists disabled for the whole fill and print; the destructor re-enables them on
    // every exit, including the error return.
    struct ListsOff {
        QComboBox *a, *b;
        ListsOff(QComboBox *x, QComboBox *y) : a(x), b(y)
        {
            a->setEnabled(false);
            b->setEnabled(false);
        }
        ~ListsOff()
        {
            a->setEnabled(true);
            b->setEnabled(true);
        }
    } off(cbxModalidades_, cbxAnos_);
    // Re-selects the activity so ztModalidade_Socio holds that activity's enrolments even if
    // ztModalidade moved since the last selection.
    applyActivity();
    try {
        BusyCursor busy;
        // lastMonth takes its default of 12, so this window always fills whole-year boards.
        FillPaymentBoard(kind, *DM()->ztModalidade_Socio, cbxModalidades_->currentData(), year);
    } catch (const ds::DbError &e) {
        // Closing discards any rows appended before the failure, so a partly filled board is not
        // left open.
        DM()->RxQuadroContas->close();
        ShowMessageDialog(QStringLiteral("Não foi possível ler as quotas do quadro:\r\n") + e.message(), MsgKind::Error,
                          mbOK);
        return;
    }
    // The board's rows are kept only while it is shown.
    struct CloseBoard {
        // Runs once PrintReport returns, closing the in-memory board, which empties it for the
        // next fill.
        ~CloseBoard() { DM()->RxQuadroContas->close(); }
    } closeBoard;
    PrintReport(kind == PaymentBoardKind::Annual ? QStringLiteral("TfmQRQuadroPagamentoQuotasAnual")
                                                  : QStringLiteral("TfmQRQuadroPagamentoQuotas"));
}
