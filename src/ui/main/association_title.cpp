/*
 * Builds the main window's title from the association's name and keeps it, and the global
 * AssociationName, in step through four of the table object's signals.
 */
#include "ui/main/association_title.h"

#include "platform/dataset/dataset.h"
#include "platform/globals.h"

#include <QWidget>

QString AssociationTitle(const QString &name) { return QStringLiteral("Tesselmar - ") + name; }

void FollowAssociationName(QWidget &window, ds::DataSet &association)
{
    const auto show = [&window, &association] {
        // A name being typed is not the association's name yet.
        if (association.isEditing())
            return;
        // Only the first 80 characters are kept. A closed or empty table gives an empty name, so
        // the title is the bare "Tesselmar - ".
        AssociationName = association.isActive() && !association.isEmpty()
                              ? association.value(QStringLiteral("nome")).toString().left(80)
                              : QString();
        window.setWindowTitle(AssociationTitle(AssociationName));
    };
    // Runs once now, before any signal. The connections use `window` as their context, so they end
    // when it is destroyed.
    show();
    QObject::connect(&association, &ds::DataSet::stateChanged, &window, show);
    QObject::connect(&association, &ds::DataSet::rowsReset, &window, show);
    QObject::connect(&association, &ds::DataSet::rowChanged, &window, show);
    QObject::connect(&association, &ds::DataSet::currentChanged, &window, show);
}
