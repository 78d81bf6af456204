#pragma once
// The mandates as the window "Autorizações de Débito" lists them: each with
// its member's number and name, for one member or for every member found
// by a part of the name or number.
#include "data/sepa_mandates.h"

#include <QList>
#include <QString>

class TDMDB;

struct ListedMandate {
    Mandate mandate;
    QString memberNumber; // codigo_interno, or the id when it has none
    QString memberName;
};

// The mandates of `member` (above 0), or of every member whose name or
// number contains `search` (every member when it is blank); by member name,
// each member's active mandate first, then the newest. Read in one query.
QList<ListedMandate> ListMandates(TDMDB &dm, qint64 member, const QString &search = QString());

// The member's number and name as the list shows them; empty texts when
// there is no such member.
ListedMandate MandateMember(TDMDB &dm, qint64 member);
