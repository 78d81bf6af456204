/*
 * A record window edits one family link of the shared ztSocio_Familiares. The relative's type is
 * typed in; the relative is picked with the member search and stored as id_agregado, and the
 * relative's name and debt are shown read-only. Guardar posts a pending edit and closes only if
 * the post succeeds. Cancelar, reject and destruction all go through discard, which cancels a
 * pending edit. The member query zQuerySocios is reread, or opened, when the window is built.
 */
#include "forms/members/family_link_window.h"

#include "data/data_module.h"
#include "forms/members/member_search_window.h"
#include "platform/prompt/prompt.h"
#include "ui/common/db_edit.h"
#include "ui/common/pictures.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Places a caption in the left column, 3 pixels below the field's top, and buddies it to the field
// so the caption's shortcut moves focus there.
QLabel *addLabel(QWidget *form, const QString &caption, QWidget *buddy, int top)
{
    auto *label = new QLabel(caption, form);
    label->setGeometry(24, top + 3, 96, 20);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfmFichaInscriFamiliar::TfmFichaInscriFamiliar(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFichaInscriFamiliar"), QStringLiteral("Ficha de Agregado Familiar"),
                   QSize(560, 200),
                   {{"btnSave", "Guardar", "Guardar Alterações",
                     [this]() {
                         // With no pending edit, Guardar just closes.
                         if (links_->isEditing() && !links_->post())
                             return; // refused: the link stays open as typed
                         accept();
                     }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações", [this]() { reject(); }}},
                   parent),
      links_(DM()->ztSocio_Familiares)
{
    QWidget *form = formArea();
    addHeading(QStringLiteral("Agregado Familiar"), 16);

    dbedtTipo_ = new DBEdit(links_, QStringLiteral("tipo_agregado"), form);
    dbedtTipo_->setObjectName(QStringLiteral("dbedtTipoAgregado"));
    dbedtTipo_->setMaxLength(40);
    dbedtTipo_->setGeometry(124, 56, 300, 24);
    addLabel(form, QStringLiteral("Tipo Familiar:"), dbedtTipo_, 56);

    auto *name = dbedtNome_ = new DBEdit(links_, QStringLiteral("nome"), form);
    name->setObjectName(QStringLiteral("dbedtNome"));
    // Name and debt are for reading only and kept out of the tab order; they change only through
    // chooseRelative.
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    name->setStyleSheet(QStringLiteral("background: rgb(247,247,247);"));
    name->setGeometry(124, 90, 300, 24);
    addLabel(form, QStringLiteral("Nome:"), name, 90);

    auto *search = new QPushButton(form);
    search->setObjectName(QStringLiteral("btnSearch"));
    search->setToolTip(QStringLiteral("Procurar Sócio (Familiar)"));
    search->setAccessibleName(search->toolTip()); // a picture only: its hint names it
    search->setGeometry(430, 90, 28, 24);
    search->setAutoDefault(false);
    const QPixmap glyph = ButtonGlyph(QStringLiteral("btnSearchSmall"));
    // Without the picture the button falls back to "..." so there is still something visible to
    // press.
    if (!glyph.isNull()) {
        search->setIcon(QIcon(glyph));
        search->setIconSize(glyph.size());
    } else {
        search->setText(QStringLiteral("..."));
    }
    connect(search, &QPushButton::clicked, this, &TfmFichaInscriFamiliar::chooseRelative);

    auto *debt = dbedtDivida_ = new DBEdit(links_, QStringLiteral("divida"), form);
    debt->setObjectName(QStringLiteral("dbedtDivida"));
    debt->setReadOnly(true);
    debt->setFocusPolicy(Qt::NoFocus);
    debt->setStyleSheet(QStringLiteral("background: rgb(247,247,247);"));
    debt->setAlignment(Qt::AlignRight);
    debt->setGeometry(124, 124, 120, 24);
    addLabel(form, QStringLiteral("Dívida:"), debt, 124);

    // The relative's name and debt come from the member query; members
    // saved since it was read must be found there too.
    if (DM()->zQuerySocios->isActive())
        DM()->zQuerySocios->refresh();
    else
        DM()->zQuerySocios->open();
}

// Destruction without a reject still drops any pending edit of the shared data set.
TfmFichaInscriFamiliar::~TfmFichaInscriFamiliar() { discard(); }

void TfmFichaInscriFamiliar::discard()
{
    if (links_->isEditing())
        links_->cancel();
}

void TfmFichaInscriFamiliar::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // The focus is set on a later turn of the event loop, after the window has been shown; with
    // dbedtTipo_ as the context, the call is dropped if that field no longer exists.
    QTimer::singleShot(0, dbedtTipo_, [this]() { focusAfterButton(); });
}

void TfmFichaInscriFamiliar::reject()
{
    discard();
    RecordWindow::reject();
}

void TfmFichaInscriFamiliar::chooseRelative()
{
    TfmSearchSocio search(this);
    // A cancelled search leaves the link untouched.
    if (RunModal(search) != QDialog::Accepted)
        return;
    // Enter on an empty list chooses nobody: the link is left without a
    // relative.
    links_->setValue(QStringLiteral("id_agregado"), search.chosenId());
    // The name and debt are looked up by the relative: show them again.
    for (DBEdit *shown : {dbedtNome_, dbedtDivida_})
        shown->reset();
}

void TfmFichaInscriFamiliar::focusAfterButton()
{
    // Acts only while the window is visible and the field is enabled, so a delayed call after
    // hiding does nothing.
    if (isVisible() && dbedtTipo_->isEnabled())
        dbedtTipo_->setFocus();
}
