/*
 * Builds a record window from a ReferenceFormDescription, over the description's shared table
 * object. The window shows a read-only id, then one bound control per field stacked top to bottom,
 * with required marks, optional add buttons that open a lookup source's own form, and a search
 * button when a search table is named. "Guardar" runs storeTyped: it drops a blank new row, or
 * moves the focus, runs the description's check and posts. Then it appends a blank row. "Cancelar"
 * discards and also appends a blank row; "Fechar", reject and the destructor discard. A failing
 * check helper sets keepFocus_, so the next focusAfterButton leaves the focus on the failing
 * field.
 */
#include "forms/members/reference_form.h"

#include "domain/identity.h"
#include "ui/common/data_widgets.h"
#include "ui/common/form_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/search_window.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int LabelLeft = 24, LabelWidth = 112, FieldLeft = 140, FieldWidth = 300, RowHeight = 32, FirstRow = 56;
constexpr int MemoHeight = 72;
const char *RequiredHint = "(*) Campo(s) de preenchimento Obrigatório.";

// The rows the form needs below the heading: one per field, memos taller.
int formHeight(const QList<FormField> &fields)
{
    // For the entity form (nine edits and one memo): 56 + 32 + 9*32 + 80 + 40 = 496. A name-only
    // form gets 160, which the constructor raises to 400.
    int height = FirstRow + RowHeight; // "Código:"
    for (const FormField &f : fields)
        height += f.kind == FormField::Memo ? MemoHeight + 8 : RowHeight;
    return height + 40; // the note on required fields
}

QString objectNameOf(const char *field)
{
    QString name = QString::fromLatin1(field);
    // The field name must not be empty, since name[0] is indexed; "nome" gives "dbedtNome".
    name[0] = name[0].toUpper();
    return QStringLiteral("dbedt") + name;
}

} // namespace

