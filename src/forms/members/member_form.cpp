/*
 * Runs the member form over the shared members table object: six tab pages, a band of buttons, and
 * commands for the photo and the debit mandates. The form works on the table's current row. A save
 * or cancel ends by appending a fresh blank row, so between members the table waits in insert. The
 * table's state, current-row and reset signals keep the list controls and histories in step with
 * it. An edit not saved is cancelled on close, reject and destruction; on destruction the family
 * and enrolment tables' edits are cancelled too.
 */
#include "forms/members/member_form.h"

#include "data/data_module.h"
#include "data/write_scope.h"
#include "domain/identity.h"
#include "forms/members/member_search_window.h"
#include "platform/prompt/prompt.h"
#include "sepa/mandates_window.h"
#include "ui/common/data_widgets.h"
#include "ui/common/message_radio.h"
#include "ui/common/messages.h"
#include "ui/common/picture_import.h"
#include "ui/common/system_services.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

// Imported pictures are sized to this box, and larger stored ones are shrunk to fit it when shown.
const QSize PhotoBox(126, 170);

// The hourglass for the life of the guard, also when the work throws.
struct WaitCursor {
    WaitCursor() { SetScreenCursor(Qt::WaitCursor); }
    ~WaitCursor() { SetScreenCursor(Qt::ArrowCursor); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TfmFormularioSocio::TfmFormularioSocio(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioSocio"), QStringLiteral("Formulário de Sócio"), QSize(780, 630),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { saveMember(); }},
                    {"btnDelete", "Apagar", "Apagar Registo", [this]() { deleteMember(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações", [this]() { cancelMember(); }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha de Sócio",
                     [this]() { PrintReport(QStringLiteral("TfmQRFichaSocio"), members_, members_); }},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         // The member not saved is dropped before the dialog is accepted.
                         discardMember();
                         accept();
                     }}},
                   parent),
      members_(DM()->ztSocio)
{
    QWidget *form = formArea();
    PageControl1_ = new QTabWidget(form);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    PageControl1_->setGeometry(8, 8, form->width() - 16, form->height() - 16);
    PageControl1_->addTab(buildGeneralPage(), QStringLiteral("Geral"));
    PageControl1_->addTab(buildFamilyPage(), QStringLiteral("Agregado Familiar"));
    PageControl1_->addTab(buildEnrolmentPage(), QStringLiteral("Inscrição de Modalidades"));
    PageControl1_->addTab(buildReminderPage(), QStringLiteral("Avisos de Quotas"));
    PageControl1_->addTab(buildConsentPage(), QStringLiteral("Consentimentos"));
    PageControl1_->addTab(buildChangesPage(), QStringLiteral("Alterações"));
    connect(PageControl1_, &QTabWidget::currentChanged, this, &TfmFormularioSocio::pageChanged);

    // The lists are usable only for a saved member, whichever way the
    // member table object gets there.
    connect(members_, &ds::DataSet::stateChanged, this, &TfmFormularioSocio::updateListControls);
    connect(members_, &ds::DataSet::currentChanged, this, &TfmFormularioSocio::updateListControls);
    connect(members_, &ds::DataSet::rowsReset, this, &TfmFormularioSocio::updateListControls);
    // The same three signals also refresh the histories, so every row change updates both.
    for (auto change : {&ds::DataSet::stateChanged, &ds::DataSet::currentChanged, &ds::DataSet::rowsReset})
        connect(members_, change, this, &TfmFormularioSocio::refreshHistories);
    // The signals fire only on changes, so the starting state and photo are set here once.
    updateListControls();
    loadPhoto();
}

TfmFormularioSocio::~TfmFormularioSocio()
{
    // The data module is checked for null, and only tables still editing are cancelled.
    if (TDMDB *dm = DM())
        for (ds::DataSet *t : {dm->ztSocio_Familiares, dm->ztSocio_Mod})
            if (t->isEditing())
                t->cancel();
    discardMember();
}

void TfmFormularioSocio::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // Deferred to the event loop, so the focus and the photo are set after the show has been
    // handled.
    QTimer::singleShot(0, this, [this]() { refreshStep(); });
}

void TfmFormularioSocio::reject()
{
    discardMember();
    RecordWindow::reject();
}

void TfmFormularioSocio::discardMember()
{
    if (members_ && members_->isEditing())
        members_->cancel();
}

void TfmFormularioSocio::focusAfterButton() { refreshStep(); }

void TfmFormularioSocio::refreshStep()
{
    // keepFocus_ is set after a failed check so the focus stays on the offending edit for one
    // step. It is then cleared.
    if (!keepFocus_ && dbedtNome_->isVisible() && dbedtNome_->isEnabled())
        dbedtNome_->setFocus();
    keepFocus_ = false;
    loadPhoto();
}

QString TfmFormularioSocio::photoTarget() const
{
    // An empty target means the member is not stored yet. Callers use that as their "save first"
    // test. For id 42 the target is AppData\fotografias\42.
    if (!members_ || !members_->isActive() || members_->state() == ds::DataSet::State::Insert ||
        members_->isBlank(QStringLiteral("id")))
        return {};
    return QStringLiteral("AppData\\fotografias\\") + members_->value(QStringLiteral("id")).toString();
}

