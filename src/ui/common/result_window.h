#pragma once
// What a long piece of work did, in words the user can read, select and
// copy, with "Abrir" for the file it left (the letters to print, a folder),
// and "Fechar". The reminders' run and the direct debits show their
// outcome in it.
#include <QDialog>

class ResultWindow : public QDialog {
public:
    // `name` is the object name (the help section follows it); `openFile`
    // empty leaves "Abrir" disabled.
    ResultWindow(const QString &name, const QString &title, const QString &text, const QString &openFile,
                 QWidget *parent,
                 const QString &openHint = QStringLiteral("Abrir o ficheiro das cartas para imprimir"));
};
