/*
 * Plans, creates and follows SEPA direct-debit collections of members' dues. PlanCollection turns
 * mandates and owed dues into planned debits. CreateCollection stores them as a collection, its
 * lines and the dues each line pays, and writes the Pain008Xml file. ConfirmCollection pays the
 * dues of lines not returned, marks mandates used, recomputes debts and may issue receipts.
 * ReturnDebit and ApplyBankAnswer mark lines returned and, once confirmed, undo their payment.
 * CancelCollection drops a collection the bank has not answered. Every action runs in a WriteScope
 * and first locks the association row, so desks act one after another. A collection goes from sent
 * to confirmed or cancelled; a line goes from pending to collected or returned.
 */
#include "data/sepa_collections.h"

#include "data/data_module.h"
#include "data/debt_sums.h"
#include "data/receipt_store.h"
#include "data/receipt_text.h"
#include "data/sepa_mandates.h"
#include "data/write_scope.h"
#include "domain/identity.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The means of payment of collected dues; one of UsualPaymentMeans().
const QString DirectDebitMeans = QStringLiteral("Débito Directo");
// Lines per INSERT: statements of a few hundred bound values run faster
// than fewer of thousands.
constexpr int LinesPerStatement = 100;
// The rows for sepa_cobranca_quota are written into the statement as literal numbers rather than
// bound values, so one statement can carry many more of them.
constexpr int DuesPerStatement = 5000;

QString num(qint64 v) { return QString::number(v); }

// Joins ids for an SQL IN list: {3, 8} gives "3,8".
QString idList(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << num(id);
    return out.join(QLatin1Char(','));
}

QString dateText(const QDate &d) { return DateText(d); }

// Takes integer cents, as every amount in this file is kept, and formats them as euros.
QString euros(qint64 cents) { return EuroText(FromCents(cents)); }

// Serialises the actions on collections (two desks collecting, or one
// confirming while another collects): the association's row is locked
// for the transaction. It is the transaction's first read, so everything
// read after it sees what the other desk committed.
void lockCollections(TDMDB &dm) { dm._db.exec(QStringLiteral("SELECT id FROM associacao FOR UPDATE")); }

// The debt rule's fallen-due condition (FallenDueCondition) at the end of
// another month: every due of an earlier year and the year's up to it.
QString fallenDueBy(int year, int month)
{
    // Example with year Y and month 3: a due of Y month 2 passes the first test (2<=3, Y<=Y); a
    // due of Y-1 month 11 passes the second (11>=3, Y-1<Y); a due of Y+1 month 1 fails both. So
    // every due of an earlier year counts, and the chosen year's only up to the month. A NULL
    // mes_num makes both tests NULL, and the due is left out.
    return QStringLiteral("((q.mes_num<=%1 AND q.ano<=%2) OR (q.mes_num>=%1 AND q.ano<%2))").arg(month).arg(year);
}

// The dues in a debit still waiting for the bank (a line not returned of a
// collection not answered), as a derived table `pend` joined to the dues
// `q`: read once, where a test per due would read the debits for each.
QString pendingDuesJoin()
{
    // DISTINCT keeps a due listed in several pending debits from multiplying the dues' rows. A due
    // with `pend.id_quota IS NULL` waits in no debit.
    return QStringLiteral("LEFT JOIN (SELECT DISTINCT cq.id_quota FROM sepa_cobranca_quota cq JOIN "
                          "sepa_cobranca_linha l ON l.id = cq.id_linha AND l.estado = '%1' JOIN sepa_cobranca c ON "
                          "c.id = l.id_cobranca AND c.estado = '%2') pend ON pend.id_quota = q.id ")
        .arg(QLatin1String(DebitPending), QLatin1String(CollectionSent));
}

// The same for a mandate `m`: it has served a debit the bank has not answered.
QString pendingMandate()
{
    // Only a line that is still pending, in a collection still in the sent state, counts; lines of
    // a cancelled or confirmed collection do not.
    return QStringLiteral("EXISTS (SELECT 1 FROM sepa_cobranca_linha l JOIN sepa_cobranca c ON c.id = "
                          "l.id_cobranca AND c.estado = '%2' WHERE l.id_mandato = m.id AND l.estado = '%1')")
        .arg(QLatin1String(DebitPending), QLatin1String(CollectionSent));
}

// The dues the choice reaches that still owe something (`q`, of the
// enrolment `ms`): fallen due by the end of the month, of enrolments of the
// association, of the activity when one is chosen. The join, and the
// condition.
QString enrolmentOf(qint64 association)
{
    // The association filter is on the enrolment, so dues of enrolments of another association are
    // not reached.
    return QStringLiteral("JOIN modalidade_socio ms ON ms.id_socio = q.id_socio AND ms.id_modalidade = "
                          "q.id_modalidade AND ms.id_assoc = %1")
        .arg(association);
}

QString owedDue(const CollectionChoice &choice)
{
    // Rounding to cents leaves out a due whose debt is below half a cent: 0.004 rounds to 0. The
    // activity condition is added only when an activity above 0 is chosen.
    return QStringLiteral("%1 AND ROUND(q.total_divida * 100) > 0%2")
        .arg(fallenDueBy(choice.untilYear, choice.untilMonth),
             choice.activity > 0 ? QStringLiteral(" AND q.id_modalidade = %1").arg(choice.activity) : QString());
}

struct Creditor {
    QString name, iban, bic, id;
};

// With no row for the association, every field stays empty, and creditorProblems then reports each
// one.
Creditor creditorOf(TDMDB &dm, qint64 association)
{
    Creditor c;
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome, iban, bic, sepa_id_credor FROM associacao WHERE id = ?"),
                              {association});
    if (q.next()) {
        c.name = q.value(0).toString().trimmed();
        c.iban = IBANCompact(q.value(1).toString());
        c.bic = q.value(2).toString().trimmed().toUpper();
        c.id = CreditorIdCompact(q.value(3).toString());
    }
    return c;
}

// The BIC is passed to BICProblem even when empty, so whether a missing BIC is a problem is left
// to that function. The IBAN and creditor id are checked for form only when present.
QStringList creditorProblems(const Creditor &c)
{
    QStringList out;
    if (c.name.isEmpty())
        out << QStringLiteral("Falta o nome da associação.");
    if (c.iban.isEmpty())
        out << QStringLiteral("Falta o IBAN da associação, a conta onde as cobranças são creditadas.");
    else if (const QString p = IBANProblem(c.iban); !p.isEmpty())
        out << QStringLiteral("IBAN da associação: ") + p;
    if (const QString p = BICProblem(c.bic); !p.isEmpty())
        out << QStringLiteral("BIC da associação: ") + p;
    if (c.id.isEmpty())
        out << QStringLiteral("Falta o identificador de credor SEPA da associação.");
    else if (const QString p = CreditorIdProblem(c.id); !p.isEmpty())
        out << QStringLiteral("Identificador de credor SEPA: ") + p;
    return out;
}

// Only the header of the file; the caller appends the debits.
SepaCollectionFile fileOf(const Creditor &c, const QDate &collectionDate, const QString &messageId,
                          const QDateTime &created)
{
    SepaCollectionFile f;
    f.messageId = messageId;
    f.created = created;
    f.collectionDate = collectionDate;
    f.creditorName = c.name;
    f.creditorIban = c.iban;
    f.creditorBic = c.bic;
    f.creditorId = c.id;
    return f;
}

// "TSM", the creation time to the second as 14 digits, a hyphen and the collection number.
// PlanCollection passes 0 because no number exists yet.
QString messageIdOf(const QDateTime &created, qint64 collection)
{
    return QStringLiteral("TSM") + created.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('-') +
           num(collection);
}