// The window name drops the first character of the class name ("TfmFormularioTipoSocio" becomes
// "fmFormularioTipoSocio"). The table is reached through the description's pointer to a
// data-module member. "Imprimir" has no action.
ReferenceForm::ReferenceForm(const ReferenceFormDescription &description, QWidget *parent)
    : RecordWindow(QString::fromLatin1(description.className).mid(1), QString::fromUtf8(description.caption),
                   QSize(620, std::max(400, formHeight(description.fields))),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { save(); }},
                    {"btnDelete", "Apagar", "Apagar Registo", [this]() { removeCurrent(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações",
                     [this]() {
                         // A cancel drops the edit and stands on a fresh blank row, as after a
                         // save.
                         discard();
                         startNew();
                     }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha do Registo", {}, false},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         discard();
                         accept();
                     }}},
                   parent),
      description_(description), table_(DM()->*description.table)
{
    QWidget *form = formArea();
    addHeading(QStringLiteral("Informações Gerais"), 16);

    auto addLabel = [form](const QString &caption, int top, QWidget *buddy) {
        auto *label = new QLabel(caption, form);
        // Each label sits 3 pixels lower than its field and is the field's buddy, so its mnemonic
        // focuses the control.
        label->setGeometry(LabelLeft, top + 3, LabelWidth, 20);
        label->setBuddy(buddy);
    };

    int top = FirstRow;
    auto *id = new DBEdit(table_, QStringLiteral("id"), form);
    id->setObjectName(QStringLiteral("dbedtID"));
    id->setGeometry(FieldLeft, top, 100, 24);
    id->setReadOnly(true);
    id->setEnabled(false);
    id->setMaxLength(11);
    addLabel(QStringLiteral("Código:"), top, id);
    top += RowHeight;

    bool anyRequired = false;
    for (const FormField &f : description.fields) {
        const QString field = QString::fromLatin1(f.field);
        QWidget *control = nullptr;
        int width = FieldWidth;
        switch (f.kind) {
        case FormField::Edit: {
            auto *edit = new DBEdit(table_, field, form);
            if (f.maxLength > 0)
                edit->setMaxLength(f.maxLength);
            control = edit;
            break;
        }
        case FormField::Date: {
            auto *edit = new DBDateEdit(table_, field, form);
            edit->setButtonIcon(QIcon(EditorPicture(EditorCalendar)));
            // A date field is 120 pixels wide, a lookup 260, and the others keep 300.
            width = 120;
            control = edit;
            break;
        }
        case FormField::Memo: {
            auto *memo = new DBMemo(table_, field, form);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            control = memo;
            break;
        }
        case FormField::Lookup: {
            auto *combo = new DBLookupCombo(form);
            combo->bind(table_, field);
            // The lookup stores the source's id and lists its nome.
            combo->setListSource(DM()->*f.listSource, QStringLiteral("id"), QStringLiteral("nome"));
            combo->setMaxVisibleItems(12);
            width = 260;
            control = combo;
            break;
        }
        }
        control->setObjectName(objectNameOf(f.field));
        control->setGeometry(FieldLeft, top, width, f.kind == FormField::Memo ? MemoHeight : 24);
        addLabel(QString::fromUtf8(f.caption), top, control);
        int right = FieldLeft + width;
        if (f.required) {
            QLabel *mark = addRequiredMark(control);
            mark->setToolTip(QString::fromUtf8(RequiredHint));
            // When a field has a required mark, its add button goes right of the mark rather than
            // right of the field.
            right = mark->geometry().right();
            anyRequired = true;
        }
        if (f.addForm) {
            auto *add = new QToolButton(form);
            // The "dbedt" prefix is swapped for "btnAdd": "id_entidade" gives "btnAddId_entidade".
            add->setObjectName(QStringLiteral("btnAdd") + objectNameOf(f.field).mid(5));
            add->setIcon(QIcon(EditorPicture(EditorInsert)));
            add->setToolTip(QString::fromUtf8(f.addHint));
            add->setAccessibleName(add->toolTip());
            add->setGeometry(right + 6, top, 26, 24);
            ds::DataSet *source = DM()->*f.listSource;
            const QString addForm = QString::fromLatin1(f.addForm);
            // The source gets a new row, when it is open, before its form opens, so that form
            // starts on a blank row.
            connect(add, &QToolButton::clicked, this, [source, addForm]() {
                if (source->isActive())
                    source->append();
                OpenWindow(addForm, true);
            });
        }
        // first_ is the first described field, never the id, and is where the focus goes back to.
        if (!first_)
            first_ = control;
        controls_.insert(field, control);
        // Rows advance by the same amounts as in formHeight, so the fields fit the window's
        // height.
        top += f.kind == FormField::Memo ? MemoHeight + 8 : RowHeight;
    }

    if (description.searchTable) {
        // The search button sits right of the 100-pixel id edit: 140 + 100 + 6 = 246.
        AddSearchButton(
            form, FieldLeft + 100 + 6, FirstRow, [this]() { search(); }, [this]() { focusAfterButton(); });
    }
    if (anyRequired) {
        auto *note = new QLabel(QString::fromUtf8(RequiredHint), form);
        note->setGeometry(LabelLeft, top + 8, 400, 18);
        note->setStyleSheet(QStringLiteral("color: gray;"));
    }
}

ReferenceForm::~ReferenceForm() { discard(); }

void ReferenceForm::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // Deferred until the window's show handling has finished.
    QTimer::singleShot(0, this, [this]() { focusAfterButton(); });
}

void ReferenceForm::reject()
{
    discard();
    RecordWindow::reject();
}

void ReferenceForm::discard()
{
    if (table_->isEditing())
        table_->cancel();
}

void ReferenceForm::startNew()
{
    if (table_->isActive())
        table_->append();
}

void ReferenceForm::focusAfterButton()
{
    // exchange reads the flag and clears it, so a refused check holds the focus on its field for
    // one call only.
    if (std::exchange(keepFocus_, false))
        return;
    if (first_ && first_->isVisible() && first_->isEnabled())
        first_->setFocus();
}

