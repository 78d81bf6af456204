/*
 * Manages direct-debit mandates: one member's when the window is opened with a member id,
 * otherwise those of the members matched by a search. The grid shows `rows_` as read by
 * ListMandates, and choosing a row loads the mandate into the form below through showMandate.
 * showMandate records `shown_`, `shownWho_` and a snapshot of the field texts, against which
 * formChanged detects typing not stored. Each action that would replace the form or close the
 * window calls settleForm first, which saves, drops or keeps the typing as the user answers. After
 * any store the list is read again and the form reloaded from its row, and updateNibOffer decides
 * whether the button that builds a mandate from the member's NIB is shown.
 */
#include "sepa/mandates_window.h"

#include "data/data_module.h"
#include "domain/identity.h"
#include "domain/sepa_rules.h"
#include "forms/members/member_search_window.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_preview.h"
#include "sepa/mandate_form.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_services.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Autorizações de Débito");

// The order must match the header labels and the item list built in showRows; ColumnCount sizes
// the grid and the widths array.
enum Column {
    ColNumber,
    ColMember,
    ColDebtor,
    ColIban,
    ColReference,
    ColSigned,
    ColType,
    ColState,
    ColUsed,
    ColumnCount
};

// Items are enabled and selectable but not editable, so the grid only shows the register.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// Any type other than the one-off constant, an empty one included, shows as "Recorrente".
QString typeText(const QString &type)
{
    return type == QLatin1String(MandateOneOff) ? QStringLiteral("Pontual") : QStringLiteral("Recorrente");
}

QString stateText(const Mandate &m)
{
    return m.active() ? QStringLiteral("Activa") : QStringLiteral("Revogada em ") + DateText(m.revokedOn);
}

// Empty only when both the number and the name are empty; when one of them is missing, the " - "
// separator still shows.
QString memberText(const ListedMandate &who)
{
    if (who.memberName.isEmpty() && who.memberNumber.isEmpty())
        return QString();
    return who.memberNumber + QStringLiteral(" - ") + who.memberName;
}

// What the database said, unless the connection is gone (told elsewhere).
void tellDbError(const QString &what, const ds::DbError &e)
{
    // A lost connection shows nothing here; any other database error shows its message under
    // `what`.
    if (!e.connectionLost())
        ShowMessageDialog(what + QStringLiteral("\r\n") + e.message(), MsgKind::Error, mbOK);
}

// A date mask with '_' as the blank. An untouched field holds only the slashes, which
// signedDateProblem treats as no date because it has no digit.
const QString DateMask = QStringLiteral("99/99/9999;_");

} // namespace

// When the member's name cannot be read, the error is only recorded with SetLastError and the
// label stays empty. clearForm runs before refreshList, so the first read selects nothing.
// Selecting row 0 afterwards is not blocked, so rowChosen loads that mandate into the form.
TfmAutorizacoesDebito::TfmAutorizacoesDebito(QWidget *parent, qint64 member) : QDialog(parent), member_(member)
{
    setObjectName(QStringLiteral("fmAutorizacoesDebito"));
    setWindowTitle(Title);
    buildControls();
    if (member_ > 0) {
        if (TDMDB *dm = DM(); dm && dm->_db.isOpen()) {
            try {
                const ListedMandate who = MandateMember(*dm, member_);
                lblMember_->setText(QStringLiteral("Sócio: ") + memberText(who));
            } catch (const ds::DbError &e) {
                SetLastError(QStringLiteral("TfmAutorizacoesDebito"), e.message());
            }
        }
    }
    clearForm();
    refreshList();
    if (!rows_.isEmpty())
        grid_->selectRow(0);

    // The window asks for 1000 by 600, shrunk to the room left on the screen.
    const QSize room = AvailableArea(parent).marginsRemoved(FrameAllowance()).size();
    resize(QSize(1000, 600).boundedTo(room));
}

TfmAutorizacoesDebito::~TfmAutorizacoesDebito()
{
    // Disconnects every child from this dialog, so signals the children emit while they are
    // destroyed reach no slot here.
    for (QObject *control : findChildren<QObject *>())
        control->disconnect(this);
}

