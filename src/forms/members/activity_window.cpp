/*
 * Runs the activity entry form. Its edits are bound to the activities data set, a grid of enrolled
 * members is bound to the enrolments data set, and a row of buttons is wired to save, remove,
 * startNew, print, help and a close that discards. Guardar checks the name, posts and then calls
 * startNew, which cancels and appends, so the form lands on a blank new row. Remove protects the
 * general activity and deletes through the data module. Search passes the search window a callback
 * that stores or drops the row being typed before another row is reached.
 */
#include "forms/members/activity_window.h"

#include "data/data_module.h"
#include "platform/prompt/prompt.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/data_widgets.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/search_window.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

TfmFormularioModalidade::TfmFormularioModalidade(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioModalidade"), QStringLiteral("Formulário de Modalidade"),
                   QSize(720, 540),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { save(); }},
                    {"btnDelete", "Apagar", "Apagar Registo", [this]() { remove(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações", [this]() { startNew(); }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha do Registo", [this]() { print(); }},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         // When no activity exists at all the user is warned, but the window still
                         // closes.
                         if (DM()->ActivityCount() == 0)
                             WarnActivityFirst();
                         // Discarding before accept means nothing typed but unsaved survives the
                         // close.
                         discardPending();
                         accept();
                     }}},
                   parent),
      activities_(DM()->ztModalidade), enrolments_(DM()->ztModalidade_Socio)
{
    QWidget *form = formArea();
    // Right edge kept 12 pixels inside the form. The grid below uses it: a form 700 wide gives
    // right 688, so the grid spans x 12 to 688.
    const int right = form->width() - 12;
    addHeading(QStringLiteral("Informações Gerais"), 16);
    // Builds an edit bound to one column of the activities data set at x 116, with its caption to
    // the left at x 24 and 90 wide.
    auto field = [&](const QString &caption, const char *name, const char *column, int top, int width) {
        auto *e = new DBEdit(activities_, QString::fromLatin1(column), form);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(116, top, width, 24);
        AddCaption(form, caption, e, 24, top, 90);
        return e;
    };
    // The code is shown but can never be typed into, read-only and disabled alike.
    DBEdit *id = field(QStringLiteral("Código:"), "dbedtID", "id", 52, 90);
    id->setReadOnly(true);
    id->setEnabled(false);
    id->setMaxLength(11);
    auto *searchButton = new QToolButton(form);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    searchButton->setToolTip(QStringLiteral("Procurar Registo"));
    searchButton->setAccessibleName(QStringLiteral("Procurar Registo"));
    searchButton->setIcon(ButtonGlyph(QStringLiteral("btnSearchSmall")));
    // The text glyph stands in only when no icon picture could be found.
    if (searchButton->icon().isNull())
        searchButton->setText(QStringLiteral("…"));
    searchButton->setGeometry(212, 52, 26, 24);
    // After a search the focus goes back to the name edit.
    connect(searchButton, &QToolButton::clicked, this, [this]() {
        search();
        focusAfterButton();
    });
    dbedtNome_ = field(QStringLiteral("Nome:"), "dbedtNome", "nome", 84, 420);
    addRequiredMark(dbedtNome_)->setToolTip(QStringLiteral("(*) Campo(s) de preenchimento Obrigatório."));
    dbedtResponsavel_ = field(QStringLiteral("Responsável:"), "dbedtResponsavel", "nome_responsavel", 116, 420);
    auto *notes = new DBMemo(activities_, QStringLiteral("observacoes"), form);
    notes->setObjectName(QStringLiteral("dbmObservacoes"));
    notes->setGeometry(116, 148, 420, 64);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddCaption(form, QStringLiteral("Observações:"), notes, 24, 148, 90);
    auto *note = new QLabel(QStringLiteral("(*) Campo(s) de preenchimento Obrigatório."), form);
    note->setGeometry(116, 216, 300, 18);
    note->setStyleSheet(QStringLiteral("color: gray;"));

    addHeading(QStringLiteral("Listagem de Sócios Inscritos"), 244);
    dbgridInscritos_ = new DataGrid(form);
    dbgridInscritos_->setObjectName(QStringLiteral("dbgridInscritos"));
    dbgridInscritos_->setAccessibleName(QStringLiteral("Listagem de Sócios Inscritos"));
    // The grid runs from y 276 down to 14 pixels above the bottom of the form.
    dbgridInscritos_->setGeometry(12, 276, right - 12, form->height() - 276 - 14);
    dbgridInscritos_->setDataSet(enrolments_);
    QFont title = font();
    title.setBold(true);
    const QColor navy(Qt::darkBlue);
    dbgridInscritos_->setColumns({{QStringLiteral("Sócio Nome"), QStringLiteral("socio_nome"), 190, navy, title},
                                  {QStringLiteral("Data Adesão"), QStringLiteral("data_adesao"), 92, navy, title},
                                  {QStringLiteral("Data Saída"), QStringLiteral("data_saida"), 92, navy, title},
                                  {QStringLiteral("Promoção (%)"), QStringLiteral("promocao"), 108, navy, title},
                                  {QStringLiteral("Dívida"), QStringLiteral("divida"), 80, navy, title}});
    // The last column, Dívida, takes whatever width is left over.
    dbgridInscritos_->horizontalHeader()->setStretchLastSection(true);

    // A refresh is skipped while the enrolments are closed or being edited.
    if (enrolments_->isActive() && !enrolments_->isEditing())
        enrolments_->refresh();
}

// The destructor, like close and reject, cancels any pending edit in both data sets.
TfmFormularioModalidade::~TfmFormularioModalidade() { discardPending(); }

