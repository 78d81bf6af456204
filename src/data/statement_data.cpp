/*
 * Reads, for a member's statement or reminder letter, the member's name and postal address from
 * socio and the association's name, address, account and creditor identifier from associacao,
 * trimming every text so stray blanks typed around a value do not reach the printed page. Each
 * lookup is one parameterised SELECT on the data module's connection, by id.
 */
#include "data/statement_data.h"

#include "data/data_module.h"

#include <QSqlQuery>

std::optional<StatementMember> FindStatementMember(TDMDB &dm, qint64 member)
{
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, codigo_interno, nome, morada, codigo_postal, localidade "
                                             "FROM socio WHERE id = ?"),
                              {member});
    // No row for that id gives nothing rather than an empty member, so a caller can tell a missing
    // member from one with blank fields.
    if (!q.next())
        return std::nullopt;
    StatementMember m;
    m.id = q.value(0).toLongLong();
    m.code = q.value(1).toString().trimmed();
    m.name = q.value(2).toString().trimmed();
    m.address = q.value(3).toString().trimmed();
    m.postalCode = q.value(4).toString().trimmed();
    m.town = q.value(5).toString().trimmed();
    return m;
}

StatementSender FindStatementSender(TDMDB &dm)
{
    StatementSender s;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT nome, morada, codigo_postal, localidade, iban, sepa_id_credor FROM associacao "
                       "WHERE id = ?"),
        {dm.CurrentAssociationId()});
    // When the current association has no row, every field stays empty rather than failing.
    if (q.next()) {
        s.name = q.value(0).toString().trimmed();
        s.address = q.value(1).toString().trimmed();
        s.postalCode = q.value(2).toString().trimmed();
        s.town = q.value(3).toString().trimmed();
        s.iban = q.value(4).toString().trimmed();
        s.creditorId = q.value(5).toString().trimmed();
    }
    return s;
}