// A debit's EndToEndId: unique, as a collection debits a member once.
QString endToEndOf(qint64 collection, qint64 member)
{
    // Collection 12 and member 345 give "TSM-12-345". ApplyBankAnswer finds lines by this text.
    return QStringLiteral("TSM-") + num(collection) + QLatin1Char('-') + num(member);
}

// One mandate as read for planning; the collected IBAN and BIC are those of its last confirmed
// debit, which setSequence compares with the current ones.
struct MandateRow {
    qint64 id = 0;
    QString debtor, iban, bic, reference, type, collectedIban, collectedBic;
    QDate signedOn, revokedOn;
    bool used = false;
    bool pending = false; // in a debit the bank has not answered
};

// Every mandate, by member: the active one first, then the newest.
QHash<qint64, QList<MandateRow>> mandatesByMember(TDMDB &dm)
{
    // `data_revogacao IS NULL DESC` puts unrevoked mandates first and `m.id DESC` the newest first
    // among them, so each member's list starts with the mandate to use. The pending flag comes
    // from the EXISTS test of pendingMandate.
    QHash<qint64, QList<MandateRow>> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT m.id, m.id_socio, m.nome_devedor, m.iban, m.bic, m.referencia, m.data_assinatura, "
                       "m.tipo, m.data_revogacao, m.usado, m.iban_cobrado, m.bic_cobrado, ") +
        pendingMandate() +
        QStringLiteral(" FROM sepa_mandato m ORDER BY m.id_socio, m.data_revogacao IS NULL DESC, m.id DESC"));
    while (q.next()) {
        MandateRow m;
        m.id = q.value(0).toLongLong();
        m.debtor = q.value(2).toString().trimmed();
        m.iban = IBANCompact(q.value(3).toString());
        m.bic = q.value(4).toString().trimmed().toUpper();
        m.reference = q.value(5).toString().trimmed();
        m.signedOn = q.value(6).toDate();
        m.type = q.value(7).toString().trimmed().toUpper();
        m.revokedOn = q.value(8).toDate();
        m.used = q.value(9).toInt() != 0;
        m.collectedIban = IBANCompact(q.value(10).toString());
        m.collectedBic = q.value(11).toString().trimmed().toUpper();
        m.pending = q.value(12).toBool();
        out[q.value(1).toLongLong()] << m;
    }
    return out;
}

// Why the mandate cannot serve this collection; empty when it can.
QString unusableBecause(const QList<MandateRow> &mandates)
{
    // Looks only at the first mandate and expects a non-empty list. As unrevoked mandates sort
    // first, a revoked first entry means none is active. An empty IBAN, which IBANProblem may
    // pass, is reported as "vazio". A one-off mandate that has served once, or waits for an
    // answer, cannot serve again.
    const MandateRow &m = mandates.first();
    if (!m.revokedOn.isNull())
        return QStringLiteral("Autorização de débito revogada em %1 (nenhuma activa).").arg(dateText(m.revokedOn));
    if (const QString p = IBANProblem(m.iban); !p.isEmpty() || m.iban.isEmpty())
        return QStringLiteral("IBAN inválido (%1): %2").arg(m.iban, p.isEmpty() ? QStringLiteral("vazio") : p);
    if (m.signedOn.isNull())
        return QStringLiteral("Autorização %1 sem data de assinatura.").arg(m.reference);
    if (m.type == QLatin1String(MandateOneOff) && (m.used || m.pending))
        return QStringLiteral("A autorização de débito único %1 já foi utilizada.").arg(m.reference);
    return QString();
}

// The debit's sequence and amendment: OOFF for a one-off mandate; FRST for
// a mandate's first debit, RCUR once one was confirmed or is waiting for the
// bank; a used mandate whose account changed since its last confirmed
// debit carries the original one (unless a debit from the new one already
// went and waits for the answer), and goes again as first when the bank
// changed too.
void setSequence(SepaDebit &d, const MandateRow &m)
{
    // Examples for a recurrent mandate: never used and nothing pending gives FRST; used and
    // collected from the same IBAN gives RCUR. Used with collected IBAN X and current IBAN Y at
    // the same bank gives RCUR, amended, with original X. At another bank it also becomes FRST
    // with bankChanged. While a debit is pending, no amendment is made.
    if (m.type == QLatin1String(MandateOneOff)) {
        d.sequence = QStringLiteral("OOFF");
        return;
    }
    d.sequence = m.used || m.pending ? QStringLiteral("RCUR") : QStringLiteral("FRST");
    if (m.used && !m.pending && !m.collectedIban.isEmpty() && m.collectedIban != m.iban) {
        d.amended = true;
        d.originalIban = m.collectedIban;
        if (!SameBank(m.iban, m.bic, m.collectedIban, m.collectedBic)) {
            d.bankChanged = true;
            d.sequence = QStringLiteral("FRST");
        }
    }
}

// The debts of the members `members` (a SELECT of their ids) and of their
// enrolments, after their dues changed: the debt rule's SQL (debt_sums),
// written only where it differs.
void recomputeDebts(TDMDB &dm, const QString &members)
{
    using namespace debt_sums;
    // `members` is the text of a subquery and is inlined several times. Both tables keep only rows
    // whose stored debt or paid total differs from the rule's value (compared with the null-safe
    // `<=>`), so unchanged rows are not written. Enrolments are written before members, whose debt
    // the rule sums from modalidade_socio.
    const qint64 association = dm.CurrentAssociationId();
    // Drops leftovers of an earlier failed action in this session, which would otherwise make the
    // CREATE fail.
    dm._db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS sepa_enrolments, sepa_members"));
    dm._db.exec(QStringLiteral("CREATE TEMPORARY TABLE sepa_enrolments (PRIMARY KEY (id)) ENGINE=MEMORY AS "
                               "SELECT ms.id, ") +
                EnrolmentDebt() + QStringLiteral(" AS divida, ") + EnrolmentPaid() +
                QStringLiteral(" AS total_pago FROM ") + EnrolmentDuesFrom() +
                QStringLiteral(" WHERE ms.id_socio IN (") + members + QStringLiteral(") AND (NOT (ms.divida <=> ") +
                EnrolmentDebt() + QStringLiteral(") OR NOT (ms.total_pago <=> ") + EnrolmentPaid() +
                QStringLiteral("))"));
    dm._db.exec(QStringLiteral("UPDATE modalidade_socio ms JOIN sepa_enrolments r ON r.id = ms.id "
                               "SET ms.divida = r.divida, ms.total_pago = r.total_pago"));
    dm._db.exec(
        QStringLiteral("CREATE TEMPORARY TABLE sepa_members (PRIMARY KEY (id)) ENGINE=MEMORY AS SELECT s.id, ") +
        MemberDebt() + QStringLiteral(" AS divida FROM ") +
        MemberDebtsFrom(association, QStringLiteral("modalidade_socio"),
                        QStringLiteral(" AND id_socio IN (") + members + QLatin1Char(')')) +
        QStringLiteral(" WHERE s.id IN (") + members + QStringLiteral(") AND NOT (s.divida <=> ") + MemberDebt() +
        QLatin1Char(')'));
    dm._db.exec(QStringLiteral("UPDATE socio s JOIN sepa_members r ON r.id = s.id SET s.divida = r.divida"));
    dm._db.exec(QStringLiteral("DROP TEMPORARY TABLE sepa_enrolments, sepa_members"));
}

