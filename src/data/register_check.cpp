/*
 * Checks the register against its own rules and turns what is off into findings and Portuguese
 * sentences. CheckRegister opens a consistent read view and fills a temporary table of enrolment
 * debts recomputed from the dues. It then runs each check into one list and sorts that list by
 * kind; the view's destructor drops the table and commits any transaction it opened. FindingText
 * and FindingsSummary word the findings, and memberText, activityText and the amount, period and
 * id helpers are shared among the kinds. Amounts are compared in whole cents, and a null stored
 * amount always counts as a difference.
 */
#include "data/register_check.h"

#include "data/debt_sums.h"
#include "domain/calendar_names.h"
#include "domain/money.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/format.h"

#include <QSqlQuery>

#include <algorithm>

using Kind = RegisterFinding::Kind;

namespace {

// Null stays apart from zero, so an empty stored amount can be told from 0,00 € in both the
// comparison and the text.
std::optional<qint64> centsOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return ToCents(v.toDouble());
}

// A stored amount differs from what it should be when it is empty or off
// by a cent or more; what is below a cent is no difference in money.
bool differs(const std::optional<qint64> &stored, qint64 expected) { return !stored || *stored != expected; }

// The member and activity columns every finding query ends its row with,
// from `s` (socio) and `a` (modalidade): stored?, number, name, stored?,
// name.
const QString WhoColumns = QStringLiteral("s.id IS NOT NULL, s.codigo_interno, s.nome, a.id IS NOT NULL, a.nome");

// Reads the five WhoColumns starting at `at`. The member fields are read even when the member is
// absent, giving false and empty texts. The activity name is kept only for a stored activity, so
// activityText can fall back on the id.
void readWho(const QSqlQuery &q, int at, RegisterFinding &f)
{
    f.memberStored = q.value(at).toBool();
    // Trimmed, so a number made only of blanks counts as none in memberText and the record id is
    // shown instead.
    f.memberNumber = q.value(at + 1).toString().trimmed();
    f.memberName = q.value(at + 2).toString();
    if (q.value(at + 3).toBool())
        f.activityName = q.value(at + 4).toString();
}

