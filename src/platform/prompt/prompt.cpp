/*
 * Routes each message box, modal dialog and file choice to a test function when one is installed,
 * and otherwise to the real widget. The four functions are file-wide and are replaced or cleared
 * by the Set calls. Script installs a message handler for its own lifetime that records every
 * message and answers from its queue.
 */
#include "platform/prompt/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace {
prompt::MessageHandler messageHandler;
prompt::DialogRunner dialogRunner;
prompt::FileChooser fileChooser;
prompt::FileChooser saveFileChooser;

// "Description (*.a;*.b)|*.a;*.b" → "Description (*.a *.b)".
QStringList DialogFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        const qsizetype open = description.indexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}
} // namespace

MsgButton ShowMessageDialog(const QString &text, MsgKind kind, MsgButtons buttons, MsgButton defaultButton)
{
    const ShownMessage message{kind, text, buttons, defaultButton};
    if (messageHandler)
        return messageHandler(message);
    return prompt::ShowMessageBox(message);
}

int RunModal(QDialog &dialog)
{
    if (dialogRunner)
        return dialogRunner(dialog);
    return dialog.exec();
}

namespace {

// The file dialog for a choice: open (the file must exist) or save.
QString runFileDialog(const FileChoice &choice, QFileDialog::AcceptMode mode)
{
    const QStringList filters = DialogFilters(choice.filter);
    QFileDialog dialog(QApplication::activeWindow(), choice.title, choice.folder, filters.join(QStringLiteral(";;")));
    // Index 0 is already the dialog's first filter; an index outside the list is ignored.
    if (choice.selectedFilter > 0 && choice.selectedFilter < filters.size())
        dialog.selectNameFilter(filters.at(choice.selectedFilter));
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix(choice.defaultSuffix);
    // Cancelling and an empty selection both give the empty text that callers take as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString ChooseFileToOpen(const FileChoice &choice)
{
    return fileChooser ? fileChooser(choice) : runFileDialog(choice, QFileDialog::AcceptOpen);
}

QString ChooseFileToSave(const FileChoice &choice)
{
    return saveFileChooser ? saveFileChooser(choice) : runFileDialog(choice, QFileDialog::AcceptSave);
}

namespace prompt {

void SetSaveFileChooser(FileChooser chooser) { saveFileChooser = std::move(chooser); }
void SetFileChooser(FileChooser chooser) { fileChooser = std::move(chooser); }

void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }
void SetDialogRunner(DialogRunner runner) { dialogRunner = std::move(runner); }

Script::Script()
{
    SetMessageHandler([this](const ShownMessage &m) {
        shown_ << m;
        if (!answers_.isEmpty())
            return answers_.takeFirst();
        // With an empty queue, OK wins when it is offered; otherwise the lowest flag present wins,
        // so Yes comes before No, and defaultButton is not looked at.
        if (m.buttons & mbOK)
            return mbOK;
        for (unsigned b = 1; b <= mbHelp; b <<= 1)
            if (m.buttons & b)
                return MsgButton(b);
        // Only a box with no buttons gets Cancel.
        return mbCancel;
    });
}

// Clearing the handler lets later messages reach the real box again.
Script::~Script() { SetMessageHandler({}); }

QStringList Script::texts() const
{
    QStringList out;
    for (const ShownMessage &m : shown_)
        out << m.text;
    return out;
}

} // namespace prompt