// Used on failure paths: an error while dropping is swallowed so that it does not replace the
// error being reported.
void dropTemporary(TDMDB &dm, const QString &tables)
{
    try {
        dm._db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + tables);
    } catch (const std::exception &) {
    }
}

// The shared table objects that show dues, debts, receipts and means of
// payment, read again after an action on collections changed them.
void rereadAfterPayment(TDMDB &dm)
{
    // Null, inactive and editing table objects are skipped, so a user's edit in progress is not
    // refreshed away. The bookmark puts the cursor back on the row it was on when that row can
    // still be found.
    for (ds::DataSet *t : {dm.ztQuotasSocios, dm.ztModalidade_Socio, dm.ztSocio_Mod, dm.ztSocio, dm.zQuerySocios,
                           dm.ztRecibo, dm.ztPagTipo, dm.ztSocio_Familiares, dm.ztSocio_Fam}) {
        if (!t || !t->isActive() || t->isEditing())
            continue;
        try {
            const QVariant at = t->bookmark();
            t->refresh();
            if (at.isValid() && !t->isEmpty())
                t->gotoBookmark(at);
        } catch (const std::exception &) {
            // What is stored is right; a table object that could not be read
            // again is read at its next use.
        }
    }
}

qint64 directDebitMeans(TDMDB &dm)
{
    // MIN(id) picks one row when the name is repeated. When the means is missing, it is inserted
    // inside the caller's transaction and goes away with it on failure.
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT MIN(id) FROM pagamento_tipo WHERE nome = ?"), {DirectDebitMeans});
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toLongLong();
    QSqlQuery added = dm._db.exec(QStringLiteral("INSERT INTO pagamento_tipo (nome) VALUES (?)"), {DirectDebitMeans});
    return added.lastInsertId().toLongLong();
}

// A line to mark returned, with the bank's reason code, which may be empty.
struct LineToReturn {
    qint64 line = 0;
    QString reason;
};

// Marks the lines returned and, when the collection was confirmed, undoes
// their payment: what each due was paid by the debit comes off its paid
// total, its receipt is cancelled, the debts recomputed. Inside the
// action's scope.
void returnLines(TDMDB &dm, bool confirmed, const QList<LineToReturn> &lines, const QDate &on)
{
    // Lines are grouped by reason so that each reason takes one UPDATE and one receipt
    // cancellation carrying its own text.
    if (lines.isEmpty())
        return;
    QList<qint64> ids;
    QHash<QString, QList<qint64>> byReason;
    for (const LineToReturn &l : lines) {
        ids << l.line;
        byReason[l.reason] << l.line;
    }
    const QString idText = idList(ids);
    if (confirmed) {
        dropTemporary(dm, QStringLiteral("sepa_back"));
        // Must be built before the lines change state, because it selects only lines still in the
        // collected state. It takes from each due what the debit paid, floored at zero: a due of
        // 20.00 paid in full, 15.00 of it by the debit, keeps 5.00 paid and 15.00 owed.
        dm._db.exec(QStringLiteral("CREATE TEMPORARY TABLE sepa_back (PRIMARY KEY (id_quota)) ENGINE=MEMORY AS "
                                   "SELECT cq.id_quota, ROUND(COALESCE(q.total_total, 0) * 100) AS total_c, "
                                   "GREATEST(ROUND(COALESCE(q.total_pago, 0) * 100) - cq.montante_centimos, 0) AS "
                                   "new_paid FROM sepa_cobranca_quota cq JOIN sepa_cobranca_linha l ON l.id = "
                                   "cq.id_linha JOIN quotas_socios q ON q.id = cq.id_quota WHERE l.estado = '") +
                    QLatin1String(DebitCollected) + QStringLiteral("' AND l.id IN (") + idText + QLatin1Char(')'));
        // A due left fully paid keeps its payment date and stays enabled; a due no longer fully
        // paid loses its payment date and is disabled.
        dm._db.exec(QStringLiteral("UPDATE quotas_socios q JOIN sepa_back x ON x.id_quota = q.id SET "
                                   "q.total_pago = x.new_paid / 100, q.total_divida = (x.total_c - x.new_paid) / 100, "
                                   "q.enabled = IF(x.new_paid = x.total_c, 1, 0), "
                                   "q.data_pagamento = IF(x.new_paid = x.total_c, q.data_pagamento, NULL)"));
        dm._db.exec(QStringLiteral("DROP TEMPORARY TABLE sepa_back"));
        for (auto it = byReason.cbegin(); it != byReason.cend(); ++it) {
            QList<qint64> receipts;
            QSqlQuery r = dm._db.exec(QStringLiteral("SELECT DISTINCT id_recibo FROM sepa_cobranca_linha WHERE "
                                                     "id_recibo IS NOT NULL AND id IN (") +
                                      idList(it.value()) + QLatin1Char(')'));
            while (r.next())
                receipts << r.value(0).toLongLong();
            // For code "AM04" the text reads " AM04 (<reason text>)"; an empty code adds nothing.
            const QString why = it.key().isEmpty() ? QString()
                                                   : QLatin1Char(' ') + it.key() + QStringLiteral(" (") +
                                                         ReturnReasonText(it.key()) + QLatin1Char(')');
            CancelStoredReceipts(dm, receipts,
                                 QStringLiteral("Débito directo devolvido pelo banco%1, registado em %2.")
                                     .arg(why, on.toString(QStringLiteral("dd/MM/yyyy"))));
        }
    }
    // Stores only the first four characters of the code, and a typed NULL when it is empty. Lines
    // of an unconfirmed collection change only here, and once returned their dues stop counting as
    // pending, so a later plan may collect them again.
    for (auto it = byReason.cbegin(); it != byReason.cend(); ++it)
        dm._db.exec(QStringLiteral("UPDATE sepa_cobranca_linha SET estado = ?, motivo = ?, data_devolucao = ? WHERE "
                                   "id IN (") +
                        idList(it.value()) + QLatin1Char(')'),
                    {QString::fromLatin1(DebitReturned),
                     it.key().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(it.key().left(4)), on});
    // Only a confirmed collection had changed the dues, so only then do debts need recomputing,
    // here for the members of the returned lines.
    if (confirmed)
        recomputeDebts(dm, QStringLiteral("SELECT id_socio FROM sepa_cobranca_linha WHERE id IN (") + idText +
                               QLatin1Char(')'));
}

// An empty state means no such collection. The date is written only when a pointer is passed.
QString collectionState(TDMDB &dm, qint64 collection, QDate *date = nullptr)
{
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT estado, data_cobranca FROM sepa_cobranca WHERE id = ?"),
                              {collection});
    if (!q.next())
        return QString();
    if (date)
        *date = q.value(1).toDate();
    return q.value(0).toString();
}

// A database error shows its own message; any other exception shows what(). Both texts tell the
// user nothing was changed, which relies on the callers calling this only before their commit.
QString dbFailure(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const ds::DbError *>(&e))
        return QStringLiteral("A base de dados recusou a operação; nada foi alterado.\n") + db->message();
    return QStringLiteral("A operação falhou; nada foi alterado.\n") + QString::fromUtf8(e.what());
}

// The text stops inside the derived table's WHERE, so each caller must append the rest of that
// subquery (at least its GROUP BY and closing join). The derived table counts and sums only
// returned lines.
const char *SummaryColumns =
    "SELECT c.id, c.data_cobranca, c.ate_ano, c.ate_mes, COALESCE(c.id_modalidade, 0), c.estado, c.data_criacao, "
    "c.id_mensagem, COALESCE(c.ficheiro, ''), c.debitos, c.total_centimos, COALESCE(r.n, 0), COALESCE(r.cents, 0) "
    "FROM sepa_cobranca c LEFT JOIN (SELECT l.id_cobranca, COUNT(*) AS n, SUM(l.montante_centimos) AS cents FROM "
    "sepa_cobranca_linha l WHERE l.estado = 'devolvida' ";

