/*
 * Runs the association record window as a two-page tab control. The first page holds the general
 * fields, the logo and the payment accounts; the second holds the officers grid with its Novo,
 * Editar and Apagar buttons. Guardar checks the name and the account fields, writes them back
 * compacted, and posts inside a transaction that also ensures the general activity exists. The
 * logo is a picture file named after the stored association's id, so it can only be set once the
 * record is saved. The officers page is enabled only for a stored association that is not being
 * inserted. Closing, rejecting and destruction cancel pending edits.
 */
#include "forms/members/association_window.h"

#include "data/data_module.h"
#include "domain/identity.h"
#include "domain/sepa_rules.h"
#include "platform/busy_cursor.h"
#include "platform/prompt/prompt.h"
#include "ui/common/data_widgets.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/messages.h"
#include "ui/common/picture_import.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Tooltip text for the required mark beside the name caption.
const char *const RequiredHint = "(*) Campo(s) de preenchimento Obrigatório.";
// Style sheet that marks the name edit light red while it is blank.
const char *const LightRed = "QLineEdit { background-color: rgb(255,234,234); }";
// Side in pixels of the logo box. The picture is imported at this size, and the label adds 2
// pixels for its border.
constexpr int LogoBox = 110;
// The right-hand column of the "Geral" page: the logo and the accounts.
constexpr int RightColumn = 456;
// Width of the right-hand column; 456 + 256 puts its right edge at x 712, which the officers grid
// also reaches.
constexpr int RightWidth = 256;

// The association's IBAN: typed as the user likes, shown in groups of four
// while it is not being edited (the field keeps it compact once saved).
class IbanEdit : public DBEdit {
public:
    // Virtual calls made inside the base constructor do not reach this override, so the grouped
    // display must be applied again here.
    IbanEdit(ds::DataSet *association, QWidget *parent) : DBEdit(association, QStringLiteral("iban"), parent)
    {
        refresh(); // the base's constructor showed the value with its own refresh
    }

protected:
    void refresh() override
    {
        DBEdit::refresh();
        setMaxLength(42); // 34 characters and their 8 spaces
        // Grouping is left alone while the user is typing, when there is nothing to group, and
        // when the text already has spaces, so a grouped value is never grouped twice.
        if (hasFocus() || text().isEmpty() || text().contains(QLatin1Char(' ')))
            return;
        setText(IBANPrinted(text()));
    }
};

} // namespace

TfmFormularioAssoc::TfmFormularioAssoc(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioAssoc"), QStringLiteral("Ficha de Associação"), QSize(840, 560),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { save(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações", [this]() { association_->cancel(); }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha do Registo", [this]() { print(); }},
                    {"btnDelete", "Apagar", "Apagar Registo", {}, false},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela", [this]() { close_(); }}},
                   parent),
      association_(DM()->ztAssociacao), officers_(DM()->ztAssoc_Cargos)
{
    // The postal code is typed as "0000-999" here whatever the table object
    // was given.
    if (association_->hasField(QStringLiteral("codigo_postal")))
        association_->field(QStringLiteral("codigo_postal")).editMask = QStringLiteral("0000-999");

    // Tab order fixes the page indexes: 0 is Geral and 1 is Cargos. Both checkBeforeSave and
    // pageChanged rely on these numbers.
    QWidget *form = formArea();
    pgcAssoc_ = new QTabWidget(form);
    pgcAssoc_->setObjectName(QStringLiteral("pgcAssoc"));
    pgcAssoc_->setAccessibleName(QStringLiteral("Páginas da Ficha de Associação"));
    pgcAssoc_->setGeometry(8, 8, form->width() - 16, form->height() - 16);
    pgcAssoc_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 14px; margin-right: 4px; border: 1px solid "
                                            "rgb(164,182,210); border-radius: 3px; background: rgb(238,243,250); }"
                                            "QTabBar::tab:selected { background: rgb(195,218,249); color: navy; }"));
    pgcAssoc_->setUsesScrollButtons(false);
    pgcAssoc_->addTab(buildGeneralPage(), QStringLiteral("Geral"));
    pgcAssoc_->addTab(buildOfficersPage(), QStringLiteral("Cargos - Órgãos Sociais"));
    connect(pgcAssoc_, &QTabWidget::currentChanged, this, &TfmFormularioAssoc::pageChanged);
    // Loaded after the pages are built, because the logo label only exists once buildGeneralPage
    // has run.
    loadLogo();
}