// Both data sets come from the shared data module, so an edit left open here would still be
// pending after the window is gone.
void TfmFormularioModalidade::discardPending()
{
    if (enrolments_->isEditing())
        enrolments_->cancel();
    if (activities_->isEditing())
        activities_->cancel();
}

void TfmFormularioModalidade::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // Deferred to the event loop, so the focus is set once showing has finished rather than during
    // the show event.
    QTimer::singleShot(0, this, [this]() { focusAfterButton(); });
}

void TfmFormularioModalidade::reject()
{
    // Rejecting the window drops unsaved typing in the same way as the Fechar button.
    discardPending();
    RecordWindow::reject();
}

void TfmFormularioModalidade::focusAfterButton()
{
    if (dbedtNome_->isVisible() && dbedtNome_->isEnabled())
        dbedtNome_->setFocus();
}

// Cancel and then append leaves the activities on a fresh blank row in insert state. The enrolment
// grid is refreshed to follow the row it now stands on.
void TfmFormularioModalidade::startNew()
{
    if (activities_->isActive()) {
        activities_->cancel();
        activities_->append();
    }
    if (enrolments_->isActive())
        enrolments_->refresh();
}

bool TfmFormularioModalidade::checkBeforeSave()
{
    // Moving the focus ends the typing in the edit that had it.
    (dbedtNome_->hasFocus() ? static_cast<QWidget *>(dbedtResponsavel_) : dbedtNome_)->setFocus();
    // A name of only spaces, such as "   ", trims to empty. The field is then cleared to null, so
    // it is never stored blank, and the user is warned.
    if (activities_->value(QStringLiteral("nome")).toString().trimmed().isEmpty()) {
        activities_->clearValue(QStringLiteral("nome"));
        WarnFieldEmpty(QStringLiteral("Nome"));
        dbedtNome_->setFocus();
        return false;
    }
    return true;
}

void TfmFormularioModalidade::save()
{
    // Activities can only be saved once an association record is stored. Without one, the typing
    // is cancelled and the user is warned.
    if (!DM()->ztAssociacao->isActive() || StoredRowCount(*DM()->ztAssociacao) == 0) {
        activities_->cancel();
        WarnAssociationFirst();
        return;
    }
    // Guardar with nothing being edited simply moves to a new blank activity.
    if (!activities_->isEditing()) {
        startNew();
        return;
    }
    if (!checkBeforeSave())
        return;
    // The general activity's rule refuses a change to it with its own
    // message; then no notice is shown.
    if (activities_->post())
        NotifyRecordSaved();
    // Reached whether post succeeded or was refused, so the form always moves on to a new blank
    // row.
    startNew();
}

void TfmFormularioModalidade::remove()
{
    // The name of the general activity, compared against the shown, remembered and stored names
    // below.
    const QLatin1String general(TDMDB::GeneralActivity);
    // The general activity is protected by its name, the shown one or the
    // stored one (a renamed but unsaved general activity is still it).
    const bool isGeneral =
        dbedtNome_->text() == general ||
        (activities_->state() == ds::DataSet::State::Edit && DM()->RememberedActivityName == general) ||
        (activities_->state() == ds::DataSet::State::Browse && !activities_->isEmpty() &&
         activities_->value(QStringLiteral("nome")).toString() == general);
    if (isGeneral) {
        ShowMessageDialog(QStringLiteral("Não é possível Apagar esta Modalidade!\r\nEsta Modalidade encontra-se "
                                         "protegida pelo programa."),
                          MsgKind::Information, mbOK);
        return;
    }
    // A row still being inserted has nothing stored to delete, and neither has an empty or closed
    // data set.
    if (!activities_->isActive() || activities_->state() == ds::DataSet::State::Insert || activities_->isEmpty())
        return;
    // Cancelling first means the confirmation asks about the stored name, not a half-typed one.
    if (activities_->isEditing())
        activities_->cancel();
    if (ConfirmDeleteRecord(activities_->value(QStringLiteral("nome")).toString()) != mbYes)
        return;
    // The activity, and its enrolments and dues when the user wants them
    // gone, go together or not at all.
    DM()->DeleteRecord(*activities_);
    // After a delete, or a delete refused by the user, the form returns to a blank new activity.
    startNew();
}

void TfmFormularioModalidade::print()
{
    // Both guards live until print returns, so they cover the whole of PrintReport.
    ControlsSuspended ofActivity(*enrolments_);
    ControlsSuspended ofMember(*DM()->ztSocio_Mod);
    PrintReport(QStringLiteral("TfmQRListaSociosModalidades"), activities_, activities_);
}

void TfmFormularioModalidade::search()
{
    // A search cancelled leaves what is being typed as it is. A row chosen
    // is reached once the activity being typed is stored as "Guardar"
    // stores it (never with a blank name), or dropped when nothing was
    // typed into a new one.
    OpenSearchWindow(activities_, QStringLiteral("nome"), QStringLiteral("Nome"), QStringLiteral("modalidade"),
                     [this]() {
                         // A new row with all three typed fields blank is dropped without any
                         // question, and the search may proceed.
                         if (activities_->state() == ds::DataSet::State::Insert && nothingTyped()) {
                             activities_->cancel();
                             return true;
                         }
                         // Returning false keeps the search from moving, so the user stays on the
                         // row that failed the check or the post.
                         if (!checkBeforeSave() || !activities_->post())
                             return false;
                         NotifyRecordSaved();
                         return true;
                     });
}

bool TfmFormularioModalidade::nothingTyped() const
{
    // These are the three fields the user can type into; the id is read-only and so is not
    // checked.
    for (const char *field : {"nome", "nome_responsavel", "observacoes"})
        if (!activities_->isBlank(QString::fromLatin1(field)))
            return false;
    return true;
}