// Reads the columns in the order SummaryColumns selects them.
CollectionSummary summaryOf(const QSqlQuery &q)
{
    CollectionSummary c;
    c.id = q.value(0).toLongLong();
    c.collectionDate = q.value(1).toDate();
    c.untilYear = q.value(2).toInt();
    c.untilMonth = q.value(3).toInt();
    c.activity = q.value(4).toLongLong();
    c.state = q.value(5).toString();
    c.created = q.value(6).toDateTime();
    c.messageId = q.value(7).toString();
    c.file = q.value(8).toString();
    c.debits = q.value(9).toInt();
    c.totalCents = q.value(10).toLongLong();
    c.returned = q.value(11).toInt();
    c.returnedCents = q.value(12).toLongLong();
    return c;
}

} // namespace

// Gathers every reason that blocks the collection instead of stopping at the first, except for an
// invalid month, which returns at once with no debits. A valid date clears suggestedDate, so a
// suggestion is kept only alongside a date problem.
CollectionPlan PlanCollection(TDMDB &dm, const CollectionChoice &choice, const QDate &today)
{
    CollectionPlan plan;
    const qint64 association = dm.CurrentAssociationId();
    const Creditor creditor = creditorOf(dm, association);
    if (association == 0)
        plan.blocking << QStringLiteral("Não há associação registada.");
    else
        plan.blocking << creditorProblems(creditor);
    if (const QString p = CollectionDateProblem(choice.collectionDate, today, &plan.suggestedDate); !p.isEmpty())
        plan.blocking << p;
    else
        plan.suggestedDate = QDate();
    if (choice.untilMonth < 1 || choice.untilMonth > 12 || choice.untilYear < 1900) {
        plan.blocking << QStringLiteral("Escolha o mês até ao qual as quotas são cobradas.");
        return plan;
    }

    // Every member with a mandate that owes dues the choice reaches, with
    // what can be collected (the dues not waiting for the bank already) and
    // which dues, in one pass over the dues; and those whose owed dues all
    // wait for the bank, read from the debits waiting.
    const QHash<qint64, QList<MandateRow>> mandates = mandatesByMember(dm);
    // Members whose owed dues all wait in pending debits. They enter the main query only through
    // the final OR, with owed 0, so they are listed as left out rather than silently skipped.
    const QString pendingDues =
        QStringLiteral("SELECT q.id_socio FROM sepa_cobranca_quota cq JOIN sepa_cobranca_linha l ON l.id = "
                       "cq.id_linha AND l.estado = '%1' JOIN sepa_cobranca c ON c.id = l.id_cobranca AND c.estado = "
                       "'%2' JOIN quotas_socios q ON q.id = cq.id_quota ")
            .arg(QLatin1String(DebitPending), QLatin1String(CollectionSent)) +
        enrolmentOf(association) + QStringLiteral(" WHERE ") + owedDue(choice);
    // Per member: the cents owed, summed from the rounded debts, and the dues as
    // "id:year:month:cents" joined by '|'. The sum is taken only over dues not waiting for the
    // bank, and only for members with some mandate. Members who have no mandate still reach the
    // loop through pendingDues and are dropped there.
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT s.id, COALESCE(s.codigo_interno, ''), s.nome, COALESCE(s.email, ''), "
                       "COALESCE(o.owed, 0), o.due_list FROM socio s LEFT JOIN (SELECT q.id_socio, "
                       "SUM(ROUND(q.total_divida * 100)) AS owed, GROUP_CONCAT(CONCAT(q.id, ':', q.ano, ':', "
                       "IF(q.mes = 'Anual', 0, COALESCE(q.mes_num, 0)), ':', ROUND(q.total_divida * 100)) "
                       "SEPARATOR '|') AS due_list FROM quotas_socios q ") +
        enrolmentOf(association) + QLatin1Char(' ') + pendingDuesJoin() + QStringLiteral(" WHERE ") +
        owedDue(choice) +
        QStringLiteral(" AND q.id_socio IN (SELECT id_socio FROM sepa_mandato) AND pend.id_quota IS NULL") +
        QStringLiteral(" GROUP BY q.id_socio) o ON o.id_socio = s.id WHERE o.id_socio IS NOT NULL OR s.id IN (") +
        pendingDues + QStringLiteral(") ORDER BY s.nome, s.id"));

    const QDateTime created = QDateTime::currentDateTime();
    // A file with no debits, checked first to learn which problems belong to the creditor or date
    // rather than to any debit.
    const SepaCollectionFile empty = fileOf(creditor, choice.collectionDate, messageIdOf(created, 0), created);
    // In the order read (by name): the members left out, and the debits.
    QList<QPair<int, LeftOutMember>> leftOut;
    QList<QPair<int, PlannedDebit>> candidates;
    // `order` keeps the position read (by name), so members left out at different stages can be
    // put back in that order at the end.
    for (int order = 0; q.next(); ++order) {
        const qint64 member = q.value(0).toLongLong();
        const auto found = mandates.constFind(member);
        if (found == mandates.cend() || found->isEmpty())
            continue;
        const QString code = q.value(1).toString().trimmed();
        // The member's internal code when set, else the id as text.
        const QString number = code.isEmpty() ? num(member) : code;
        const QString name = q.value(2).toString();
        const auto leaveOut = [&](const QString &reason) {
            leftOut << qMakePair(order, LeftOutMember{member, name, number, reason});
        };

        if (const QString why = unusableBecause(*found); !why.isEmpty()) {
            leaveOut(why);
            continue;
        }
        // Only a member who came in through pendingDues has no owed amount; the COALESCE makes it
        // 0.
        const qint64 owed = q.value(4).toLongLong();
        if (owed <= 0) {
            leaveOut(QStringLiteral("Montante a cobrar nulo: as quotas em dívida já estão numa cobrança à espera "
                                    "da resposta do banco."));
            continue;
        }
        const MandateRow &m = found->first();
        PlannedDebit p;
        p.member = member;
        p.memberName = name;
        p.memberNumber = number;
        p.email = q.value(3).toString().trimmed();
        p.mandate = m.id;
        // id:year:month:cents, the month 0 for a year's due.
        for (const QString &due : q.value(5).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList part = due.split(QLatin1Char(':'));
            if (part.size() != 4)
                continue;
            p.dues << part.at(0).toLongLong();
            p.dueCents << part.at(3).toLongLong();
            p.months << DueMonth{part.at(1).toInt(), std::clamp(part.at(2).toInt(), 0, 12)};
        }
        // Sorted by year and then month, so within a year a year's due (month 0) comes before the
        // monthly ones, and the remittance text lists them in that order.
        std::sort(p.months.begin(), p.months.end(), [](const DueMonth &a, const DueMonth &b) {
            return a.year != b.year ? a.year < b.year : a.month < b.month;
        });
        SepaDebit &d = p.debit;
        d.amountCents = owed;
        d.mandateReference = m.reference;
        d.mandateSigned = m.signedOn;
        d.debtorName = m.debtor;
        d.debtorIban = m.iban;
        d.debtorBic = m.bic;
        d.remittance = RemittanceText(p.months, number);
        setSequence(d, m);

        d.endToEndId = endToEndOf(0, member); // stands in for the one given when stored
        candidates << qMakePair(order, p);
    }

    // What a bank would refuse: checked on the whole file at once, and only
    // when that finds something, debit by debit, to leave out the members
    // whose debit it is. What the file without any debit is refused for
    // (creditor, date) is not the debits' doing.
    const QStringList withoutDebits = SepaFileProblems(empty);
    const auto problemsOf = [&](const QList<QPair<int, PlannedDebit>> &debits) {
        SepaCollectionFile file = empty;
        for (const auto &c : debits)
            file.debits << c.second.debit;
        QStringList out;
        for (const QString &problem : SepaFileProblems(file))
            if (!withoutDebits.contains(problem))
                out << problem;
        return out;
    };
    // The costly per-debit check, one SepaFileProblems call for each candidate, runs only when the
    // whole file has a problem. A debit whose own file is clean is kept; otherwise the member is
    // left out with its problems joined.
    if (!candidates.isEmpty() && !problemsOf(candidates).isEmpty()) {
        QList<QPair<int, PlannedDebit>> kept;
        for (const auto &c : std::as_const(candidates)) {
            const QStringList problems = problemsOf({c});
            if (problems.isEmpty())
                kept << c;
            else
                leftOut << qMakePair(c.first, LeftOutMember{c.second.member, c.second.memberName, c.second.memberNumber,
                                                            problems.join(QLatin1Char(' '))});
        }
        candidates = kept;
        // Whatever else the file as a whole would be refused for blocks it.
        if (plan.blocking.isEmpty() && !candidates.isEmpty())
            plan.blocking << problemsOf(candidates);
    }
    for (auto &c : candidates) {
        // The plan carries no end-to-end id; CreateCollection gives each debit its own, with the
        // collection's number, when the lines are stored.
        c.second.debit.endToEndId.clear();
        plan.totalCents += c.second.debit.amountCents;
        plan.debits << c.second;
    }
    // A stable sort by read position merges the members left out in the loop with those left out
    // by the file check, in name order.
    std::stable_sort(leftOut.begin(), leftOut.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &l : std::as_const(leftOut))
        plan.leftOut << l.second;
    return plan;
}