void TfmFormularioSocio::loadPhoto()
{
    const QString target = photoTarget();
    QImage picture;
    // A missing or unreadable file gives a null image, and the box is cleared.
    if (!target.isEmpty() && QFile::exists(PictureFile(target)))
        picture = QImageReader(PictureFile(target)).read();
    if (picture.isNull()) {
        imgFoto_->clear();
        return;
    }
    // Pictures are only ever shrunk, keeping their shape. For example, 300x200 becomes 126x84, and
    // a 100x100 picture is shown as it is.
    if (picture.width() > PhotoBox.width() || picture.height() > PhotoBox.height())
        picture = picture.scaled(PhotoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgFoto_->setPixmap(QPixmap::fromImage(picture));
}

void TfmFormularioSocio::saveMember()
{
    if (!members_ || !members_->isActive())
        return;
    // Counted in the database: a search left on the activities list hides
    // nothing here.
    if (DM()->ActivityCount() == 0) {
        WarnActivityFirst();
        discardMember();
        return;
    }
    // A blank insert row with nothing typed is not posted. It goes straight to cancelMember.
    if (members_->isEditing() && !nothingTyped()) {
        if (!validateMember()) {
            keepFocus_ = true;
            return;
        }
        // The member and what its rules write with it (its changes log, its
        // enrolment in the general activity) are kept together or not at all.
        WriteScope scope(*DM());
        if (!members_->post())
            return; // refused: the member stays as typed
        scope.commit();
        NotifyRecordSaved();
    }
    // Cancelling after a save appends the next blank row and refreshes the enrolments.
    cancelMember();
}

bool TfmFormularioSocio::nothingTyped() const
{
    // Only an insert row can be untouched. A stored row being edited always counts as typed.
    if (members_->state() != ds::DataSet::State::Insert)
        return false;
    // Only the first storedFieldCount fields are checked, so other fields holding values do not
    // count as typed.
    for (int i = 0; i < members_->storedFieldCount(); ++i)
        if (!members_->isBlank(members_->fields().at(i).name))
            return false;
    return true;
}

bool TfmFormularioSocio::validateMember()
{
    // Switches to the first page, where the fields checked here are shown.
    PageControl1_->setCurrentIndex(0);
    // What is typed in the focused edit reaches the record as the focus moves.
    (dbedtNome_->hasFocus() ? static_cast<QWidget *>(dbdtNascimento_) : dbedtNome_)->setFocus();

    const QString name = members_->value(QStringLiteral("nome")).toString();
    const QString trimmed = name.trimmed();
    // The name is stored trimmed, so " Ana " becomes "Ana". A name of only spaces ends up empty
    // and is refused.
    if (trimmed != name)
        members_->setValue(QStringLiteral("nome"), trimmed);
    if (trimmed.isEmpty()) {
        WarnFieldEmpty(QStringLiteral("Nome"));
        dbedtNome_->setFocus();
        return false;
    }

    // Only the first number given of the three is checked.
    struct Check {
        const char *field;
        bool (*valid)(const QString &);
        const char *message;
        DBEdit *edit;
    };
    const Check chain[] = {{"nif", CheckNIF, "O número de NIF é inválido!", dbedtNIF_},
                           {"BICC", CheckBICC, "O número de B.I/C.C é inválido!", dbedtBICC_},
                           {"NIB", CheckNIB, "O número de NIB é inválido!", dbedtNIB_}};
    // The first non-empty number decides the result. For example, with the NIF empty, a valid
    // B.I/C.C and a bad NIB, the check passes.
    for (const Check &c : chain) {
        const QString number = members_->value(QString::fromLatin1(c.field)).toString();
        if (number.isEmpty())
            continue;
        if (c.valid(number))
            return true;
        ShowMessageDialog(QString::fromUtf8(c.message), MsgKind::Error, mbOK);
        PageControl1_->setCurrentIndex(0);
        c.edit->setFocus();
        return false;
    }
    return true;
}

void TfmFormularioSocio::cancelMember()
{
    if (!members_ || !members_->isActive())
        return;
    discardMember();
    // A new blank row follows, and the enrolment list is refreshed so it follows the row.
    members_->append();
    if (DM()->ztSocio_Mod->isActive())
        DM()->ztSocio_Mod->refresh();
}

void TfmFormularioSocio::deleteMember()
{
    // Nothing is deleted without a stored current row.
    if (!members_ || !members_->isActive() || members_->state() == ds::DataSet::State::Insert ||
        members_->isEmpty())
        return;
    TfmMessageRadio choice(this);
    choice.options << QStringLiteral("Apagar Registo da Base de Dados.")
                   << QStringLiteral("Desactivar Registo. (Esconde Registo de pesquisas e Outros)");
    if (RunModal(choice) != QDialog::Accepted)
        return;
    // The first option deletes after a confirmation naming the member. The second writes the
    // enabled flag.
    if (choice.chosenIndex() == 0) {
        if (ConfirmDeleteRecord(members_->value(QStringLiteral("nome")).toString()) == mbYes)
            DM()->DeleteRecord(*members_); // tells the user itself when it fails
    } else if (choice.chosenIndex() == 1) {
        // Changes typed before are stored with the flag: they pass the
        // same checks as a save first.
        if (members_->isEditing() && !validateMember()) {
            keepFocus_ = true;
            return;
        }
        // The flag is set to 1 and posted at once.
        members_->edit();
        members_->setValue(QStringLiteral("enabled"), 1);
        members_->post();
    }
}

void TfmFormularioSocio::searchMember()
{
    TfmSearchSocio search(this);
    if (RunModal(search) == QDialog::Accepted) {
        const QVariant id = search.chosenId();
        // The typed edit is dropped only when a search is accepted, and then before moving to the
        // chosen id. A null id leaves the table on its new blank state.
        discardMember();
        if (!id.isNull() && members_)
            members_->locate(QStringLiteral("id"), id);
    }
    // The focus and photo are refreshed whatever the search returned.
    refreshStep();
}

void TfmFormularioSocio::photoCommand()
{
    const QString target = photoTarget();
    if (target.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Guarde primeiro o Registo!"), MsgKind::Warning, mbOK);
        refreshStep();
        return;
    }
    TfmMessageRadio choice(this);
    choice.options << QStringLiteral("Carregar Fotografia");
    // The remove option is offered only when a photo file exists, so index 1 exists only then.
    if (QFile::exists(PictureFile(target)))
        choice.options << QStringLiteral("Remover Fotografia.");
    if (RunModal(choice) == QDialog::Accepted) {
        if (choice.chosenIndex() == 0) {
            // The arguments are the dialog title, the filter, the default extension and the
            // starting folder.
            const QString file = ChooseFileToOpen(
                {QStringLiteral("Procurar imagem"),
                 QStringLiteral("Ficheiros suportados (*.jpg;*.jpg;*.bmp;*.gif;*.png)|*.jpg;*.jpeg;*.bmp;*.gif;*.png"),
                 QStringLiteral("jpg"), QDir::currentPath()});
            if (!file.isEmpty()) {
                WaitCursor busy;
                // A picture that cannot be read or written is warned about
                // there, and the earlier photo stays.
                if (QFile::exists(file))
                    ImportPicture(target, file, PhotoBox.width(), PhotoBox.height());
            }
        } else if (choice.chosenIndex() == 1) {
            // The error shows only when the user confirmed, DeletePicture returned false, and the
            // file is still there.
            if (ShowMessageDialog(QStringLiteral("Deseja realmente Remover a Fotografia?"), MsgKind::Confirmation,
                                  mbYes | mbCancel, mbCancel) == mbYes &&
                !DeletePicture(target) && QFile::exists(PictureFile(target)))
                ShowMessageDialog(QStringLiteral("Não foi possível remover a Fotografia.\r\n") +
                                      QDir::toNativeSeparators(PictureFile(target)),
                                  MsgKind::Error, mbOK);
        }
    }
    refreshStep();
}

void TfmFormularioSocio::mandatesCommand()
{
    if (photoTarget().isEmpty()) { // a member not saved yet has no mandates
        ShowMessageDialog(QStringLiteral("Guarde primeiro o Registo!"), MsgKind::Warning, mbOK);
        refreshStep();
        return;
    }
    // The mandates are read from the register: what was typed here is
    // stored first, or dropped, as the user says.
    if (members_->isEditing()) {
        // Yes checks and posts here without a WriteScope. No drops the typed changes. Cancel, or
        // closing the prompt, opens nothing.
        switch (ShowMessageDialog(QStringLiteral("Guardar as alterações?"), MsgKind::Confirmation,
                                  mbYes | mbNo | mbCancel, mbCancel)) {
        case mbYes:
            if (!validateMember()) {
                keepFocus_ = true;
                return;
            }
            if (!members_->post())
                return; // refused: the member stays as typed
            break;
        case mbNo:
            discardMember();
            break;
        default:
            refreshStep();
            return;
        }
    }
    // The id is read after the post or discard, so it is the stored member's id.
    TfmAutorizacoesDebito mandates(this, members_->value(QStringLiteral("id")).toLongLong());
    RunModal(mandates);
    refreshStep();
}

// Stamps today's date when the date is blank. It also stamps it when the answer differs from the
// stored one, or has no stored value, while the date still equals its stored value. For example, a
// stored answer of 1 changed to 0 with the date untouched gets today. A blank answer, or a record
// not being edited, changes nothing.
void TfmFormularioSocio::answerClicked(const QString &answerField, const QString &dateField)
{
    if (!members_ || !members_->isEditing() || members_->isBlank(answerField))
        return;
    const QVariant before = members_->oldValue(answerField);
    const bool answerChanged = before.isNull() || before.toInt() != members_->value(answerField).toInt();
    const bool dateAsStored = members_->value(dateField) == members_->oldValue(dateField);
    if (members_->isBlank(dateField) || (answerChanged && dateAsStored))
        members_->setValue(dateField, QDate::currentDate());
}