// Parses GROUP_CONCAT's "12,15,40" back into ids. Empty parts are skipped, and a part that is no
// number gives 0.
QList<qint64> idList(const QString &text)
{
    QList<qint64> out;
    for (const QString &id : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << id.toLongLong();
    return out;
}

// Every enrolment's stored debt and paid total beside what its dues make
// them (debt_sums), kept for the session: the enrolment findings and the
// members' expected debts are read from it, so the dues are added up once.
void gatherEnrolmentDebts(ds::Connection &db)
{
    using namespace debt_sums;
    // Dropped first, because a table of that name left in this session would make the CREATE below
    // fail.
    db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS check_enrolments"));
    // A temporary table, seen only by this connection, with id as its primary key. Each row holds
    // the stored debt and paid total beside the ones the debt_sums expressions recompute from the
    // dues.
    db.exec(
        QStringLiteral("CREATE TEMPORARY TABLE check_enrolments (PRIMARY KEY (id)) AS SELECT ms.id, ms.id_assoc, "
                       "ms.id_socio, ms.id_modalidade, ms.divida AS stored_divida, ms.total_pago AS stored_pago, ") +
        EnrolmentDebt() + QStringLiteral(" AS divida, ") + EnrolmentPaid() + QStringLiteral(" AS total_pago FROM ") +
        EnrolmentDuesFrom());
}

void checkEnrolmentDebts(ds::Connection &db, QList<RegisterFinding> &out)
{
    // <=> is null-safe equality: a null on one side only counts as different, and null on both
    // sides as equal. The query returns enrolments where either pair differs; each pair is
    // compared again below, in cents.
    QSqlQuery q = db.exec(QStringLiteral("SELECT c.id, c.id_socio, c.id_modalidade, c.stored_divida, c.divida, "
                                         "c.stored_pago, c.total_pago, ") +
                          WhoColumns +
                          QStringLiteral(" FROM check_enrolments c LEFT JOIN socio s ON s.id=c.id_socio LEFT JOIN "
                                         "modalidade a ON a.id=c.id_modalidade WHERE NOT (c.stored_divida <=> "
                                         "c.divida) OR NOT (c.stored_pago <=> c.total_pago) ORDER BY c.id"));
    while (q.next()) {
        RegisterFinding f;
        f.enrolments = {q.value(0).toLongLong()};
        f.member = q.value(1).toLongLong();
        f.activity = q.value(2).toLongLong();
        readWho(q, 7, f);
        // One enrolment row can give two findings: the debt from columns 3 and 4 and the paid
        // total from 5 and 6. SQL compares the raw values, so a pair that rounds to the same cents
        // gives no finding.
        for (const auto &[kind, column] : {std::pair{Kind::EnrolmentDebt, 3}, std::pair{Kind::EnrolmentPaid, 5}}) {
            const std::optional<qint64> stored = centsOf(q.value(column));
            const qint64 expected = ToCents(q.value(column + 1).toDouble());
            if (!differs(stored, expected))
                continue;
            // Copies of f, so both findings carry the same member, activity and enrolment.
            RegisterFinding g = f;
            g.kind = kind;
            g.storedCents = stored;
            g.expectedCents = expected;
            out << g;
        }
    }
}

void checkMemberDebts(ds::Connection &db, qint64 association, QList<RegisterFinding> &out)
{
    using namespace debt_sums;
    // MemberDebtsFrom reads the recomputed debts from check_enrolments, so gatherEnrolmentDebts
    // must have run first. MemberDebt appears twice, once as the expected value and once in the
    // WHERE.
    QSqlQuery q = db.exec(QStringLiteral("SELECT s.id, s.codigo_interno, s.nome, s.divida, ") + MemberDebt() +
                          QStringLiteral(" FROM ") + MemberDebtsFrom(association, QStringLiteral("check_enrolments")) +
                          QStringLiteral(" WHERE NOT (s.divida <=> ") + MemberDebt() +
                          QStringLiteral(") ORDER BY s.id"));
    while (q.next()) {
        RegisterFinding f;
        f.kind = Kind::MemberDebt;
        f.member = q.value(0).toLongLong();
        // The query has no stored? column, so memberStored is set here rather than read.
        f.memberStored = true;
        f.memberNumber = q.value(1).toString().trimmed();
        f.memberName = q.value(2).toString();
        f.storedCents = centsOf(q.value(3));
        f.expectedCents = ToCents(q.value(4).toDouble());
        // The cents decide here too: SQL may return a member whose difference is under a cent.
        if (differs(f.storedCents, f.expectedCents))
            out << f;
    }
}

void checkDuesWithoutEnrolment(ds::Connection &db, QList<RegisterFinding> &out)
{
    // By member and activity: the dues an enrolment would have, which the
    // debt rule cannot reach.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT q.id_socio, q.id_modalidade, COUNT(*), MIN(q.ano*100+q.mes_num), MAX(q.ano*100+q.mes_num), "
        "ROUND(SUM(q.total_divida), 2), MAX(s.id IS NOT NULL), MIN(s.codigo_interno), MIN(s.nome), "
        "MAX(a.id IS NOT NULL), MIN(a.nome) FROM quotas_socios q LEFT JOIN modalidade_socio ms ON "
        "ms.id_modalidade=q.id_modalidade AND ms.id_socio=q.id_socio LEFT JOIN socio s ON s.id=q.id_socio LEFT JOIN "
        "modalidade a ON a.id=q.id_modalidade WHERE ms.id IS NULL GROUP BY q.id_socio, q.id_modalidade "
        "ORDER BY q.id_socio, q.id_modalidade"));
    // Periods are ano*100+mes_num, so March 2026 is 202603, and MIN and MAX give the first and
    // last month. MAX of IS NOT NULL and MIN of the names carry the member and activity through
    // the grouping.
    while (q.next()) {
        RegisterFinding f;
        f.kind = Kind::DuesWithoutEnrolment;
        f.member = q.value(0).toLongLong();
        f.activity = q.value(1).toLongLong();
        f.dues = q.value(2).toInt();
        // A group whose periods are null reads 0 here, and FindingText then names no period.
        f.firstPeriod = q.value(3).toInt();
        f.lastPeriod = q.value(4).toInt();
        f.owedCents = ToCents(q.value(5).toDouble());
        readWho(q, 6, f);
        out << f;
    }
}

