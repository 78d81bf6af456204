#pragma once
// Runs the built program's command line as a user's script would: no
// display (DISPLAY and QT_QPA_PLATFORM removed), the program folder given by
// TESSELMAR_HOME, stdin closed.
#include <QString>
#include <QStringList>

struct CommandResult {
    int status = -1; // the exit status; -1 when it did not end normally in time
    QString out;
    QString err;
};

CommandResult RunTesselmar(const QStringList &args, const QString &home, int timeoutMs = 180000,
                           const QString &program = QString());

// The text of a PDF file as pdftotext reads it (layout kept).
QString PdfText(const QString &pdf);
// Its number of pages as pdfinfo tells it; -1 when it cannot be read.
int PdfPages(const QString &pdf);