// Plans again under the lock, inside the transaction, so the plan sees what another desk committed
// and no due can go into two collections at once. Every early return leaves without calling
// scope.commit().
CreatedCollection CreateCollection(TDMDB &dm, const CollectionChoice &choice, const QString &xmlFile,
                                   const QDate &today)
{
    CreatedCollection out;
    if (xmlFile.trimmed().isEmpty()) {
        out.error = QStringLiteral("Indique o ficheiro onde a cobrança é gravada.");
        return out;
    }
    bool fileWritten = false;
    try {
        WriteScope scope(dm);
        lockCollections(dm);
        out.plan = PlanCollection(dm, choice, today);
        if (!out.plan.blocking.isEmpty()) {
            out.error = out.plan.blocking.join(QLatin1Char('\n'));
            return out;
        }
        if (out.plan.debits.isEmpty()) {
            out.error = QStringLiteral("Não há nada a cobrar: nenhum sócio com autorização activa tem quotas em "
                                       "dívida até %1/%2 que não estejam já numa cobrança.")
                            .arg(choice.untilMonth, 2, 10, QLatin1Char('0'))
                            .arg(choice.untilYear);
            return out;
        }
        const qint64 association = dm.CurrentAssociationId();
        const Creditor creditor = creditorOf(dm, association);
        QDateTime created = QDateTime::currentDateTime();
        // Drops the milliseconds, so the stored creation time matches the seconds written in the
        // message id.
        created.setTime(QTime(created.time().hour(), created.time().minute(), created.time().second()));
        const QString path = QFileInfo(xmlFile).absoluteFilePath();

        // The collection, with a provisional message id until its number is known.
        QSqlQuery inserted = dm._db.exec(
            QStringLiteral("INSERT INTO sepa_cobranca (id_assoc, data_cobranca, ate_ano, ate_mes, id_modalidade, "
                           "estado, data_criacao, id_mensagem, ficheiro, debitos, total_centimos) VALUES (?, ?, ?, "
                           "?, ?, ?, ?, UUID_SHORT(), ?, ?, ?)"),
            {association, choice.collectionDate, choice.untilYear, choice.untilMonth,
             choice.activity > 0 ? QVariant(choice.activity) : QVariant(QMetaType(QMetaType::LongLong)),
             QString::fromLatin1(CollectionSent), created, path, int(out.plan.debits.size()), out.plan.totalCents});
        const qint64 id = inserted.lastInsertId().toLongLong();
        if (id <= 0)
            throw ds::DbError(QStringLiteral("A cobrança não recebeu número."));
        const QString messageId = messageIdOf(created, id);
        dm._db.exec(QStringLiteral("UPDATE sepa_cobranca SET id_mensagem = ? WHERE id = ?"), {messageId, id});

        // Its lines, each with its EndToEndId: the collection's and the
        // member's numbers.
        for (qsizetype start = 0; start < out.plan.debits.size(); start += LinesPerStatement) {
            const qsizetype end = std::min<qsizetype>(start + LinesPerStatement, out.plan.debits.size());
            QStringList rows;
            QVariantList binds;
            for (qsizetype i = start; i < end; ++i) {
                PlannedDebit &p = out.plan.debits[i];
                p.debit.endToEndId = endToEndOf(id, p.member);
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                binds << id << p.member << p.mandate << p.debit.sequence << p.debit.amountCents << p.debit.endToEndId
                      << p.debit.remittance << p.debit.debtorName << p.debit.debtorIban
                      << QString::fromLatin1(DebitPending);
            }
            dm._db.exec(QStringLiteral("INSERT INTO sepa_cobranca_linha (id_cobranca, id_socio, id_mandato, "
                                       "sequencia, montante_centimos, end_to_end, remessa, nome_devedor, iban, "
                                       "estado) VALUES ") +
                            rows.join(QStringLiteral(", ")),
                        binds);
        }
        // Maps each member to its line. The plan holds one debit per member, since the planning
        // query groups by member, so each member has one line in the collection.
        QHash<qint64, qint64> lineOf;
        QSqlQuery lines = dm._db.exec(
            QStringLiteral("SELECT id_socio, id FROM sepa_cobranca_linha WHERE id_cobranca = ?"), {id});
        while (lines.next())
            lineOf.insert(lines.value(0).toLongLong(), lines.value(1).toLongLong());

        // The dues each line pays, as the plan read them (numbers read from
        // the database, written into the statement).
        QStringList rows;
        const auto flush = [&]() {
            if (rows.isEmpty())
                return;
            dm._db.exec(QStringLiteral("INSERT INTO sepa_cobranca_quota (id_linha, id_quota, montante_centimos) "
                                       "VALUES ") +
                        rows.join(QLatin1Char(',')));
            rows.clear();
        };
        for (const PlannedDebit &p : std::as_const(out.plan.debits)) {
            // Values are numbers from the database, so they go into the statement as text. 12,000
            // dues are written in three statements of 5000, 5000 and 2000, the last one by the
            // final flush.
            const QString line = num(lineOf.value(p.member));
            for (qsizetype i = 0; i < p.dues.size(); ++i) {
                rows << QLatin1Char('(') + line + QLatin1Char(',') + num(p.dues.at(i)) + QLatin1Char(',') +
                            num(p.dueCents.value(i)) + QLatin1Char(')');
                if (rows.size() == DuesPerStatement)
                    flush();
            }
        }
        flush();

        SepaCollectionFile file = fileOf(creditor, choice.collectionDate, messageId, created);
        for (const PlannedDebit &p : std::as_const(out.plan.debits))
            file.debits << p.debit;
        // The file is checked again with the real message id and end-to-end ids; a problem returns
        // before the commit.
        if (const QStringList problems = SepaFileProblems(file); !problems.isEmpty()) {
            out.error = problems.join(QLatin1Char('\n'));
            return out;
        }

        // The file is written beside and put in place only now that the
        // collection is stored; the transaction commits right after.
        QSaveFile save(path);
        const QByteArray bytes = Pain008Xml(file);
        if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit()) {
            out.error = QStringLiteral("Não foi possível gravar o ficheiro %1: %2. Nada foi guardado.")
                            .arg(QDir::toNativeSeparators(path), save.errorString());
            return out;
        }
        // Set before the database commit, so that if the commit throws, the catch removes the file
        // whose collection was not stored.
        fileWritten = true;
        scope.commit();
        out.id = id;
        out.debits = int(out.plan.debits.size());
        out.totalCents = out.plan.totalCents;
    } catch (const std::exception &e) {
        if (fileWritten)
            QFile::remove(QFileInfo(xmlFile).absoluteFilePath());
        out.id = 0;
        out.debits = 0;
        out.totalCents = 0;
        out.error = dbFailure(e);
    }
    return out;
}