TfmFormularioAssoc::~TfmFormularioAssoc()
{
    // Nothing typed here outlives the window without "Guardar".
    if (association_->isEditing())
        association_->cancel();
    // Officers are cancelled as well, which covers an office dialog that left a row half made.
    if (officers_->isEditing())
        officers_->cancel();
}

QWidget *TfmFormularioAssoc::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsGeral"));
    // The heading is created by addHeading and then moved onto this page. Qt hides a widget when
    // its parent changes, so it must be shown again.
    auto heading = [&](const QString &text, int left, int top, int width) {
        QLabel *band = addHeading(text, top);
        band->setParent(page);
        band->setGeometry(left, top, width, 24);
        band->show();
    };
    // Holds the caption of the edit built last, so the name's required mark can be placed against
    // it.
    QLabel *lastCaption = nullptr;
    auto edit = [&](const QString &caption, const char *name, const char *field, int captionLeft, int left, int top,
                    int width, int captionWidth = 90) {
        auto *e = new DBEdit(association_, QString::fromLatin1(field), page);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(left, top, width, 24);
        lastCaption = AddCaption(page, caption, e, captionLeft, top, captionWidth);
        return e;
    };
    // Memos all share one layout: caption at x 16, box at x 106 and 330 wide, with a scroll bar
    // always shown.
    auto memo = [&](const QString &caption, const char *name, const char *field, int top, int height) {
        auto *m = new DBMemo(association_, QString::fromLatin1(field), page);
        m->setObjectName(QString::fromLatin1(name));
        m->setGeometry(106, top, 330, height);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        AddCaption(page, caption, m, 16, top, 88);
        return m;
    };

    heading(QStringLiteral("Informações Gerais"), 8, 8, 436);
    dbedtNome_ = edit(QStringLiteral("Nome:"), "dbedtNome", "nome", 16, 106, 42, 330);
    // The required mark follows the caption "Nome:".
    lastCaption->adjustSize();
    addRequiredMark(lastCaption)->setToolTip(QString::fromUtf8(RequiredHint));
    DBEdit *nif = edit(QStringLiteral("N.I.F:"), "dbedtNIF", "nif", 16, 106, 74, 120);
    nif->setMaxLength(11);

    heading(QStringLiteral("Morada"), 8, 110, 436);
    memo(QStringLiteral("Morada:"), "dbmMorada", "morada", 142, 58);
    edit(QStringLiteral("Cod. Postal:"), "dbedtCodPostal", "codigo_postal", 16, 106, 208, 80);
    // Localidade shares the postal code's row: caption at x 198 and 72 wide, edit from x 272 to
    // 436.
    dbedtLocalidade_ = edit(QStringLiteral("Localidade:"), "dbedtLocalidade", "localidade", 198, 272, 208, 164, 72);

    heading(QStringLiteral("Contactos"), 8, 244, 436);
    // Telephone, mobile and fax numbers are limited to 9 characters each.
    edit(QStringLiteral("Telefone:"), "dbedtTelefone", "telefone", 16, 106, 276, 100)->setMaxLength(9);
    edit(QStringLiteral("Telemóvel:"), "dbedtTelemovel", "telemovel", 222, 296, 276, 140, 72)->setMaxLength(9);
    edit(QStringLiteral("Fax:"), "dbedtFax", "fax", 16, 106, 308, 100)->setMaxLength(9);
    edit(QStringLiteral("Email:"), "dbedtEmail", "email", 222, 296, 308, 140, 72);

    heading(QStringLiteral("Observações"), 8, 344, 436);
    memo(QStringLiteral("Observações:"), "dbmObservacoes", "observacoes", 376, 92);

    // The account members pay their dues into, printed on their statements,
    // and the association as the creditor of direct debits. Each caption
    // sits above its edit, the edits as wide as the column: the IBAN shows
    // in groups of four.
    heading(QStringLiteral("Pagamento de Quotas"), RightColumn, 212, RightWidth);
    // Stacks a caption 20 pixels high above its edit, which sits 22 pixels lower. The caption's
    // geometry is reset because AddCaption would otherwise place it beside the edit.
    auto stacked = [&](const QString &caption, const char *name, const char *field, int top, int width) {
        auto *e = new DBEdit(association_, QString::fromLatin1(field), page);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(RightColumn + 8, top + 22, width, 24);
        AddCaption(page, caption, e, RightColumn + 8, top, RightWidth - 16)->setGeometry(RightColumn + 8, top,
                                                                                        RightWidth - 16, 20);
        return e;
    };
    // The IBAN is built by hand because it needs the IbanEdit class. It follows the stacked layout
    // for top 244, with the edit at 244 + 22 = 266.
    dbedtIBAN_ = new IbanEdit(association_, page);
    dbedtIBAN_->setObjectName(QStringLiteral("dbedtIBAN"));
    dbedtIBAN_->setGeometry(RightColumn + 8, 266, RightWidth - 16, 24);
    AddCaption(page, QStringLiteral("IBAN:"), dbedtIBAN_, RightColumn + 8, 244, RightWidth - 16)
        ->setGeometry(RightColumn + 8, 244, RightWidth - 16, 20);
    dbedtBIC_ = stacked(QStringLiteral("BIC:"), "dbedtBIC", "bic", 298, 120);
    dbedtBIC_->setToolTip(QStringLiteral("Código do banco (SWIFT), facultativo"));
    dbedtBIC_->setAccessibleDescription(dbedtBIC_->toolTip());
    dbedtCreditorId_ = stacked(QStringLiteral("Identificador de credor SEPA:"), "dbedtIdCredor", "sepa_id_credor",
                               352, RightWidth - 16);
    dbedtCreditorId_->setToolTip(QStringLiteral("Atribuído pelo banco para cobranças por Débito Directo, por "
                                                "exemplo PT73ZZZ123456"));
    dbedtCreditorId_->setAccessibleDescription(dbedtCreditorId_->toolTip());

    heading(QStringLiteral("Logotipo"), RightColumn, 8, RightWidth);
    imgLogo_ = new QLabel(page);
    imgLogo_->setObjectName(QStringLiteral("imgLogo"));
    imgLogo_->setToolTip(QStringLiteral("Logotipo da Associação (250x250)"));
    imgLogo_->setAccessibleName(QStringLiteral("Logotipo da Associação"));
    // Centred in the column: x = 456 + (256 − 112) / 2 = 528, in a 112-pixel square that fits the
    // 110-pixel logo and its border.
    imgLogo_->setGeometry(RightColumn + (RightWidth - LogoBox - 2) / 2, 42, LogoBox + 2, LogoBox + 2);
    imgLogo_->setAlignment(Qt::AlignCenter);
    imgLogo_->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid rgb(164,182,210); }"));
    auto *logoButton = AddHintedButton(page, QStringLiteral("btnLogo"), QStringLiteral("Logotipo"),
                                       QStringLiteral("Adicionar Logotipo"));
    // The button sits under the logo, with the same left edge and width.
    logoButton->setGeometry(imgLogo_->x(), 164, imgLogo_->width(), 28);
    connect(logoButton, &QPushButton::clicked, this, [this]() {
        chooseLogo();
        // focusAfterButton also reloads the logo, so the label shows whatever chooseLogo left on
        // disk.
        focusAfterButton();
    });
    return page;
}

