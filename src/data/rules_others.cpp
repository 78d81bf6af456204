// Users, mail accounts and the association record.
#include "data/data_module.h"
#include "data/rules.h"
#include "domain/password_hash.h"

using ds::DataSet;

void InstallOtherRules(TDMDB &dm)
{
    // The access level grants nothing; every user has level 1.
    // A password is stored only as its hash: one typed in (the user window
    // writes it as typed) is replaced by its hash, and the user no longer
    // has to choose a new one.
    dm.ztUtilizadores->beforePost = [](DataSet &t) {
        t.setValue(QStringLiteral("nivel_acesso"), 1);
        const QString password = t.value(QStringLiteral("password")).toString();
        if (!password.isEmpty() && !IsPasswordHash(password)) {
            t.setValue(QStringLiteral("password"), HashPassword(password));
            if (t.hasField(QStringLiteral("mudar_password")))
                t.setValue(QStringLiteral("mudar_password"), 0);
        }
    };
    dm.ztGmailAccount->beforePost = [](DataSet &t) { t.setValue(QStringLiteral("enabled"), 0); };
    dm.ztAssociacao->afterPost = [](DataSet &t) {
        if (t.cachedUpdates()) {
            t.applyUpdates();
            t.commitUpdates();
        }
    };
}