// Only collections of the current association, newest first, each with its returned-line count and
// cents.
QList<CollectionSummary> Collections(TDMDB &dm)
{
    QList<CollectionSummary> out;
    QSqlQuery q = dm._db.exec(QLatin1String(SummaryColumns) +
                                  QStringLiteral("GROUP BY l.id_cobranca) r ON r.id_cobranca = c.id WHERE c.id_assoc = "
                                                 "? ORDER BY c.id DESC"),
                              {dm.CurrentAssociationId()});
    while (q.next())
        out << summaryOf(q);
    return out;
}

std::optional<CollectionSummary> FindCollection(TDMDB &dm, qint64 id)
{
    // The id is bound twice: once to restrict the derived table to this collection's lines and
    // once to pick the collection. There is no association filter here.
    QSqlQuery q = dm._db.exec(QLatin1String(SummaryColumns) +
                                  QStringLiteral("AND l.id_cobranca = ? GROUP BY l.id_cobranca) r ON r.id_cobranca = "
                                                 "c.id WHERE c.id = ?"),
                              {id, id});
    if (!q.next())
        return std::nullopt;
    return summaryOf(q);
}

QList<CollectionLine> CollectionLines(TDMDB &dm, qint64 collection)
{
    QList<CollectionLine> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT l.id, l.id_socio, COALESCE(s.nome, ''), COALESCE(s.codigo_interno, ''), "
                       "COALESCE(s.email, ''), l.id_mandato, COALESCE(m.referencia, ''), COALESCE(l.nome_devedor, ''), "
                       "COALESCE(l.iban, ''), l.sequencia, l.end_to_end, COALESCE(l.remessa, ''), "
                       "l.montante_centimos, l.estado, COALESCE(l.motivo, ''), l.data_devolucao, "
                       "COALESCE(l.id_recibo, 0), COALESCE(l.pre_aviso_canal, ''), l.pre_aviso_data FROM "
                       "sepa_cobranca_linha l LEFT JOIN socio s ON s.id = l.id_socio LEFT JOIN sepa_mandato m ON m.id "
                       "= l.id_mandato WHERE l.id_cobranca = ? ORDER BY s.nome, l.id"),
        {collection});
    while (q.next()) {
        CollectionLine l;
        l.id = q.value(0).toLongLong();
        l.member = q.value(1).toLongLong();
        l.memberName = q.value(2).toString();
        const QString code = q.value(3).toString().trimmed();
        l.memberNumber = code.isEmpty() ? num(l.member) : code;
        l.email = q.value(4).toString().trimmed();
        l.mandate = q.value(5).toLongLong();
        l.mandateReference = q.value(6).toString();
        l.debtorName = q.value(7).toString();
        l.iban = q.value(8).toString();
        l.sequence = q.value(9).toString();
        l.endToEndId = q.value(10).toString();
        l.remittance = q.value(11).toString();
        l.amountCents = q.value(12).toLongLong();
        l.state = q.value(13).toString();
        l.reason = q.value(14).toString();
        l.returnedOn = q.value(15).toDate();
        l.receipt = q.value(16).toLongLong();
        const QString channel = q.value(17).toString();
        const QDate told = q.value(18).toDate();
        // The pre-notice reads as the channel followed by the ISO date when the date is valid;
        // with no channel it stays empty.
        if (!channel.isEmpty())
            l.prenotice = channel + (told.isValid() ? QLatin1Char(' ') + told.toString(Qt::ISODate) : QString());
        out << l;
    }
    return out;
}