QWidget *TfmFormularioAssoc::buildOfficersPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsCargos"));
    dbgridCargos_ = new DataGrid(page);
    dbgridCargos_->setObjectName(QStringLiteral("dbgridCargos"));
    dbgridCargos_->setAccessibleName(QStringLiteral("Cargos - Órgãos Sociais"));
    // Width 456 + 256 − 8 = 704 from x 8, ending at x 712 like the right column of the first page.
    dbgridCargos_->setGeometry(8, 8, RightColumn + RightWidth - 8, 420);
    dbgridCargos_->setDataSet(officers_);
    QFont title = font();
    title.setBold(true);
    dbgridCargos_->setColumns({{QStringLiteral("Nome do Cargo"), QStringLiteral("nome"), 300, QColor(Qt::darkBlue), title},
                               {QStringLiteral("Nome de Responsável"), QStringLiteral("nome_pessoa"), 300,
                                QColor(Qt::darkBlue), title}});
    dbgridCargos_->horizontalHeader()->setStretchLastSection(true);
    const struct {
        const char *name, *caption, *hint;
    } buttons[] = {{"btnCargoNovo", "Novo", "Novo Cargo"},
                   {"btnCargoEditar", "Editar", "Editar Cargo"},
                   {"btnCargoApagar", "Apagar", "Apagar Cargo"}};
    int left = 8;
    // Three buttons 104 pixels apart, at x 8, 112 and 216. Tags 1, 2 and 3 match the cases in
    // officerCommand, and the click passes i + 1 directly.
    for (int i = 0; i < 3; ++i) {
        QPushButton *b = AddHintedButton(page, QString::fromLatin1(buttons[i].name),
                                         QString::fromUtf8(buttons[i].caption), QString::fromUtf8(buttons[i].hint));
        b->setProperty("tag", i + 1);
        b->setGeometry(left, 440, 96, 30);
        left += 104;
        connect(b, &QPushButton::clicked, this, [this, i]() { officerCommand(i + 1); });
        officerButtons_ << b;
    }
    return page;
}

