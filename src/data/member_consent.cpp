/*
 * Reads each member's consent gaps and sorts a message's members and addresses by their consent to
 * communications, each read with one query against socio. Addresses are split on ";" and "," by
 * SplitAddresses and lowercased by LowerAddresses, so a stored e-mail field and a typed recipients
 * text are compared on the same terms. CommunicationRecipients yields the audience that
 * AddressesAllowed then uses to filter a message's addresses.
 */
#include "data/member_consent.h"

#include "data/data_module.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

// The distinct addresses of a stored or typed text, lowercased; an empty or blank text gives an
// empty set.
QSet<QString> LowerAddresses(const QString &text)
{
    QSet<QString> out;
    for (const QString &a : SplitAddresses(text))
        out.insert(a.toLower());
    return out;
}

} // namespace

// Parts are added in a fixed order, so a gap in images and communications only gives "Imagens,
// Comunicações"; a gap with no flag set gives an empty text.
QString MissingConsentText(const MemberConsentGap &gap)
{
    QStringList parts;
    if (gap.noDataConsent)
        parts << QStringLiteral("Dados");
    if (gap.imageUnanswered)
        parts << QStringLiteral("Imagens");
    if (gap.communicationsUnanswered)
        parts << QStringLiteral("Comunicações");
    return parts.join(QStringLiteral(", "));
}

QList<MemberConsentGap> MembersWithoutConsent(TDMDB &dm)
{
    // activo is computed in SQL so that ORDER BY can put active members first; enabled null counts
    // as 0. Each IS NULL column comes back as 1 or 0 and is read into its flag by position, 3 to
    // 6.
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT id, codigo_interno, nome, "
                       "(COALESCE(enabled, 0) = 0 AND (data_saida IS NULL OR data_saida > CURDATE())) AS activo, "
                       "consentimento_dados IS NULL, consentimento_imagem IS NULL, consentimento_comunicacoes IS NULL "
                       "FROM socio WHERE data_anonimizacao IS NULL AND (consentimento_dados IS NULL OR "
                       "consentimento_imagem IS NULL OR consentimento_comunicacoes IS NULL) "
                       "ORDER BY activo DESC, nome, id"));
    QList<MemberConsentGap> out;
    while (q.next()) {
        MemberConsentGap g;
        g.id = q.value(0).toLongLong();
        g.number = q.value(1).toString();
        g.name = q.value(2).toString();
        g.active = q.value(3).toInt() != 0;
        g.noDataConsent = q.value(4).toInt() != 0;
        g.imageUnanswered = q.value(5).toInt() != 0;
        g.communicationsUnanswered = q.value(6).toInt() != 0;
        out << g;
    }
    return out;
}

CommunicationAudience CommunicationRecipients(TDMDB &dm, const QList<qint64> &members)
{
    CommunicationAudience audience;
    // No ids: no query is run, both lists stay empty, and no empty IN () is ever written.
    if (members.isEmpty())
        return audience;
    // The ids are numbers of our own: written into the statement, one read
    // for however many members.
    QStringList ids;
    for (qint64 id : members)
        ids << QString::number(id);
    // Duplicates only shorten the IN list; the query returns each matching member once either way.
    ids.removeDuplicates();
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, nome, email, COALESCE(consentimento_comunicacoes, 0) = 1 "
                                             "FROM socio WHERE data_anonimizacao IS NULL AND id IN (%1) "
                                             "ORDER BY nome, id")
                                  .arg(ids.join(QLatin1Char(','))));
    while (q.next()) {
        // The fourth column decides the list: only a stored 1 allows. A null (not answered) and a
        // 0 both go to leftOut.
        const ConsentRecipient r{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
        (q.value(3).toInt() != 0 ? audience.allowed : audience.leftOut) << r;
    }
    return audience;
}

QList<qint64> MembersWithAddresses(TDMDB &dm, const QStringList &addresses)
{
    QSet<QString> wanted;
    for (const QString &a : addresses)
        wanted.unite(LowerAddresses(a));
    QList<qint64> out;
    // No address to look for, so nothing is read.
    if (wanted.isEmpty())
        return out;
    // A record may hold several addresses: the members with any address are
    // read once and matched here.
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, email FROM socio WHERE email LIKE '%@%' "
                                             "AND data_anonimizacao IS NULL ORDER BY id"));
    // A member is kept when any of its lowercased addresses is among the wanted ones. Each member
    // is added at most once, in id order.
    while (q.next())
        if (LowerAddresses(q.value(1).toString()).intersects(wanted))
            out << q.value(0).toLongLong();
    return out;
}

QStringList SplitAddresses(const QString &recipients)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList out;
    for (const QString &part : recipients.split(separators)) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

QStringList AddressesAllowed(const QStringList &addresses, const CommunicationAudience &audience)
{
    // Lowercased sets of every address found on allowed and on left-out records.
    QSet<QString> kept, dropped;
    for (const ConsentRecipient &r : audience.allowed)
        kept.unite(LowerAddresses(r.email));
    for (const ConsentRecipient &r : audience.leftOut)
        dropped.unite(LowerAddresses(r.email));
    QStringList out;
    for (const QString &a : addresses) {
        const QString lower = a.trimmed().toLower();
        // An address is dropped only when it is on a left-out record and on no allowed one; an
        // address on no record stays. Each kept address is returned as it was given, untrimmed.
        if (!dropped.contains(lower) || kept.contains(lower))
            out << a;
    }
    return out;
}