// Five progress steps; a null progress is allowed. Only a sent collection can be confirmed. Dues
// are paid from lines still pending, so lines returned before confirmation are not paid. On any
// failure the outcome is reset to the refusal alone, and table objects are read again only after a
// commit.
ConfirmOutcome ConfirmCollection(TDMDB &dm, qint64 collection, bool receipts, WorkProgress *progress)
{
    ConfirmOutcome out;
    const auto stepTo = [progress](int value, const QString &text) {
        if (progress) {
            progress->setText(text);
            progress->setValue(value);
        }
    };
    if (progress)
        progress->setMaximum(5);
    const QDate today = QDate::currentDate();
    try {
        WriteScope scope(dm);
        lockCollections(dm);
        QDate collectedOn;
        const QString state = collectionState(dm, collection, &collectedOn);
        if (state.isEmpty()) {
            out.refusal = QStringLiteral("A cobrança %1 não existe.").arg(collection);
            return out;
        }
        if (state != QLatin1String(CollectionSent)) {
            out.refusal = QStringLiteral("A cobrança %1 está %2: só uma cobrança enviada pode ser confirmada.")
                              .arg(collection)
                              .arg(state);
            return out;
        }
        const qint64 means = directDebitMeans(dm);
        stepTo(1, QStringLiteral("Pagando as quotas..."));

        // What each due of a line not returned gets: what was collected, up
        // to what it still owes now (paid meanwhile at the desk: told).
        dropTemporary(dm, QStringLiteral("sepa_paid"));
        // new_paid is paid plus collected, capped at the larger of the total and what is already
        // paid. Example: total 20.00, 5.00 paid at the desk meanwhile, 20.00 collected:
        // LEAST(2500, 2000) gives 2000, so 15.00 is applied and the note below reports 5.00 too
        // much. A due already paid beyond its total gets nothing applied.
        dm._db.exec(QStringLiteral("CREATE TEMPORARY TABLE sepa_paid (PRIMARY KEY (id_quota)) ENGINE=MEMORY AS SELECT "
                                   "cq.id AS id_cq, cq.id_quota, l.id_socio, cq.montante_centimos AS collected, "
                                   "ROUND(COALESCE(q.total_total, 0) * 100) AS total_c, ROUND(COALESCE(q.total_pago, "
                                   "0) * 100) AS paid_c, LEAST(ROUND(COALESCE(q.total_pago, 0) * 100) + "
                                   "cq.montante_centimos, GREATEST(ROUND(COALESCE(q.total_total, 0) * 100), "
                                   "ROUND(COALESCE(q.total_pago, 0) * 100))) AS new_paid FROM sepa_cobranca_quota cq "
                                   "JOIN sepa_cobranca_linha l ON l.id = cq.id_linha JOIN quotas_socios q ON q.id = "
                                   "cq.id_quota WHERE l.id_cobranca = ? AND l.estado = ?"),
                    {collection, QString::fromLatin1(DebitPending)});
        QSqlQuery excess = dm._db.exec(
            QStringLiteral("SELECT COALESCE(s.nome, ''), q.mes, q.ano, x.collected, x.new_paid - x.paid_c FROM "
                           "sepa_paid x JOIN quotas_socios q ON q.id = x.id_quota LEFT JOIN socio s ON s.id = "
                           "x.id_socio WHERE x.new_paid - x.paid_c < x.collected ORDER BY s.nome, q.ano, q.mes_num"));
        while (excess.next()) {
            const qint64 collected = excess.value(3).toLongLong(), applied = excess.value(4).toLongLong();
            out.notes << QStringLiteral("%1, %2 %3: cobrados %4, mas a quota só devia %5 (paga entretanto?); %6 a "
                                        "mais.")
                             .arg(excess.value(0).toString(), excess.value(1).toString(), excess.value(2).toString(),
                                  euros(collected), euros(applied), euros(collected - applied));
        }
        // The payment date becomes the collection date, and the means direct debit, only when
        // something was applied; a due that got nothing keeps both. A due left short of its total
        // loses its payment date.
        dm._db.exec(QStringLiteral("UPDATE quotas_socios q JOIN sepa_paid x ON x.id_quota = q.id SET q.total_pago = "
                                   "x.new_paid / 100, q.total_divida = (x.total_c - x.new_paid) / 100, q.enabled = "
                                   "IF(x.new_paid = x.total_c, 1, 0), q.data_pagamento = IF(x.new_paid = x.total_c, "
                                   "IF(x.new_paid > x.paid_c, ?, q.data_pagamento), NULL), q.id_pagamento_tipo = "
                                   "IF(x.new_paid > x.paid_c, ?, q.id_pagamento_tipo)"),
                    {collectedOn, means});
        QSqlQuery count = dm._db.exec(QStringLiteral("SELECT COUNT(*) FROM sepa_paid WHERE new_paid > paid_c"));
        // Counts the dues that got something, not the debits.
        out.paidDues = count.next() ? count.value(0).toInt() : 0;
        // From here the dues of a line say what the debit paid each one, so
        // a later return takes off exactly that.
        dm._db.exec(QStringLiteral("UPDATE sepa_cobranca_quota cq JOIN sepa_paid x ON x.id_cq = cq.id SET "
                                   "cq.montante_centimos = x.new_paid - x.paid_c WHERE x.new_paid - x.paid_c <> "
                                   "x.collected"));

        stepTo(2, QStringLiteral("Registando a cobrança..."));
        QSqlQuery collected = dm._db.exec(
            QStringLiteral("UPDATE sepa_cobranca_linha SET estado = ? WHERE id_cobranca = ? AND estado = ?"),
            {QString::fromLatin1(DebitCollected), collection, QString::fromLatin1(DebitPending)});
        out.members = collected.numRowsAffected();
        dm._db.exec(QStringLiteral("UPDATE sepa_cobranca SET estado = ?, data_confirmacao = ? WHERE id = ?"),
                    {QString::fromLatin1(CollectionConfirmed), today, collection});
        // Records the IBAN collected from the line and the mandate's current BIC; setSequence
        // compares these with the mandate's later values to choose an amendment or a new first
        // debit.
        dm._db.exec(QStringLiteral("UPDATE sepa_mandato m JOIN sepa_cobranca_linha l ON l.id_mandato = m.id SET "
                                   "m.usado = 1, m.iban_cobrado = l.iban, m.bic_cobrado = m.bic WHERE l.id_cobranca = "
                                   "? AND l.estado = ?"),
                    {collection, QString::fromLatin1(DebitCollected)});

        stepTo(3, QStringLiteral("Actualizando dívidas..."));
        // Covers every member of the collection's lines; rows whose debt did not change are not
        // written.
        recomputeDebts(dm, QStringLiteral("SELECT id_socio FROM sepa_cobranca_linha WHERE id_cobranca = ") +
                               num(collection));

        if (receipts) {
            stepTo(4, QStringLiteral("Emitindo recibos..."));
            // One receipt per member for the dues the debit paid, composed as
            // a receipt issued on the dues board.
            QSqlQuery dues = dm._db.exec(QStringLiteral(
                "SELECT x.id_socio, COALESCE(s.nome, ''), s.nif, q.id, q.mes, q.ano, q.montante, q.desconto, "
                "q.total_total, q.total_pago, q.total_divida, q.enabled, COALESCE(o.nome, ''), COALESCE(m.nome, '') FROM "
                "sepa_paid x JOIN quotas_socios q ON q.id = x.id_quota LEFT JOIN socio s ON s.id = x.id_socio LEFT "
                "JOIN pagamento_opcao o ON o.id = q.id_pagamento_opcao LEFT JOIN modalidade m ON m.id = "
                "q.id_modalidade WHERE x.new_paid > x.paid_c ORDER BY s.nome, "
                "x.id_socio, q.ano, q.mes_num, q.id"));
            struct MemberPaid {
                qint64 member = 0;
                QString name, nif;
                QList<ReceiptDue> dues;
                QList<qint64> ids;
            };
            QList<MemberPaid> members;
            while (dues.next()) {
                const qint64 member = dues.value(0).toLongLong();
                if (members.isEmpty() || members.last().member != member) {
                    const QVariant nif = dues.value(2);
                    // A NULL or zero NIF is left empty on the receipt.
                    members << MemberPaid{member,
                                          dues.value(1).toString(),
                                          nif.isNull() || nif.toLongLong() == 0 ? QString() : nif.toString(),
                                          {},
                                          {}};
                }
                ReceiptDue d;
                d.month = dues.value(4).toString();
                d.year = dues.value(5).toInt();
                d.amount = dues.value(6).toDouble();
                d.discount = dues.value(7).toDouble();
                d.total = dues.value(8).toDouble();
                d.paid = dues.value(9).toDouble();
                d.debt = dues.value(10).toDouble();
                d.enabled = dues.value(11).toInt();
                d.option = dues.value(12).toString();
                d.activity = dues.value(13).toString();
                members.last().dues << d;
                members.last().ids << dues.value(3).toLongLong();
            }
            QList<ReceiptToStore> toStore;
            for (const MemberPaid &m : std::as_const(members)) {
                const ReceiptText text = ComposeReceiptText(m.dues, m.name, m.nif, DecimalSep);
                // A member whose receipt text covers nothing, or whose amount has no words, gets a
                // note instead of a receipt; the dues stay paid.
                if (text.covered == 0 || text.words.isEmpty()) {
                    out.notes << QStringLiteral("%1: o recibo não foi emitido (o montante não se escreve por "
                                                "extenso).")
                                     .arg(m.name);
                    continue;
                }
                toStore << ReceiptToStore{m.member,  m.name,        today,
                                          text.paid, text.discount, WithMeansOfPayment(text.text(), DirectDebitMeans),
                                          m.ids};
            }
            const QList<qint64> numbers = StoreReceipts(dm, toStore);
            out.receipts = int(numbers.size());
            // Links each collected line to the receipt of its member among those just stored,
            // found as the receipt whose id lies between the first and last numbers StoreReceipts
            // returned.
            if (!numbers.isEmpty())
                dm._db.exec(QStringLiteral("UPDATE sepa_cobranca_linha l JOIN recibo_header h ON h.id_socio = "
                                           "l.id_socio AND h.id BETWEEN ? AND ? SET l.id_recibo = h.id WHERE "
                                           "l.id_cobranca = ? AND l.estado = ?"),
                            {numbers.first(), numbers.last(), collection, QString::fromLatin1(DebitCollected)});
        }
        dm._db.exec(QStringLiteral("DROP TEMPORARY TABLE sepa_paid"));
        stepTo(5, QStringLiteral("Gravando..."));
        scope.commit();
    } catch (const std::exception &e) {
        // Drops this action's temporary tables and those of recomputeDebts, whichever exist, and
        // reports only the refusal, so no partial count is shown.
        dropTemporary(dm, QStringLiteral("sepa_paid, sepa_enrolments, sepa_members"));
        out = ConfirmOutcome{};
        out.refusal = dbFailure(e);
        return out;
    }
    rereadAfterPayment(dm);
    return out;
}