// Gives the logo's base path only for a stored association with an id, such as
// "AppData\logotipos\7" for id 7. Otherwise it returns an empty string, and chooseLogo and
// loadLogo treat that as no logo.
QString TfmFormularioAssoc::logoTarget() const
{
    if (!association_->isActive() || StoredRowCount(*association_) == 0 || association_->isBlank(QStringLiteral("id")))
        return QString();
    return QStringLiteral("AppData\\logotipos\\") +
           QString::number(association_->value(QStringLiteral("id")).toLongLong());
}

void TfmFormularioAssoc::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // Because dbedtNome_ is the timer's context, the call is dropped if that edit is destroyed
    // before the timer fires.
    QTimer::singleShot(0, dbedtNome_, [this]() {
        if (dbedtNome_->isVisible() && dbedtNome_->isEnabled())
            dbedtNome_->setFocus();
    });
}

void TfmFormularioAssoc::reject()
{
    // Rejecting the window discards the association's unsaved typing before closing.
    if (association_->isEditing())
        association_->cancel();
    RecordWindow::reject();
}

// Called after the logo button and after each officer command. It puts the focus back on the name
// and reloads the logo from its file.
void TfmFormularioAssoc::focusAfterButton()
{
    if (dbedtNome_->isVisible() && dbedtNome_->isEnabled())
        dbedtNome_->setFocus();
    loadLogo();
}