void ReferenceForm::removeCurrent()
{
    // There is nothing to delete when the table is closed, its row is still being inserted, or it
    // holds no rows.
    if (!table_->isActive() || table_->state() == ds::DataSet::State::Insert || table_->isEmpty())
        return;
    if (description_.confirmDelete(*table_))
        DM()->DeleteRecord(*table_);
}

void ReferenceForm::save()
{
    // A refused row stays as typed; a stored one (or nothing typed) moves
    // on to a new blank row.
    if (storeTyped())
        startNew();
}

bool ReferenceForm::storeTyped()
{
    // Nothing to store: a row shown unchanged, or a new row with nothing
    // typed into it.
    if (!table_->isEditing() || nothingTyped()) {
        discard();
        return true;
    }
    // What is being typed reaches the row before the checks read it.
    QWidget *second = controls_.size() > 1 ? controls_.value(QString::fromLatin1(description_.fields[1].field)) : nullptr;
    if (first_ && first_->hasFocus() && second)
        second->setFocus();
    else if (first_)
        first_->setFocus();
    // A refused check has already warned and focused its field; the row stays as typed.
    if (!description_.check(*this))
        return false;
    if (!table_->post())
        return false;
    // Only a row that has actually been posted is announced as saved.
    NotifyRecordSaved();
    return true;
}

bool ReferenceForm::nothingTyped() const
{
    // Only a new row can count as untouched; a changed existing row is always checked and stored.
    if (table_->state() != ds::DataSet::State::Insert)
        return false;
    // Each bound field is looked at; the id has no entry in controls_.
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
        if (!table_->isBlank(it.key()))
            return false;
    return true;
}

void ReferenceForm::search()
{
    // A search cancelled leaves what is being typed as it is; a row chosen
    // is reached once the typed row is stored as "Guardar" stores it (its
    // checks passing), or dropped when nothing was typed.
    OpenSearchWindow(table_, QStringLiteral("nome"), QStringLiteral("Nome"),
                     QString::fromLatin1(description_.searchTable), [this]() { return storeTyped(); });
}

// ---------------------------------------------------------------- checks

bool ReferenceForm::fail(const QString &field, const QString &label)
{
    WarnFieldEmpty(label);
    if (QWidget *c = control(field))
        c->setFocus();
    // The flag keeps the deferred focusAfterButton from taking the focus back to the first field.
    keepFocus_ = true;
    return false;
}

void ReferenceForm::trimField(const QString &field)
{
    // A null field is left null.
    if (table_->isBlank(field))
        return;
    const QString text = table_->value(field).toString();
    // The field is written only when trimming changes it, so an untouched field is not set.
    if (text.trimmed() != text)
        table_->setValue(field, text.trimmed());
}

bool ReferenceForm::requireText(const QString &field, const QString &label)
{
    return table_->isBlank(field) ? fail(field, label) : true;
}

bool ReferenceForm::requireChoice(const QString &field, const QString &label)
{
    // A lookup holding 0 counts as no choice, as a null does.
    return table_->isBlank(field) || table_->value(field).toLongLong() == 0 ? fail(field, label) : true;
}

bool ReferenceForm::requireNonZero(const QString &field, const QString &label)
{
    // An amount of 0 or 0.00 is refused, as a null is.
    return table_->isBlank(field) || table_->value(field).toDouble() == 0 ? fail(field, label) : true;
}

bool ReferenceForm::requireValidNif(const QString &field)
{
    // An empty tax number passes; only a filled one goes through CheckNIF.
    if (table_->isBlank(field) || CheckNIF(table_->value(field).toString()))
        return true;
    ShowMessageDialog(QStringLiteral("O número de NIF é inválido!"), MsgKind::Error, mbOK);
    if (QWidget *c = control(field))
        c->setFocus();
    keepFocus_ = true;
    return false;
}
