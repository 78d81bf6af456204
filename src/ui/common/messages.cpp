/*
 * Three stock dialogs built on ShowMessageDialog, each returning the button pressed: a warning
 * naming an empty field, and a Yes/Cancel delete confirmation that also passes Cancel as its
 * default. The third is a notice that the record was saved.
 */
#include "ui/common/messages.h"

MsgButton WarnFieldEmpty(const QString &caption)
{
    return ShowMessageDialog(QStringLiteral("Impossível guardar!\r\nO campo: \"") + caption +
                                 QStringLiteral("\" encontra-se vazio!"),
                             MsgKind::Warning, mbOK);
}

MsgButton ConfirmDeleteRecord(const QString &text)
{
    return ShowMessageDialog(QStringLiteral("Deseja realmente Apagar o Registo \"") + text +
                                 QStringLiteral("\" da Base de Dados?"),
                             MsgKind::Confirmation, mbYes | mbCancel, mbCancel);
}

MsgButton NotifyRecordSaved()
{
    return ShowMessageDialog(QStringLiteral("Registo Guardado com sucesso!"), MsgKind::Information, mbOK);
}