void checkEnrolmentsWithoutMember(ds::Connection &db, QList<RegisterFinding> &out)
{
    // Enrolments whose member id has no socio row. The stored debt is kept so the text can mention
    // it when it is not zero.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ms.id, ms.id_socio, ms.id_modalidade, ms.divida, ") + WhoColumns +
                          QStringLiteral(" FROM modalidade_socio ms LEFT JOIN socio s ON s.id=ms.id_socio LEFT JOIN "
                                         "modalidade a ON a.id=ms.id_modalidade WHERE s.id IS NULL ORDER BY ms.id"));
    while (q.next()) {
        RegisterFinding f;
        f.kind = Kind::EnrolmentWithoutMember;
        f.enrolments = {q.value(0).toLongLong()};
        f.member = q.value(1).toLongLong();
        f.activity = q.value(2).toLongLong();
        f.storedCents = centsOf(q.value(3));
        readWho(q, 4, f);
        out << f;
    }
}

void checkDuplicateEnrolments(ds::Connection &db, QList<RegisterFinding> &out)
{
    // GROUP_CONCAT lists each group's enrolment ids in ascending order, and idList reads them
    // back. Only member and activity pairs with more than one enrolment come out.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT ms.id_socio, ms.id_modalidade, GROUP_CONCAT(ms.id ORDER BY ms.id), MAX(s.id IS NOT NULL), "
        "MIN(s.codigo_interno), MIN(s.nome), MAX(a.id IS NOT NULL), MIN(a.nome) FROM modalidade_socio ms LEFT JOIN "
        "socio s ON s.id=ms.id_socio LEFT JOIN modalidade a ON a.id=ms.id_modalidade GROUP BY ms.id_socio, "
        "ms.id_modalidade HAVING COUNT(*) > 1 ORDER BY ms.id_socio, ms.id_modalidade"));
    while (q.next()) {
        RegisterFinding f;
        f.kind = Kind::DuplicateEnrolment;
        f.member = q.value(0).toLongLong();
        f.activity = q.value(1).toLongLong();
        f.enrolments = idList(q.value(2).toString());
        readWho(q, 3, f);
        out << f;
    }
}

void checkReceiptLines(ds::Connection &db, QList<RegisterFinding> &out)
{
    // The receipt's member is the one the receipt names (its stored name
    // when the member is gone); the line's own when the receipt is gone.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT d.id, d.id_recibo, h.id IS NOT NULL, COALESCE(h.enabled, 0) <> 0, d.id_quota, "
        "COALESCE(h.id_socio, d.id_socio), s.id IS NOT NULL, s.codigo_interno, COALESCE(s.nome, h.nome_socio) "
        "FROM recibo_details d LEFT JOIN quotas_socios q ON q.id=d.id_quota LEFT JOIN recibo_header h ON "
        "h.id=d.id_recibo LEFT JOIN socio s ON s.id=COALESCE(h.id_socio, d.id_socio) WHERE q.id IS NULL "
        "ORDER BY d.id_recibo, d.id"));
    // A line is found when its due id names no quotas_socios row, and that includes a null
    // id_quota; dueGiven tells the two cases apart for FindingText.
    while (q.next()) {
        RegisterFinding f;
        f.kind = Kind::ReceiptLineWithoutDue;
        f.receiptLine = q.value(0).toLongLong();
        f.receipt = q.value(1).toLongLong();
        f.receiptStored = q.value(2).toBool();
        // COALESCE makes a missing header read as not cancelled; receiptStored tells that case
        // apart.
        f.receiptCancelled = q.value(3).toBool();
        f.dueGiven = !q.value(4).isNull();
        f.due = q.value(4).toLongLong();
        f.member = q.value(5).toLongLong();
        f.memberStored = q.value(6).toBool();
        f.memberNumber = q.value(7).toString().trimmed();
        f.memberName = q.value(8).toString();
        out << f;
    }
}