bool TfmFormularioAssoc::checkBeforeSave()
{
    // Shows the Geral page first, so any edit that gets the focus below can be seen.
    pgcAssoc_->setCurrentIndex(0);
    // Moving the focus ends the typing in the edit that had it.
    (dbedtNome_->hasFocus() ? static_cast<QWidget *>(dbedtLocalidade_) : dbedtNome_)->setFocus();
    const QString name = association_->value(QStringLiteral("nome")).toString().trimmed();
    // The trimmed name is written back even when it is valid, so " Clube " is stored as "Clube". A
    // blank name becomes null.
    association_->setValue(QStringLiteral("nome"), name.isEmpty() ? QVariant() : QVariant(name));
    if (name.isEmpty()) {
        setNameMarked(true);
        WarnFieldEmpty(QStringLiteral("Nome"));
        dbedtNome_->setFocus();
        return false;
    }
    // The IBAN, the BIC and the creditor identifier are kept without spaces,
    // in capitals; a wrong one is refused with what is wrong with it, and
    // what was typed stays for the user to mend.
    const struct {
        const char *field;
        const char *caption;
        QString (*compact)(const QString &);
        QString (*problem)(const QString &);
        DBEdit *edit;
    } accounts[] = {
        {"iban", "IBAN", IBANCompact, IBANProblem, dbedtIBAN_},
        {"bic", "BIC", BICCompact, BICProblem, dbedtBIC_},
        {"sepa_id_credor", "Identificador de credor SEPA", CreditorIdCompact, CreditorIdProblem, dbedtCreditorId_},
    };
    // The first pass only checks. Nothing is rewritten until all three fields pass, so a refusal
    // leaves every typed value exactly as it was.
    for (const auto &a : accounts) {
        const QString typed = association_->value(QString::fromLatin1(a.field)).toString();
        // The check runs on the compacted text, so spaces and letter case as typed do not cause a
        // refusal.
        if (const QString problem = a.problem(a.compact(typed)); !problem.isEmpty()) {
            ShowMessageDialog(QStringLiteral("Impossível guardar!\r\nO campo \"%1\" não está correcto:\r\n%2")
                                  .arg(QString::fromUtf8(a.caption), problem),
                              MsgKind::Warning, mbOK);
            a.edit->setFocus();
            return false;
        }
    }
    for (const auto &a : accounts) {
        const QString field = QString::fromLatin1(a.field);
        const QString compact = a.compact(association_->value(field).toString());
        // A value is written only when compacting changed it. An empty result is stored as null.
        if (association_->value(field).toString() != compact)
            association_->setValue(field, compact.isEmpty() ? QVariant() : QVariant(compact));
    }
    return true;
}

void TfmFormularioAssoc::save()
{
    // Unlike the activity form, Guardar with nothing being edited does nothing here.
    if (!association_->isEditing())
        return;
    if (!checkBeforeSave())
        return;
    // The record and, with its first save, the general activity are one
    // action. A refused or failed save keeps what was typed.
    bool stored = false;
    if (!DM()->RunInTransaction(
            [&]() {
                // The stored flag lets a post refused inside an otherwise successful transaction
                // end the save without a notice.
                stored = association_->post();
                if (stored)
                    DM()->EnsureGeneralActivity();
            },
            QStringLiteral("Não foi possível guardar os dados da Associação.")) ||
        !stored)
        return;
    // Clears the red mark left by an earlier save that failed on a blank name.
    setNameMarked(false);
    NotifyRecordSaved();
}

void TfmFormularioAssoc::setNameMarked(bool marked)
{
    // A style sheet, so the focus highlight of the edits does not hide it.
    dbedtNome_->setStyleSheet(marked ? QString::fromLatin1(LightRed) : QString());
}

void TfmFormularioAssoc::print()
{
    // The user picks between the association record and the officers list; cancelling the choice
    // prints nothing.
    TfmMessageRadio radio(this);
    radio.options = {QStringLiteral("Ficha de Associação"), QStringLiteral("Lista de Cargos - Órgãos Sociais")};
    if (RunModal(radio) != QDialog::Accepted)
        return;
    if (radio.chosenIndex() == 0)
        PrintReport(QStringLiteral("TfmQRFichaAssociacao"), association_, association_);
    else if (radio.chosenIndex() == 1)
        PrintReport(QStringLiteral("TfmQRListaCargos"), officers_, officers_);
}

void TfmFormularioAssoc::close_()
{
    // Closing without a stored association warns the user but still closes.
    if (StoredRowCount(*association_) == 0)
        WarnAssociationFirst();
    if (association_->isEditing())
        association_->cancel();
    accept();
}

