#pragma once
// Qt's own texts (file dialogs, the print preview, standard buttons) in
// Portuguese.
#include <QStringList>

// Installs Qt's Portuguese catalogues from Qt's translations folder, the
// European one asked first and the Brazilian one for what it lacks.
// Returns the catalogues installed (none where the translations package is
// missing: Qt then speaks English).
QStringList LoadQtTranslations();
