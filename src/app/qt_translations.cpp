#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QStringList LoadQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList installed;
    // The translator installed last is asked first: the Brazilian catalogue
    // goes in first, so European Portuguese wins wherever it has a text.
    for (const char *name : {"qtbase_pt_BR", "qtbase_pt", "qt_pt_PT", "qtbase_pt_PT"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator))
            installed << QString::fromLatin1(name);
        else
            delete translator;
    }
    return installed;
}