// The code is trimmed and upper-cased before use. A line of a cancelled collection, or one already
// returned, is refused. In a sent collection the line is only marked returned; in a confirmed one
// its payment is undone as well.
ReturnOutcome ReturnDebit(TDMDB &dm, qint64 line, const QString &reason, const QDate &on)
{
    ReturnOutcome out;
    const QString code = reason.trimmed().toUpper();
    bool confirmed = false;
    try {
        WriteScope scope(dm);
        lockCollections(dm);
        QSqlQuery q = dm._db.exec(
            QStringLiteral("SELECT l.estado, c.estado, COALESCE(s.nome, ''), l.id_mandato FROM sepa_cobranca_linha l "
                           "JOIN sepa_cobranca c ON c.id = l.id_cobranca LEFT JOIN socio s ON s.id = l.id_socio "
                           "WHERE l.id = ?"),
            {line});
        if (!q.next()) {
            out.refusal = QStringLiteral("O débito %1 não existe.").arg(line);
            return out;
        }
        out.memberName = q.value(2).toString();
        out.mandate = q.value(3).toLongLong();
        if (q.value(1).toString() == QLatin1String(CollectionCancelled)) {
            out.refusal = QStringLiteral("A cobrança deste débito foi anulada.");
            return out;
        }
        if (q.value(0).toString() == QLatin1String(DebitReturned)) {
            out.refusal = QStringLiteral("O débito de %1 já está registado como devolvido.").arg(out.memberName);
            return out;
        }
        // Read under the lock, so a confirmation committed by another desk just before is seen.
        confirmed = q.value(1).toString() == QLatin1String(CollectionConfirmed);
        returnLines(dm, confirmed, {{line, code}}, on);
        scope.commit();
    } catch (const std::exception &e) {
        dropTemporary(dm, QStringLiteral("sepa_back, sepa_enrolments, sepa_members"));
        out = ReturnOutcome{};
        out.refusal = dbFailure(e);
        return out;
    }
    out.reasonText = code.isEmpty() ? QStringLiteral("Motivo não indicado") : ReturnReasonText(code);
    out.suggestRevoking = !code.isEmpty() && ReturnSuggestsRevoking(code);
    // Only an undone payment changed the dues shown, so only then are the table objects read
    // again.
    if (confirmed)
        rereadAfterPayment(dm);
    return out;
}

// Matches the bank's returned debits to this collection's lines by end-to-end id, trimmed. Unknown
// ids, lines already returned and ids repeated in the answer are reported as unmatched, not as
// errors. All matched lines are returned in one call, so the answer is applied whole or not at
// all.
AnswerOutcome ApplyBankAnswer(TDMDB &dm, qint64 collection, const QList<ReturnedDebit> &answer, const QDate &on)
{
    AnswerOutcome out;
    bool confirmed = false;
    try {
        WriteScope scope(dm);
        lockCollections(dm);
        const QString state = collectionState(dm, collection);
        if (state.isEmpty()) {
            out.refusal = QStringLiteral("A cobrança %1 não existe.").arg(collection);
            return out;
        }
        if (state == QLatin1String(CollectionCancelled)) {
            out.refusal = QStringLiteral("A cobrança %1 foi anulada.").arg(collection);
            return out;
        }
        confirmed = state == QLatin1String(CollectionConfirmed);
        struct Known {
            qint64 line;
            QString state, name;
            qint64 mandate;
        };
        QHash<QString, Known> byEndToEnd;
        QSqlQuery q = dm._db.exec(QStringLiteral("SELECT l.id, l.end_to_end, l.estado, COALESCE(s.nome, ''), "
                                                 "l.id_mandato FROM sepa_cobranca_linha l LEFT JOIN socio s ON s.id "
                                                 "= l.id_socio WHERE l.id_cobranca = ?"),
                                  {collection});
        while (q.next())
            byEndToEnd.insert(q.value(1).toString(), {q.value(0).toLongLong(), q.value(2).toString(),
                                                      q.value(3).toString(), q.value(4).toLongLong()});
        QList<LineToReturn> lines;
        // Catches the same line named twice in one answer, which the stored state alone would not
        // show until the end.
        QSet<qint64> taken;
        for (const ReturnedDebit &r : answer) {
            const auto found = byEndToEnd.constFind(r.endToEndId.trimmed());
            if (found == byEndToEnd.cend()) {
                out.unmatched << QStringLiteral("%1: não é um débito desta cobrança.").arg(r.endToEndId);
                continue;
            }
            if (found->state == QLatin1String(DebitReturned) || taken.contains(found->line)) {
                out.unmatched
                    << QStringLiteral("%1 (%2): já estava registado como devolvido.").arg(r.endToEndId, found->name);
                continue;
            }
            taken.insert(found->line);
            const QString code = r.reason.trimmed().toUpper();
            lines << LineToReturn{found->line, code};
            ReturnOutcome o;
            o.memberName = found->name;
            o.reasonText = code.isEmpty() ? QStringLiteral("Motivo não indicado") : ReturnReasonText(code);
            o.suggestRevoking = !code.isEmpty() && ReturnSuggestsRevoking(code);
            o.mandate = found->mandate;
            out.returned << o;
        }
        returnLines(dm, confirmed, lines, on);
        scope.commit();
    } catch (const std::exception &e) {
        dropTemporary(dm, QStringLiteral("sepa_back, sepa_enrolments, sepa_members"));
        out = AnswerOutcome{};
        out.refusal = dbFailure(e);
        return out;
    }
    if (confirmed && !out.returned.isEmpty())
        rereadAfterPayment(dm);
    return out;
}

// Returns an empty text on success and the refusal otherwise. Only a sent collection can be
// cancelled. Its lines keep their state, but pendingDuesJoin counts only collections in the sent
// state, so the dues become free for a new collection.
QString CancelCollection(TDMDB &dm, qint64 collection)
{
    try {
        WriteScope scope(dm);
        lockCollections(dm);
        const QString state = collectionState(dm, collection);
        if (state.isEmpty())
            return QStringLiteral("A cobrança %1 não existe.").arg(collection);
        if (state != QLatin1String(CollectionSent))
            return QStringLiteral("A cobrança %1 está %2: só uma cobrança enviada, ainda sem resposta do banco, pode "
                                  "ser anulada.")
                .arg(collection)
                .arg(state);
        dm._db.exec(QStringLiteral("UPDATE sepa_cobranca SET estado = ? WHERE id = ?"),
                    {QString::fromLatin1(CollectionCancelled), collection});
        scope.commit();
    } catch (const std::exception &e) {
        return dbFailure(e);
    }
    return QString();
}

// Does not lock the collections and catches nothing, so a database error reaches the caller. The
// channel is cut to 10 characters.
void RecordPrenotice(TDMDB &dm, qint64 line, const QString &channel, const QDate &on)
{
    WriteScope scope(dm);
    dm._db.exec(QStringLiteral("UPDATE sepa_cobranca_linha SET pre_aviso_canal = ?, pre_aviso_data = ? WHERE id = ?"),
                {channel.left(10), on, line});
    scope.commit();
}
