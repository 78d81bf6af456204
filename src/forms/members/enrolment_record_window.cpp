/*
 * A small dialog edits the current enrolment row of the shared ztSocio_Mod through data-bound
 * controls, so each field writes straight into that row. "Guardar" posts the row, recalculates
 * every debt and then accepts. Every other way out, whether through reject or through the
 * destructor, cancels a pending edit, so the shared data set is not left in edit mode by this
 * window.
 */
#include "forms/members/enrolment_record_window.h"

#include "data/data_module.h"
#include "ui/common/data_widgets.h"
#include "ui/common/form_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"

#include <QPushButton>

// The window works on the data module's own ztSocio_Mod, so whichever row is current when it opens
// is the one edited.
TfmFichaInscriModalidade::TfmFichaInscriModalidade(QWidget *parent)
    : QDialog(parent), enrolments_(DM()->ztSocio_Mod)
{
    setObjectName(QStringLiteral("fmFichaInscriModalidade"));
    setWindowTitle(QStringLiteral("Ficha de Inscrição de Modalidade"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(470, 300);

    dblcbModalidade_ = new DBLookupCombo(this);
    dblcbModalidade_->setObjectName(QStringLiteral("dblcbModalidade"));
    dblcbModalidade_->bind(enrolments_, QStringLiteral("id_modalidade"));
    dblcbModalidade_->setListSource(DM()->ztModalidade, QStringLiteral("id"), QStringLiteral("nome"));
    dblcbModalidade_->setGeometry(130, 20, 310, 26);
    AddCaption(this, QStringLiteral("Modalidade:"), dblcbModalidade_, 20, 21, 106);

    // Builds one captioned field at the given top; read-only fields, here the debt and the paid
    // total, get a grey background to show they are for reading only.
    auto edit = [this](const QString &caption, const char *name, const char *field, int top, bool readOnly) {
        auto *e = new DBEdit(enrolments_, QString::fromLatin1(field), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(130, top, 130, 24);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("background: rgb(247,247,247);"));
        AddCaption(this, caption, e, 20, top, 106);
        return e;
    };
    auto date = [this](const QString &caption, const char *name, const char *field, int top) {
        auto *e = new DBDateEdit(enrolments_, QString::fromLatin1(field), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(130, top, 130, 24);
        e->setButtonIcon(QIcon(EditorPicture(EditorCalendar)));
        AddCaption(this, caption, e, 20, top, 106);
        return e;
    };
    edit(QStringLiteral("Promoção:"), "dbedtPromocao", "promocao", 56, false);
    date(QStringLiteral("Data Adesão:"), "dbdtAdesao", "data_adesao", 88);
    date(QStringLiteral("Data Saída:"), "dbdtSaida", "data_saida", 120);
    edit(QStringLiteral("Total Dívida:"), "dbedtDivida", "divida", 160, true);
    edit(QStringLiteral("Total Pago:"), "dbedtTotalPago", "total_pago", 192, true);

    AddButtonBand(this,
                  {{"btnSave", "Guardar", [this]() { save(); }}, {"btnCancel", "Cancelar", [this]() { reject(); }}});
    // On a small screen the window scrolls.
    FitFixedWindow(*this);
}

// Covers a window destroyed without passing through reject, so a pending edit of the shared data
// set is still dropped.
TfmFichaInscriModalidade::~TfmFichaInscriModalidade()
{
    if (enrolments_->isEditing())
        enrolments_->cancel();
}

void TfmFichaInscriModalidade::reject()
{
    // Closed any way but "Guardar": the enrolment is left as it was.
    if (enrolments_->isEditing())
        enrolments_->cancel();
    QDialog::reject();
}

void TfmFichaInscriModalidade::save()
{
    if (enrolments_->isEditing()) {
        // The enrolment rule drops a row without an activity; say so rather
        // than lose what was typed without a word.
        if (enrolments_->isBlank(QStringLiteral("id_modalidade"))) {
            WarnFieldEmpty(QStringLiteral("Modalidade"));
            dblcbModalidade_->setFocus();
            return;
        }
        enrolments_->post();
    }
    // Debts are recalculated even when nothing was being edited, so leaving with Guardar always
    // brings the totals up to date.
    DM()->RecalculateAllDebts();
    accept();
}