// Runs the reads in one consistent view of the register: a payment stored
// beside the check cannot show up in one query and not in the next.
class ReadView {
public:
    // @@in_transaction is non-zero inside an open transaction. In that case the caller's
    // transaction is used as it is; otherwise the view starts its own snapshot and owns its
    // commit.
    explicit ReadView(ds::Connection &db) : db_(db)
    {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT @@in_transaction"));
        own_ = !(q.next() && q.value(0).toInt() != 0);
        if (own_)
            db_.exec(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    }
    // Runs however the check ends, exceptions included. Errors are swallowed, since a throw here
    // while another exception unwinds would end the program. The temporary table is dropped either
    // way, and COMMIT runs only for a transaction this view opened.
    ~ReadView()
    {
        try {
            db_.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS check_enrolments"));
            if (own_)
                db_.exec(QStringLiteral("COMMIT"));
        } catch (...) {
        }
    }
    // Not copyable: a copy would drop the table and commit again in its own destructor.
    ReadView(const ReadView &) = delete;
    ReadView &operator=(const ReadView &) = delete;

private:
    ds::Connection &db_;
    bool own_ = false;
};

// Wraps an activity's name in double quotes for the sentences.
QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Three forms. A missing member names its record id, or reads "sem sócio" for an id of 0 or less.
// A stored member with a number reads "sócio Nº 7 <nome>", and one without a number gets its
// record id after the name.
QString memberText(const RegisterFinding &f)
{
    if (!f.memberStored)
        return f.member > 0 ? QStringLiteral("sócio inexistente (ficha %1)").arg(f.member)
                            : QStringLiteral("sem sócio");
    if (!f.memberNumber.isEmpty())
        return QStringLiteral("sócio Nº %1 %2").arg(f.memberNumber, f.memberName);
    return QStringLiteral("sócio %1 (ficha %2)").arg(f.memberName).arg(f.member);
}

// The quoted stored name, or else the id, or "sem modalidade" for an id of 0 or less.
QString activityText(const RegisterFinding &f)
{
    if (!f.activityName.isEmpty())
        return QStringLiteral("modalidade ") + quoted(f.activityName);
    return f.activity > 0 ? QStringLiteral("modalidade inexistente (ficha %1)").arg(f.activity)
                          : QStringLiteral("sem modalidade");
}

// A null amount reads "sem valor" rather than 0,00 €.
QString amountText(const std::optional<qint64> &cents)
{
    return cents ? EuroText(FromCents(*cents)) : QStringLiteral("sem valor");
}

// 202603 gives MonthName(3) followed by " de 2026".
QString periodText(int period)
{
    return MonthName(period % 100) + QStringLiteral(" de ") + QString::number(period / 100);
}

// A Portuguese list: 4 gives "4", 4 and 9 give "4 e 9", 4, 9 and 12 give "4, 9 e 12", and no ids
// give an empty text.
QString idsText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// Upper-cases the first letter only, so "sócio Nº…" can open a sentence.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The count with the kind's singular or plural noun: 1 gives "1 inscrição repetida" and 2 gives "2
// inscrições repetidas".
QString kindCount(Kind kind, int n)
{
    const auto pick = [n](const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
    };
    switch (kind) {
    case Kind::MemberDebt:
        return pick("dívida de sócio", "dívidas de sócios");
    case Kind::EnrolmentDebt:
        return pick("dívida de inscrição", "dívidas de inscrições");
    case Kind::EnrolmentPaid:
        return pick("total pago de inscrição", "totais pagos de inscrições");
    case Kind::DuesWithoutEnrolment:
        return pick("caso de quotas sem inscrição", "casos de quotas sem inscrição");
    case Kind::EnrolmentWithoutMember:
        return pick("inscrição sem sócio", "inscrições sem sócio");
    case Kind::DuplicateEnrolment:
        return pick("inscrição repetida", "inscrições repetidas");
    case Kind::ReceiptLineWithoutDue:
        return pick("linha de recibo sem quota", "linhas de recibo sem quota");
    }
    // Reached only by a value outside the listed kinds.
    return QString();
}

} // namespace

QList<RegisterFinding> CheckRegister(ds::Connection &db, qint64 association)
{
    QList<RegisterFinding> found;
    // The view must outlive every read below; its destructor drops check_enrolments and commits,
    // whether at the return or on a throw.
    ReadView view(db);
    // Must come before both debt checks, which read check_enrolments.
    gatherEnrolmentDebts(db);
    checkMemberDebts(db, association, found);
    checkEnrolmentDebts(db, found);
    checkDuesWithoutEnrolment(db, found);
    checkEnrolmentsWithoutMember(db, found);
    checkDuplicateEnrolments(db, found);
    checkReceiptLines(db, found);
    // The enrolment query finds debts and paid totals together.
    std::stable_sort(found.begin(), found.end(),
                     [](const RegisterFinding &a, const RegisterFinding &b) { return a.kind < b.kind; });
    return found;
}

