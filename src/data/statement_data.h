#pragma once
// What a member's statement of owed dues and a reminder letter print besides
// the dues themselves: who it is for, with the postal address, and who it
// is from, with the account members pay into.
#include <QString>

#include <optional>

class TDMDB;

// A member as the statement and the letter address them.
struct StatementMember {
    qint64 id = 0;
    QString code; // codigo_interno
    QString name;
    QString address; // morada, possibly several lines
    QString postalCode;
    QString town;
};
// The member, or nothing when there is none with that id.
std::optional<StatementMember> FindStatementMember(TDMDB &dm, qint64 member);

// The association being kept, as the sender of letters and the payee.
struct StatementSender {
    QString name;
    QString address;
    QString postalCode;
    QString town;
    QString iban; // as typed; empty when not given
    QString creditorId; // the SEPA creditor identifier, as typed; empty when not given
};
StatementSender FindStatementSender(TDMDB &dm);
