/*
 * Reads mandates together with their member's number and name for a list, joining sepa_mandato to
 * socio in one query. Each row's mandate columns are read through MandateSelectList and
 * MandateFromRow, and those twelve columns come first in the row. The member's number falls back
 * to its id when the internal code is blank.
 */
#include "data/sepa_mandate_list.h"

#include "data/data_module.h"

#include <QSqlQuery>

namespace {

// The text matched literally anywhere in a LIKE ... ESCAPE '\' pattern.
QString containsPattern(const QString &text)
{
    // Backslash, '%' and '_' each get a backslash before them so they match themselves; for
    // example "a_b" becomes "%a\_b%".
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString memberNumber(const QVariant &code, const QVariant &id)
{
    const QString number = code.toString().trimmed();
    return number.isEmpty() ? id.toString() : number;
}

} // namespace

QList<ListedMandate> ListMandates(TDMDB &dm, qint64 member, const QString &search)
{
    QString sql = QStringLiteral("SELECT ") + MandateSelectList(QStringLiteral("m")) +
                  QStringLiteral(", s.codigo_interno, s.nome FROM sepa_mandato m JOIN socio s ON s.id = m.id_socio");
    QVariantList binds;
    const QString wanted = search.trimmed();
    // A member id above 0 wins, and the search text is then ignored; with neither, no WHERE is
    // added and every mandate is listed.
    if (member > 0) {
        sql += QStringLiteral(" WHERE m.id_socio = ?");
        binds << member;
    } else if (!wanted.isEmpty()) {
        // The id is compared as text for equality, so "12" finds member 12 but not member 112.
        sql += QStringLiteral(" WHERE s.nome LIKE ? ESCAPE '\\\\' OR s.codigo_interno LIKE ? ESCAPE '\\\\' OR "
                              "CAST(s.id AS CHAR) = ?");
        binds << containsPattern(wanted) << containsPattern(wanted) << wanted;
    }
    sql += QStringLiteral(" ORDER BY s.nome, s.id, m.data_revogacao IS NOT NULL, m.id DESC");
    QSqlQuery q = dm._db.exec(sql, binds);
    QList<ListedMandate> out;
    while (q.next()) {
        ListedMandate l;
        l.mandate = MandateFromRow(q);
        // Indexes 12 and 13 come after the twelve columns of MandateSelectList (0 to 11); index 1
        // is the mandate's member id.
        l.memberNumber = memberNumber(q.value(12), q.value(1));
        l.memberName = q.value(13).toString().trimmed();
        out << l;
    }
    return out;
}

ListedMandate MandateMember(TDMDB &dm, qint64 member)
{
    ListedMandate l;
    // Only member, memberNumber and memberName are set, and only when the row is found; otherwise
    // the result is a default ListedMandate.
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, codigo_interno, nome FROM socio WHERE id = ?"), {member});
    if (q.next()) {
        l.mandate.member = member;
        l.memberNumber = memberNumber(q.value(1), q.value(0));
        l.memberName = q.value(2).toString().trimmed();
    }
    return l;
}