QString FindingText(const RegisterFinding &f)
{
    switch (f.kind) {
    case Kind::MemberDebt:
        return capitalised(memberText(f)) + QStringLiteral(": dívida registada %1; pelas quotas devia ser %2.")
                                                .arg(amountText(f.storedCents), amountText(f.expectedCents));
    case Kind::EnrolmentDebt:
    case Kind::EnrolmentPaid:
        return capitalised(memberText(f)) + QStringLiteral(", ") + activityText(f) +
               QStringLiteral(" (inscrição %1): %2 %3; pelas quotas devia ser %4.")
                   .arg(idsText(f.enrolments),
                        f.kind == Kind::EnrolmentDebt ? QStringLiteral("dívida registada")
                                                      : QStringLiteral("total pago registado"),
                        amountText(f.storedCents), amountText(f.expectedCents));
    case Kind::DuesWithoutEnrolment: {
        QStringList about;
        // Names one month when the first and last are the same, and a span "de … a …" otherwise.
        if (f.firstPeriod > 0)
            about << (f.firstPeriod == f.lastPeriod
                          ? periodText(f.firstPeriod)
                          : QStringLiteral("de %1 a %2").arg(periodText(f.firstPeriod), periodText(f.lastPeriod)));
        about << QStringLiteral("%1 por pagar").arg(EuroText(FromCents(f.owedCents)));
        return capitalised(memberText(f)) + QStringLiteral(", ") + activityText(f) +
               QStringLiteral(": %1 %2 (%3) sem inscrição do sócio na modalidade; não %4 na dívida.")
                   .arg(f.dues)
                   .arg(f.dues == 1 ? QStringLiteral("quota") : QStringLiteral("quotas"),
                        about.join(QStringLiteral(", ")),
                        f.dues == 1 ? QStringLiteral("conta") : QStringLiteral("contam"));
    }
    case Kind::EnrolmentWithoutMember: {
        QString text = QStringLiteral("Inscrição %1 na %2: o sócio da ficha %3 não existe")
                           .arg(idsText(f.enrolments), activityText(f))
                           .arg(f.member);
        // differs with 0 names a null debt or any debt of a cent or more; a zero debt is not
        // mentioned.
        if (differs(f.storedCents, 0))
            text += QStringLiteral(" (dívida registada %1)").arg(amountText(f.storedCents));
        return text + QLatin1Char('.');
    }
    case Kind::DuplicateEnrolment:
        return capitalised(memberText(f)) + QStringLiteral(" inscrito %1 vezes na %2 (inscrições %3); deve haver só "
                                                           "uma, e as quotas contam na dívida de cada uma.")
                                                .arg(f.enrolments.size())
                                                .arg(activityText(f), idsText(f.enrolments));
    case Kind::ReceiptLineWithoutDue: {
        QString receipt = QStringLiteral("Recibo Nº %1").arg(f.receipt);
        // A missing header is noted before a cancelled one; a stored, active receipt gets no note.
        if (!f.receiptStored)
            receipt += QStringLiteral(" (que não existe)");
        else if (f.receiptCancelled)
            receipt += QStringLiteral(" (anulado)");
        return receipt + QStringLiteral(" de ") + memberText(f) + QStringLiteral(", linha %1: ").arg(f.receiptLine) +
               (f.dueGiven ? QStringLiteral("a quota %1 não existe.").arg(f.due)
                           : QStringLiteral("não indica a quota que paga."));
    }
    }
    return QString();
}

QString FindingsSummary(const QList<RegisterFinding> &findings)
{
    // With no findings the summary is a single all-clear sentence.
    if (findings.isEmpty())
        return QStringLiteral("Registo em ordem: nenhum problema encontrado.");
    QStringList counts;
    bool debts = false;
    // Walks the kinds by their integer values from MemberDebt to ReceiptLineWithoutDue, counting
    // each one; kinds with no findings are left out of the list.
    for (int k = int(Kind::MemberDebt); k <= int(Kind::ReceiptLineWithoutDue); ++k) {
        const Kind kind = Kind(k);
        const auto n = std::count_if(findings.begin(), findings.end(),
                                     [kind](const RegisterFinding &f) { return f.kind == kind; });
        if (n == 0)
            continue;
        counts << kindCount(kind, int(n));
        // Any of the three debt kinds adds the closing note on recalculation.
        debts = debts || kind == Kind::MemberDebt || kind == Kind::EnrolmentDebt || kind == Kind::EnrolmentPaid;
    }
    // For three member debts and one repeated enrolment this gives "4 problemas encontrados: 3
    // dívidas de sócios, 1 inscrição repetida.", followed by the note on debts.
    QString text = QStringLiteral("%1 %2: %3.")
                       .arg(findings.size())
                       .arg(findings.size() == 1 ? QStringLiteral("problema encontrado")
                                                 : QStringLiteral("problemas encontrados"),
                            counts.join(QStringLiteral(", ")));
    if (debts)
        text += QStringLiteral(" As dívidas são recalculadas pelas quotas ao abrir o Tesselmar.");
    return text;
}
