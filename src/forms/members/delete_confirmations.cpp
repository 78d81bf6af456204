/*
 * Each delete question is built from fields of the data set's current row, and the dialog's answer
 * becomes a yes or no. Only a Yes answer returns true, so closing or cancelling the dialog keeps
 * the row. The activity check refuses the general activity outright, comparing names, before any
 * question is asked.
 */
#include "forms/members/delete_confirmations.h"

#include "data/data_module.h"
#include "ui/common/messages.h"

namespace {

// Reads a field of the current row as text; the name is taken as a Latin-1 literal so callers can
// pass plain C strings.
QString text(ds::DataSet &t, const char *field) { return t.value(QString::fromLatin1(field)).toString(); }

} // namespace

bool ConfirmDeleteByName(ds::DataSet &t) { return ConfirmDeleteRecord(text(t, "nome")) == mbYes; }

bool ConfirmDeletePaymentEntry(ds::DataSet &t)
{
    return ShowMessageDialog(QStringLiteral("Deseja realmente Apagar o Registo \"") + text(t, "nome") +
                                 QStringLiteral("\" da Base de Dados?\r\nDepois de removido, campos que usem este "
                                                "Registo, aparecerão vazios."),
                             MsgKind::Confirmation, mbYes | mbCancel, mbCancel) == mbYes;
}

bool ConfirmDeleteMailAccount(ds::DataSet &t)
{
    return ShowMessageDialog(QStringLiteral("Deseja realmente Apagar o Registo \"") + text(t, "gmail") +
                                 QStringLiteral("\" da Base de Dados?"),
                             MsgKind::Confirmation, mbYes | mbCancel, mbCancel) == mbYes;
}

bool ConfirmDeleteDocument(ds::DataSet &t)
{
    return ConfirmDeleteRecord(QStringLiteral("Documento Nº: ") + text(t, "numero_documento")) == mbYes;
}

bool ConfirmDeleteRevenue(ds::DataSet &t)
{
    // The date comes from the data set's display text, so it appears formatted as shown on screen
    // rather than as the stored value.
    return ConfirmDeleteRecord(QStringLiteral("Tipo Receita: ") + text(t, "nome_tipo_receita") +
                               QStringLiteral(" de ") + t.displayText(QStringLiteral("data"))) == mbYes;
}

bool ConfirmDeleteActivity(ds::DataSet &t)
{
    // The match is on the name alone, so any activity stored under the general activity's name is
    // protected too.
    if (text(t, "nome") == QLatin1String(TDMDB::GeneralActivity)) {
        ShowMessageDialog(QStringLiteral("Não é possível Apagar esta Modalidade!\r\nEsta Modalidade encontra-se "
                                         "protegida pelo programa."),
                          MsgKind::Information, mbOK);
        return false;
    }
    return ConfirmDeleteByName(t);
}