void TfmFormularioAssoc::chooseLogo()
{
    // A logo file is named after the stored id, so one can only be chosen after the association
    // has been saved and while nothing is being edited.
    if (association_->isEditing() || logoTarget().isEmpty()) {
        ShowMessageDialog(QStringLiteral("Guarde primeiro os dados da Associação!"), MsgKind::Warning, mbOK);
        return;
    }
    const QString target = logoTarget();
    TfmMessageRadio radio(this);
    radio.options = {QStringLiteral("Carregar Logotipo")};
    // The remove option is offered only when a logo file already exists.
    if (QFile::exists(PictureFile(target)))
        radio.options << QStringLiteral("Remover Logotipo.");
    if (RunModal(radio) != QDialog::Accepted)
        return;
    if (radio.chosenIndex() == 0) {
        FileChoice choice;
        choice.title = QStringLiteral("Procurar imagem");
        choice.filter = QStringLiteral("Ficheiros suportados (*.jpg;*.jpeg;*.bmp;*.gif;*.png)|*.jpg;*.jpeg;*.bmp;*.gif;"
                                       "*.png");
        choice.defaultSuffix = QStringLiteral("jpg");
        choice.folder = QDir::currentPath();
        const QString file = ChooseFileToOpen(choice);
        // An empty file name means the file dialog was cancelled.
        if (file.isEmpty())
            return;
        // The busy cursor lasts until this branch ends, covering the import.
        BusyCursor busy;
        // A picture that cannot be read or stored is reported by the import,
        // and the earlier logo stays.
        if (QFile::exists(file))
            ImportPicture(target, file, LogoBox, LogoBox);
    } else if (radio.chosenText() == QLatin1String("Remover Logotipo.")) {
        // Cancel is the default button, so pressing Enter keeps the logo.
        if (ShowMessageDialog(QStringLiteral("Deseja realmente Remover a Fotografia?"), MsgKind::Confirmation,
                              mbYes | mbCancel, mbCancel) == mbYes)
            DeletePicture(target);
    }
}

// Shows the logo file when there is one and it reads as a picture; in every other case the label
// is cleared.
void TfmFormularioAssoc::loadLogo()
{
    const QString target = logoTarget();
    // Read through QImage, so a logo just replaced is not taken from a cache.
    QImage picture;
    if (!target.isEmpty() && QFile::exists(PictureFile(target)))
        picture.load(PictureFile(target));
    if (picture.isNull())
        imgLogo_->clear();
    else
        imgLogo_->setPixmap(QPixmap::fromImage(picture));
}

void TfmFormularioAssoc::pageChanged(int index)
{
    // Only the Cargos page needs this set-up.
    if (index != 1)
        return;
    // Officers are usable only once the association is stored and not in the middle of an insert.
    const bool usable = StoredRowCount(*association_) > 0 && association_->state() != ds::DataSet::State::Insert;
    dbgridCargos_->setEnabled(usable);
    for (QPushButton *b : std::as_const(officerButtons_))
        b->setEnabled(usable);
    // The officers grid is refreshed on entering the page, except while an officer row is being
    // edited.
    if (officers_->isActive() && !officers_->isEditing())
        officers_->refresh();
}

void TfmFormularioAssoc::officerCommand(int tag)
{
    switch (tag) {
    case 1:
        officers_->append();
        // The office dialog works on the row just appended; Editar below does the same with the
        // current row.
        OpenWindow(QStringLiteral("TfmFichaCargos"), true);
        break;
    case 2:
        if (officers_->isEmpty())
            break;
        officers_->edit();
        OpenWindow(QStringLiteral("TfmFichaCargos"), true);
        break;
    case 3:
        // Deleting needs a current stored officer; a row being inserted has nothing stored to
        // delete.
        if (officers_->isEmpty() || officers_->state() == ds::DataSet::State::Insert)
            break;
        if (ConfirmDeleteRecord(officers_->value(QStringLiteral("nome")).toString()) == mbYes)
            DM()->DeleteRecord(*officers_);
        break;
    default:
        break;
    }
    // Whatever the office dialog did, no half-made office stays behind.
    if (officers_->isEditing())
        officers_->cancel();
    // Returns the focus to the name and reloads the logo, whichever command ran.
    focusAfterButton();
}