void TfmAutorizacoesDebito::buildControls()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlAutorizacoes"));

    // Whose mandates: one member's, or the members found.
    auto *top = new QHBoxLayout;
    // A one-member window shows the member in bold instead of a search field; `edtSearch_` and
    // `btnSearch_` then stay null, which refreshList and the search key check.
    if (member_ > 0) {
        lblMember_ = new QLabel(body);
        lblMember_->setObjectName(QStringLiteral("lblSocio"));
        QFont bold = lblMember_->font();
        bold.setBold(true);
        lblMember_->setFont(bold);
        top->addWidget(lblMember_, 1);
    } else {
        edtSearch_ = new QLineEdit(body);
        edtSearch_->setObjectName(QStringLiteral("edtProcurar"));
        edtSearch_->setToolTip(QStringLiteral("Parte do nome ou do número do sócio; vazio: todos os sócios"));
        edtSearch_->setAccessibleDescription(edtSearch_->toolTip());
        edtSearch_->setClearButtonEnabled(true);
        btnSearch_ = AddHintedButton(body, QStringLiteral("btnProcurar"), QStringLiteral("Procurar"),
                                     QStringLiteral("Mostrar as autorizações dos sócios encontrados"));
        btnSearch_->setAutoDefault(false);
        top->addWidget(NamedCaption(QStringLiteral("Procurar sócio:"), edtSearch_, body));
        top->addWidget(edtSearch_, 1);
        top->addWidget(btnSearch_);
        connect(edtSearch_, &QLineEdit::returnPressed, this, &TfmAutorizacoesDebito::refreshList);
        connect(btnSearch_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::refreshList);
    }

    grid_ = new QTableWidget(0, ColumnCount, body);
    grid_->setObjectName(QStringLiteral("gridAutorizacoes"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Nº Sócio"), QStringLiteral("Sócio"), QStringLiteral("Devedor"),
                                      QStringLiteral("IBAN"), QStringLiteral("Referência"),
                                      QStringLiteral("Assinada em"), QStringLiteral("Tipo"), QStringLiteral("Estado"),
                                      QStringLiteral("Usada")});
    MakeRowList(*grid_);
    grid_->setMinimumHeight(120);
    // The names share what the other columns leave; one member's window
    // names the member above the list instead of on every row.
    const int widths[] = {60, 0, 0, 0, 95, 95, 80, 0, 48};
    for (int c = 0; c < ColumnCount; ++c)
        if (widths[c] > 0)
            grid_->setColumnWidth(c, widths[c]);
    grid_->setColumnWidth(
        ColIban, grid_->fontMetrics().horizontalAdvance(QStringLiteral("PT50 0002 0123 1234 5678 9015 4")) + 16);
    grid_->setColumnWidth(ColState,
                          grid_->fontMetrics().horizontalAdvance(QStringLiteral("Revogada em 00/00/0000")) + 16);
    grid_->horizontalHeader()->setSectionResizeMode(ColMember, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(ColDebtor, QHeaderView::Stretch);
    // One member's window hides the number and name columns, since the label above names the
    // member.
    grid_->setColumnHidden(ColNumber, member_ > 0);
    grid_->setColumnHidden(ColMember, member_ > 0);
    auto *gridLabel = NamedCaption(QStringLiteral("Autorizações:"), grid_, body);

    // The mandate chosen or being made.
    gbForm_ = new QGroupBox(QStringLiteral("Autorização"), body);
    gbForm_->setObjectName(QStringLiteral("gbAutorizacao"));
    // A maxLength of 0 leaves the field's limit unset.
    auto line = [&](const char *name, int maxLength) {
        auto *e = new QLineEdit(gbForm_);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    edtMember_ = line("edtSocio", 0);
    edtMember_->setReadOnly(true);
    edtDebtor_ = line("edtDevedor", 70);
    edtDebtor_->setToolTip(QStringLiteral("Quem paga: o sócio, um pai ou mãe, quem paga pela família"));
    edtDebtor_->setAccessibleDescription(edtDebtor_->toolTip());
    edtIban_ = line("edtIBAN", 42); // 34 characters in groups of four
    edtIban_->setMinimumWidth(
        edtIban_->fontMetrics().horizontalAdvance(QStringLiteral("PT50 0002 0123 1234 5678 9015 4")) + 16);
    edtBic_ = line("edtBIC", 11);
    edtBic_->setToolTip(QStringLiteral("Código do banco do devedor (SWIFT), facultativo"));
    edtBic_->setAccessibleDescription(edtBic_->toolTip());
    edtReference_ = line("edtReferencia", 35);
    edtReference_->setToolTip(QStringLiteral("Referência única da autorização; pode ser alterada até à primeira "
                                             "cobrança"));
    edtReference_->setAccessibleDescription(edtReference_->toolTip());
    edtSigned_ = line("edtDataAssinatura", 0);
    edtSigned_->setInputMask(DateMask);
    edtSigned_->setToolTip(QStringLiteral("dd/mm/aaaa; vazia enquanto a autorização assinada não for entregue"));
    edtSigned_->setAccessibleDescription(edtSigned_->toolTip());
    cbxType_ = new QComboBox(gbForm_);
    cbxType_->setObjectName(QStringLiteral("cbxTipo"));
    cbxType_->addItem(QStringLiteral("Recorrente"), QString::fromLatin1(MandateRecurrent));
    cbxType_->addItem(QStringLiteral("Pontual"), QString::fromLatin1(MandateOneOff));
    lblState_ = new QLabel(gbForm_);
    lblState_->setObjectName(QStringLiteral("lblEstado"));

    auto *form = new QGridLayout(gbForm_);
    form->addWidget(NamedCaption(QStringLiteral("Sócio:"), edtMember_, gbForm_), 0, 0);
    form->addWidget(edtMember_, 0, 1);
    form->addWidget(lblState_, 0, 2, 1, 2);
    form->addWidget(NamedCaption(QStringLiteral("Nome do devedor:"), edtDebtor_, gbForm_), 1, 0);
    form->addWidget(edtDebtor_, 1, 1, 1, 3);
    form->addWidget(NamedCaption(QStringLiteral("IBAN:"), edtIban_, gbForm_), 2, 0);
    form->addWidget(edtIban_, 2, 1);
    form->addWidget(NamedCaption(QStringLiteral("BIC:"), edtBic_, gbForm_), 2, 2);
    form->addWidget(edtBic_, 2, 3);
    form->addWidget(NamedCaption(QStringLiteral("Referência:"), edtReference_, gbForm_), 3, 0);
    form->addWidget(edtReference_, 3, 1);
    form->addWidget(NamedCaption(QStringLiteral("Data de assinatura:"), edtSigned_, gbForm_), 3, 2);
    form->addWidget(edtSigned_, 3, 3);
    form->addWidget(NamedCaption(QStringLiteral("Tipo:"), cbxType_, gbForm_), 4, 0);
    form->addWidget(cbxType_, 4, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 2);
    form->setColumnStretch(3, 1);

    btnNew_ = AddHintedButton(gbForm_, QStringLiteral("btnNova"), QStringLiteral("Nova"),
                              QStringLiteral("Nova autorização do sócio"));
    btnSave_ = AddHintedButton(gbForm_, QStringLiteral("btnSave"), QStringLiteral("Guardar"),
                               QStringLiteral("Guardar a autorização (Ctrl+S)"));
    btnRevoke_ = AddHintedButton(gbForm_, QStringLiteral("btnRevogar"), QStringLiteral("Revogar"),
                                 QStringLiteral("Terminar a autorização numa data"));
    btnDelete_ = AddHintedButton(gbForm_, QStringLiteral("btnDelete"), QStringLiteral("Eliminar"),
                                 QStringLiteral("Apagar uma autorização que nunca foi usada"));
    btnPrint_ = AddHintedButton(gbForm_, QStringLiteral("btnPrint"), QStringLiteral("Imprimir autorização"),
                                QStringLiteral("Pré-visualizar a autorização para o devedor assinar (Ctrl+P)"));
    btnNib_ = AddHintedButton(gbForm_, QStringLiteral("btnNIB"), QStringLiteral("Criar autorização a partir do NIB"),
                              QStringLiteral("Guardar uma autorização com o IBAN PT50 e o NIB do sócio"));
    auto *formButtons = new QHBoxLayout;
    for (QPushButton *b : {btnNew_, btnSave_, btnRevoke_, btnDelete_, btnPrint_})
        formButtons->addWidget(b);
    formButtons->addStretch();
    formButtons->addWidget(btnNib_);
    form->addLayout(formButtons, 5, 0, 1, 4);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 4);
    bodyLayout->addLayout(top);
    bodyLayout->addWidget(gridLabel);
    bodyLayout->addWidget(grid_, 1);
    bodyLayout->addWidget(gbForm_);

    // A small screen scrolls the list and the form; the buttons stay.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    ShowFocusedWithin(*scroll);

    btnImport_ = AddHintedButton(this, QStringLiteral("btnImportar"), QStringLiteral("Importar…"),
                                 QStringLiteral("Ler autorizações de um ficheiro CSV"));
    btnHelp_ = AddHintedButton(this, QStringLiteral("btnHelp"), QStringLiteral("Ajuda"),
                               QStringLiteral("Abrir ficheiro de Ajuda"));
    btnClose_ = AddHintedButton(this, QStringLiteral("btnClose"), QStringLiteral("Fechar"),
                                QStringLiteral("Fechar Janela"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    buttons->addWidget(btnImport_);
    buttons->addStretch();
    buttons->addWidget(btnHelp_);
    buttons->addWidget(btnClose_);
    // Enter in a field stores nothing by surprise.
    for (QPushButton *b :
         {btnNew_, btnSave_, btnRevoke_, btnDelete_, btnPrint_, btnNib_, btnImport_, btnHelp_, btnClose_})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // Any change to a field or to the type updates the buttons; formChanged is worked out again
    // each time from the snapshot.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TfmAutorizacoesDebito::rowChosen);
    for (QLineEdit *e : {edtDebtor_, edtIban_, edtBic_, edtReference_, edtSigned_})
        connect(e, &QLineEdit::textChanged, this, &TfmAutorizacoesDebito::updateButtons);
    connect(cbxType_, &QComboBox::currentIndexChanged, this, &TfmAutorizacoesDebito::updateButtons);
    connect(btnNew_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::newMandate);
    connect(btnSave_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::saveMandate);
    connect(btnRevoke_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::revokeMandate);
    connect(btnDelete_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::deleteMandate);
    connect(btnPrint_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::printMandate);
    connect(btnNib_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::createFromNib);
    connect(btnImport_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::importMandates);
    connect(btnHelp_, &QPushButton::clicked, this, [this]() { OpenHelpFile(this); });
    connect(btnClose_, &QPushButton::clicked, this, &TfmAutorizacoesDebito::reject);
    // The search key only moves focus when the window has a search field; in one member's window
    // it does nothing.
    AddWindowKeys(this, {.save = [this]() { saveMandate(); },
                         .search =
                             [this]() {
                                 if (edtSearch_)
                                     edtSearch_->setFocus();
                             },
                         .print = [this]() { printMandate(); },
                         .refresh = [this]() { refreshList(); }});
}

// Ids of 0 or less never match, so a new mandate not yet stored has no row and gets -1.
int TfmAutorizacoesDebito::rowOf(qint64 mandate) const
{
    for (int row = 0; row < rows_.size(); ++row)
        if (mandate > 0 && rows_[row].mandate.id == mandate)
            return row;
    return -1;
}

// Reads the mandates of `member_`, or those matching the search text (every member when it is
// empty). A database error empties the list and tells the user. The shown mandate's row is then
// reselected.
void TfmAutorizacoesDebito::refreshList()
{
    TDMDB *dm = DM();
    if (!dm || !dm->_db.isOpen())
        return;
    try {
        rows_ = ListMandates(*dm, member_, edtSearch_ ? edtSearch_->text() : QString());
    } catch (const ds::DbError &e) {
        rows_.clear();
        tellDbError(QStringLiteral("Não foi possível ler as autorizações de débito."), e);
    }
    showRows(shown_.id);
    // The form follows the register unless it holds typing not stored.
    if (!formChanged()) {
        if (const int row = rowOf(shown_.id); row >= 0)
            showMandate(rows_[row].mandate, rows_[row]);
        else if (shown_.id > 0)
            clearForm();
    }
    // The list may now show a different active mandate, so the NIB offer is worked out again.
    updateNibOffer();
}

void TfmAutorizacoesDebito::showRows(qint64 select)
{
    // Blocking the grid's signals means rebuilding and reselecting never reach rowChosen; the
    // caller decides what the form shows.
    const QSignalBlocker quiet(grid_);
    const Qt::Alignment centre = Qt::AlignCenter;
    grid_->clearSelection();
    grid_->setRowCount(int(rows_.size()));
    for (int row = 0; row < rows_.size(); ++row) {
        const ListedMandate &l = rows_[row];
        const Mandate &m = l.mandate;
        const QList<QTableWidgetItem *> items{cell(l.memberNumber, centre),
                                              cell(l.memberName),
                                              cell(m.debtorName),
                                              cell(IBANPrinted(m.iban)),
                                              cell(m.reference),
                                              cell(m.signedOn.isValid() ? DateText(m.signedOn) : QString(), centre),
                                              cell(typeText(m.type)),
                                              cell(stateText(m)),
                                              cell(m.used ? QStringLiteral("Sim") : QStringLiteral("Não"), centre)};
        for (int c = 0; c < ColumnCount; ++c) {
            // Revoked mandates are drawn in grey on every cell of their row.
            if (!m.active())
                items[c]->setForeground(QColor(0x70, 0x70, 0x70));
            grid_->setItem(row, c, items[c]);
        }
    }
    if (const int row = rowOf(select); row >= 0) {
        grid_->selectRow(row);
        grid_->scrollToItem(grid_->item(row, 0));
    }
}

// Loads the chosen row into the form once any typing in it is settled.
void TfmAutorizacoesDebito::rowChosen()
{
    const QList<QTableWidgetItem *> selected = grid_->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    if (row < 0 || row >= rows_.size())
        return;
    const qint64 chosen = rows_[row].mandate.id;
    // Choosing the mandate already shown, with nothing typed, leaves the form as it is.
    if (chosen == shown_.id && !formChanged())
        return;
    // Typing in the form is stored or dropped as the user says before another
    // mandate replaces it; staying puts the selection back.
    if (!settleForm()) {
        showRows(shown_.id);
        return;
    }
    // settleForm may have saved, which reads the list again and can move rows, so the chosen
    // mandate's row is looked up again by id. If it is gone, nothing is loaded.
    const int now = rowOf(chosen);
    if (now < 0)
        return;
    // After a save the selection follows the saved mandate, so the chosen row is selected again
    // when it is no longer the one shown.
    if (rowOf(shown_.id) != now)
        showRows(chosen);
    showMandate(rows_[now].mandate, rows_[now]);
}

// `shown_.member` at 0 means no form: formChanged is false, updateButtons disables the fields, and
// Save and Print are off. The snapshot is emptied with it.
void TfmAutorizacoesDebito::clearForm()
{
    shown_ = Mandate{};
    shown_.member = 0; // nothing in the form until a mandate is chosen or begun
    shownWho_ = ListedMandate{};
    edtMember_->clear();
    edtDebtor_->clear();
    edtIban_->clear();
    edtBic_->clear();
    edtReference_->clear();
    edtSigned_->clear();
    cbxType_->setCurrentIndex(0);
    lblState_->clear();
    shownTexts_.clear();
    updateButtons();
}

void TfmAutorizacoesDebito::showMandate(const Mandate &m, const ListedMandate &who)
{
    // Taken before `shown_` is replaced, to tell whether the form now belongs to another member.
    const bool otherMember = m.member != shown_.member;
    shown_ = m;
    shownWho_ = who;
    edtMember_->setText(memberText(who));
    edtDebtor_->setText(m.debtorName);
    edtIban_->setText(IBANPrinted(m.iban));
    edtBic_->setText(m.bic);
    edtReference_->setText(m.reference);
    edtSigned_->setText(m.signedOn.isValid() ? DateText(m.signedOn) : QString());
    // A type the combo box lacks gives -1, which falls back to index 0, "Recorrente".
    cbxType_->setCurrentIndex(qMax(0, cbxType_->findData(m.type)));
    if (m.id == 0)
        lblState_->setText(QStringLiteral("Nova, por guardar"));
    else
        lblState_->setText(stateText(m) + (m.used ? QStringLiteral("; já usada numa cobrança") : QString()));
    // The snapshot is read back from the widgets, so it holds the printed IBAN and the masked date
    // exactly as formChanged will later read them.
    shownTexts_ = {edtDebtor_->text(),    edtIban_->text(),   edtBic_->text(),
                   edtReference_->text(), edtSigned_->text(), cbxType_->currentData().toString()};
    // Listing every member, the NIB offered is the shown member's.
    if (member_ <= 0 && otherMember)
        updateNibOffer();
    else
        updateButtons();
}

bool TfmAutorizacoesDebito::formChanged() const
{
    // With no form or no snapshot there is nothing to lose.
    if (shown_.member <= 0 || shownTexts_.isEmpty())
        return false;
    const QStringList now{edtDebtor_->text(),    edtIban_->text(),   edtBic_->text(),
                          edtReference_->text(), edtSigned_->text(), cbxType_->currentData().toString()};
    return now != shownTexts_;
}

// Returns a message only for a date typed but not real. A blank mask, with no digit, is no
// problem: the signing date stays empty. A partly typed "12/0_/____" has digits but does not
// parse, so it gets the message.
QString TfmAutorizacoesDebito::signedDateProblem() const
{
    const QString typed = edtSigned_->text();
    if (!typed.contains(QRegularExpression(QStringLiteral("\\d"))))
        return QString();
    if (QDate::fromString(typed, QStringLiteral("dd/MM/yyyy")).isValid())
        return QString();
    return QStringLiteral("A data de assinatura \"%1\" não é uma data (dd/mm/aaaa).").arg(typed);
}

// Starts from `shown_`, so the id, member, used flag and revocation carry over. The IBAN and BIC
// are compacted, and a bad date becomes a null date; saveMandate refuses bad dates before the
// mandate is stored.
Mandate TfmAutorizacoesDebito::formMandate() const
{
    Mandate m = shown_;
    m.debtorName = edtDebtor_->text().trimmed();
    m.iban = IBANCompact(edtIban_->text());
    m.bic = BICCompact(edtBic_->text());
    m.reference = edtReference_->text().trimmed();
    m.signedOn = signedDateProblem().isEmpty() ? QDate::fromString(edtSigned_->text(), QStringLiteral("dd/MM/yyyy"))
                                               : QDate();
    m.type = cbxType_->currentData().toString();
    return m;
}

// Revoke needs a stored, active mandate and Delete a stored, unused one. In the search window New
// needs an open database, since it opens the member search. The NIB button shows the value
// updateNibOffer last cached.
void TfmAutorizacoesDebito::updateButtons()
{
    const bool inForm = shown_.member > 0;
    const bool stored = inForm && shown_.id > 0;
    gbForm_->setTitle(shown_.id > 0 || !inForm ? QStringLiteral("Autorização") : QStringLiteral("Nova autorização"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{edtDebtor_, edtIban_, edtBic_, edtReference_, edtSigned_, cbxType_})
        w->setEnabled(inForm);
    btnNew_->setEnabled(member_ > 0 || (DM() && DM()->_db.isOpen()));
    btnSave_->setEnabled(inForm);
    btnRevoke_->setEnabled(stored && shown_.active());
    btnDelete_->setEnabled(stored && !shown_.used);
    btnPrint_->setEnabled(inForm);
    btnNib_->setVisible(nibOffer_);
}

// Returns true when the form may be replaced: it is unchanged, it was saved, or its typing was
// dropped. "No" reloads a stored mandate from `shown_`, or clears a new one. Cancel, the default
// answer, returns false and leaves the typing in place.
bool TfmAutorizacoesDebito::settleForm()
{
    if (!formChanged())
        return true;
    switch (ShowMessageDialog(QStringLiteral("A autorização foi alterada.\r\nGuardar as alterações?"),
                              MsgKind::Confirmation, mbYes | mbNo | mbCancel, mbCancel)) {
    case mbYes:
        return saveMandate();
    case mbNo:
        if (shown_.id > 0)
            showMandate(shown_, shownWho_);
        else
            clearForm();
        return true;
    default:
        return false;
    }
}

void TfmAutorizacoesDebito::updateNibOffer()
{
    // In the search window the offer follows the member whose mandate is shown.
    const qint64 member = member_ > 0 ? member_ : shown_.member;
    bool offer = false;
    TDMDB *dm = DM();
    if (member > 0 && dm && dm->_db.isOpen()) {
        try {
            // The offer shows only when the member has no active mandate and NewMandate prefills
            // an IBAN. A database error only records the problem and hides the button.
            offer = !ActiveMandate(*dm, member) && !NewMandate(*dm, member).iban.isEmpty();
        } catch (const ds::DbError &e) {
            SetLastError(QStringLiteral("TfmAutorizacoesDebito.updateNibOffer"), e.message());
        }
    }
    nibOffer_ = offer;
    updateButtons();
}

// Starts an unsaved mandate with the data NewMandate prefills. In the search window the member is
// picked first; cancelling the search does nothing.
void TfmAutorizacoesDebito::newMandate()
{
    TDMDB *dm = DM();
    if (!dm || !settleForm())
        return;
    qint64 member = member_;
    if (member <= 0) {
        TfmSearchSocio search(this);
        if (RunModal(search) != QDialog::Accepted || search.chosenId().isNull())
            return;
        member = search.chosenId().toLongLong();
    }
    try {
        const Mandate m = NewMandate(*dm, member);
        const ListedMandate who = MandateMember(*dm, member);
        {
            // Clearing the selection with signals blocked keeps rowChosen from reloading a row
            // over the new form.
            const QSignalBlocker quiet(grid_);
            grid_->clearSelection();
        }
        showMandate(m, who);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível preparar a nova autorização."), e);
        return;
    }
    edtDebtor_->setFocus();
    edtDebtor_->selectAll();
}

// Returns true only when the mandate was stored. A bad signing date is refused before the database
// is touched. SaveMandate returns 0 when it refuses and lists the reasons in `problems`; a general
// message is used if it gives none.
bool TfmAutorizacoesDebito::saveMandate()
{
    TDMDB *dm = DM();
    if (!dm || shown_.member <= 0)
        return false;
    const Mandate m = formMandate();
    QStringList problems;
    if (const QString date = signedDateProblem(); !date.isEmpty())
        problems << date;
    qint64 id = 0;
    if (problems.isEmpty()) {
        try {
            id = SaveMandate(*dm, m, &problems);
        } catch (const ds::DbError &e) {
            tellDbError(QStringLiteral("Não foi possível guardar a autorização."), e);
            return false;
        }
    }
    if (id == 0) {
        // Everything typed stays in the form to be mended.
        if (problems.isEmpty())
            problems << QStringLiteral("A autorização não foi guardada.");
        ShowMessageDialog(QStringLiteral("Impossível guardar a autorização:\r\n") +
                              problems.join(QStringLiteral("\r\n")),
                          MsgKind::Warning, mbOK);
        return false;
    }
    // Setting the id before refreshList lets the list reselect the stored row. The form still
    // differs from the old snapshot, so refreshList leaves it, and it is reloaded here from the
    // row. When the search hides the row, the mandate is read back by id and shown with the member
    // it had.
    shown_.id = id;
    refreshList();
    if (const int row = rowOf(id); row >= 0)
        showMandate(rows_[row].mandate, rows_[row]);
    else if (const std::optional<Mandate> stored = FindMandate(*dm, id))
        showMandate(*stored, shownWho_);
    updateNibOffer();
    NotifyRecordSaved();
    return true;
}

// Revokes the shown mandate from the date the prompt asks for; an invalid date or a cancelled
// prompt changes nothing. The row is reloaded to show its new state, and with no active mandate
// left the NIB offer may appear.
void TfmAutorizacoesDebito::revokeMandate()
{
    TDMDB *dm = DM();
    if (!dm || shown_.id <= 0 || !shown_.active() || !settleForm())
        return;
    TfmRevogarAutorizacao prompt(shown_.reference, this);
    if (RunModal(prompt) != QDialog::Accepted)
        return;
    const QDate on = prompt.date();
    if (!on.isValid())
        return;
    try {
        RevokeMandate(*dm, shown_.id, on);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível revogar a autorização."), e);
        return;
    }
    refreshList();
    if (const int row = rowOf(shown_.id); row >= 0)
        showMandate(rows_[row].mandate, rows_[row]);
    updateNibOffer();
}

// DeleteMandate returns false for a mandate already used in a collection, which the local flag may
// not know yet. The list is then read again so the row shows it as used.
void TfmAutorizacoesDebito::deleteMandate()
{
    TDMDB *dm = DM();
    if (!dm || shown_.id <= 0 || shown_.used)
        return;
    if (ConfirmDeleteRecord(QStringLiteral("Autorização ") + shown_.reference) != mbYes)
        return;
    bool deleted = false;
    try {
        deleted = DeleteMandate(*dm, shown_.id);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível eliminar a autorização."), e);
        return;
    }
    if (!deleted) {
        ShowMessageDialog(QStringLiteral("A autorização %1 já serviu uma cobrança e não pode ser eliminada.\r\n"
                                         "Pode revogá-la.")
                              .arg(shown_.reference),
                          MsgKind::Warning, mbOK);
        refreshList();
        return;
    }
    // After a deletion the form clears and the first row is selected, which loads it through
    // rowChosen.
    clearForm();
    refreshList();
    if (!rows_.isEmpty())
        grid_->selectRow(0);
    updateNibOffer();
}

// MandateFormLayout reads the mandate by id from the database, so typing not stored or a new
// mandate must be saved first. Declining, or a failed save, prints nothing.
void TfmAutorizacoesDebito::printMandate()
{
    TDMDB *dm = DM();
    if (!dm || shown_.member <= 0)
        return;
    // The form prints the mandate as stored.
    if (formChanged() || shown_.id <= 0) {
        if (ShowMessageDialog(QStringLiteral("Guarde primeiro a autorização.\r\nGuardar agora?"), MsgKind::Confirmation,
                              mbYes | mbCancel, mbCancel) != mbYes ||
            !saveMandate())
            return;
    }
    try {
        report::Layout layout = MandateFormLayout(*dm, shown_.id);
        report::ShowPreview(layout, this);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível preparar a autorização para imprimir."), e);
    }
}

void TfmAutorizacoesDebito::importMandates()
{
    TDMDB *dm = DM();
    if (!dm || !settleForm())
        return;
    FileChoice choice;
    choice.title = QStringLiteral("Importar autorizações de débito");
    choice.filter = QStringLiteral("Ficheiros CSV (*.csv;*.txt)|*.csv;*.txt");
    choice.defaultSuffix = QStringLiteral("csv");
    choice.folder = QDir::currentPath();
    const QString file = ChooseFileToOpen(choice);
    if (file.isEmpty())
        return;
    MandateImport result;
    try {
        result = ImportMandates(*dm, file);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível importar as autorizações."), e);
        return;
    }
    QStringList lines;
    // A non-empty error means nothing was imported. Otherwise the count stored and each refused
    // line are reported, with singular and plural worded apart.
    if (!result.error.isEmpty()) {
        lines << QStringLiteral("Nenhuma autorização importada.") << result.error;
    } else {
        lines << (result.stored == 1 ? QStringLiteral("1 autorização guardada.")
                                     : QStringLiteral("%1 autorizações guardadas.").arg(result.stored));
        if (result.refused.isEmpty())
            lines << QStringLiteral("Nenhuma linha recusada.");
        else
            lines << (result.refused.size() == 1 ? QStringLiteral("1 linha recusada:")
                                                 : QStringLiteral("%1 linhas recusadas:").arg(result.refused.size()))
                  << result.refused;
    }
    // The list and the NIB offer are brought up to date before the report is shown.
    refreshList();
    updateNibOffer();
    TfmImportacaoAutorizacoes report(lines.join(QLatin1Char('\n')), this);
    RunModal(report);
}

// Builds the mandate NewMandate prefills and stores it at once, with no typing. A member without
// an IBAN, or a refusal by SaveMandate, shows the prefilled mandate in the form so it can be
// mended and saved.
void TfmAutorizacoesDebito::createFromNib()
{
    TDMDB *dm = DM();
    const qint64 member = member_ > 0 ? member_ : shown_.member;
    if (!dm || member <= 0 || !settleForm())
        return;
    Mandate m;
    ListedMandate who;
    QStringList problems;
    qint64 id = 0;
    try {
        m = NewMandate(*dm, member);
        who = MandateMember(*dm, member);
        if (m.iban.isEmpty())
            problems << QStringLiteral("O sócio não tem um NIB válido.");
        else
            id = SaveMandate(*dm, m, &problems);
    } catch (const ds::DbError &e) {
        tellDbError(QStringLiteral("Não foi possível criar a autorização."), e);
        return;
    }
    if (id == 0) {
        // Shown in the form, to be mended and saved.
        showMandate(m, who);
        ShowMessageDialog(QStringLiteral("Impossível guardar a autorização:\r\n") +
                              problems.join(QStringLiteral("\r\n")),
                          MsgKind::Warning, mbOK);
        return;
    }
    // `shown_` takes the new id before refreshList, so the list selects the new row, which is then
    // loaded into the form.
    shown_ = m;
    shown_.id = id;
    shownWho_ = who;
    refreshList();
    if (const int row = rowOf(id); row >= 0)
        showMandate(rows_[row].mandate, rows_[row]);
    updateNibOffer();
}

// Closing, including Escape, settles the form first; Cancel keeps the window open.
void TfmAutorizacoesDebito::reject()
{
    if (!settleForm())
        return;
    QDialog::reject();
}

// Asks for the revocation date, today by default; the caller ignores an invalid date.
TfmRevogarAutorizacao::TfmRevogarAutorizacao(const QString &reference, QWidget *parent)
    : PromptWindow(QStringLiteral("Revogar autorização"), QStringLiteral("Tesselmar - Revogar Autorização de Débito"),
                   QStringLiteral("A autorização %1 deixa de servir as cobranças feitas a partir de:").arg(reference),
                   parent)
{
    setObjectName(QStringLiteral("fmRevogarAutorizacao"));
    dedDate_ = new QDateEdit(QDate::currentDate(), this);
    dedDate_->setObjectName(QStringLiteral("dedDataRevogacao"));
    dedDate_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dedDate_->setCalendarPopup(true);
    dedDate_->setGeometry(ContentLeft + 150, 130, 130, 26);
    auto *label = new QLabel(QStringLiteral("Data de revogação:"), this);
    label->setObjectName(QStringLiteral("lblDataRevogacao"));
    label->setGeometry(ContentLeft, 133, 145, 20);
    label->setBuddy(dedDate_);
    dedDate_->setAccessibleName(QStringLiteral("Data de revogação"));
    connect(okButton(), &QPushButton::clicked, this, &QDialog::accept);
    dedDate_->setFocus();
}

QDate TfmRevogarAutorizacao::date() const { return dedDate_->date(); }

// Shows the import report read-only. "Copiar" puts the whole text on the clipboard, and "Fechar"
// is the default button.
TfmImportacaoAutorizacoes::TfmImportacaoAutorizacoes(const QString &text, QWidget *parent)
    : QDialog(parent), text_(text)
{
    setObjectName(QStringLiteral("fmImportacaoAutorizacoes"));
    setWindowTitle(QStringLiteral("Autorizações de Débito - Importação"));
    auto *report = new QPlainTextEdit(text, this);
    report->setObjectName(QStringLiteral("mmResultado"));
    report->setReadOnly(true);
    report->setTabChangesFocus(true);
    report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *label = NamedCaption(QStringLiteral("Resultado:"), report, this);
    auto *copy = AddHintedButton(this, QStringLiteral("btnCopiar"), QStringLiteral("Copiar"),
                                 QStringLiteral("Copiar o resultado para colar noutro programa"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this]() { QGuiApplication::clipboard()->setText(text_); });
    auto *close = AddHintedButton(this, QStringLiteral("btnClose"), QStringLiteral("Fechar"),
                                  QStringLiteral("Fechar Janela"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(report, 1);
    layout->addLayout(buttons);
    const QSize room = AvailableArea(parent).marginsRemoved(FrameAllowance()).size();
    resize(QSize(600, 340).boundedTo(room));
}

QString TfmImportacaoAutorizacoes::text() const { return text_; }
