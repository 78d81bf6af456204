// Collections by direct debit over a small association with mandates in
// every state: who is debited for what and who is left out and why, the
// file a bank takes (checked against the pain.008 schema by xmllint), the
// sequence types across collections, dues never collected twice, the
// confirmation paying exactly the collected dues with receipts and right
// debts, returns typed in or read from a bank's answer putting them back,
// cancelling, refused dates and creditor data, and a file that cannot be
// written leaving nothing stored.
#include "data/sepa_collections.h"
#include "support/module_fixture.h"
#include "support/sepa_schema.h"
#include "support/test_installation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <future>
#include <thread>

namespace {

// Every due that owing() creates belongs to this year.
const int Y = 2026;
// Passed as the current day to planning and creation, so date rules are judged against a fixed day
// and not the clock.
const QDate Today(2026, 12, 14);         // a Monday
// Two days after Today, and accepted as a collection date by the plan, as plan() shows.
const QDate CollectionDay(2026, 12, 16); // a Wednesday
// The creditor's account and identifier are set on the association by makeClub and accepted as
// given. Rows of refused() replace them to trigger refusals.
const QString ClubIban = QStringLiteral("PT50000201231234567890154");
const QString CreditorId = QStringLiteral("PT73ZZZ123456");

// Collects dues up to month 11 of Y on CollectionDay. activity 0 takes every activity, as plan()
// shows: Ana's Remo due is included unless an activity is passed.
CollectionChoice november(qint64 activity = 0) { return {CollectionDay, Y, 11, activity}; }

// What a written file states, read back.
struct FileRead {
    // The group-header transaction count, as the file states it.
    int groupCount = 0;
    // The group-header control sum, converted to cents.
    qint64 groupSum = 0;
    // Taken from each PmtInf block's own header, keyed by the block's SeqTp.
    QMap<QString, QPair<int, qint64>> batches; // SeqTp -> NbOfTxs, CtrlSum
    // Built from the DrctDbtTxInf elements actually found. Equality with batches proves each
    // block's header matches its contents.
    QMap<QString, QPair<int, qint64>> counted; // SeqTp -> debits and their sum as found
    // Keyed by EndToEndId while reading, so a repeated id keeps one entry. Then sorted as text, so
    // the final order starts with the sequence type.
    QStringList debits;                        // "SeqTp name amount [amended]", by EndToEndId
    // In file order, with repeats kept, so it can be compared against the stored ids.
    QStringList endToEnd;
};

// Rounds after multiplying so a decimal amount such as 52.50 gives 5250 and not 5249 from binary
// floating point.
qint64 cents(const QString &amount) { return qRound64(amount.toDouble() * 100); }

// An unreadable file gives an all-zero FileRead, which then fails the count and sum comparisons.
FileRead readFile(const QString &path)
{
    FileRead out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    // A stack of open element names. Its slash-joined form lets suffixes such as GrpHdr/NbOfTxs
    // and PmtInf/NbOfTxs be told apart.
    QStringList where;
    // These keep the last value seen. seq set by a block's SeqTp applies to every transaction
    // after it until the next block.
    QString seq, e2e, amount, name, amended;
    QMap<QString, QString> byE2e;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            where << xml.name().toString();
            const QString path_ = where.join(QLatin1Char('/'));
            // readElementText reads through the element's end tag, so no end event follows for it.
            // The matched branch pops the stack itself to keep it balanced.
            const auto text = [&]() { return xml.readElementText(); };
            if (path_.endsWith(QLatin1String("GrpHdr/NbOfTxs")))
                out.groupCount = text().toInt();
            else if (path_.endsWith(QLatin1String("GrpHdr/CtrlSum")))
                out.groupSum = cents(text());
            else if (path_.endsWith(QLatin1String("PmtInf/NbOfTxs")))
                out.batches[QStringLiteral("?")].first = text().toInt();
            else if (path_.endsWith(QLatin1String("PmtInf/CtrlSum")))
                out.batches[QStringLiteral("?")].second = cents(text());
            else if (path_.endsWith(QLatin1String("PmtTpInf/SeqTp"))) {
                // In pain.008, a PmtInf's NbOfTxs and CtrlSum come before its PmtTpInf, so they
                // are first stored under "?" and moved under the SeqTp once it is known. For
                // example, NbOfTxs 2 and CtrlSum 2500 read under "?" become batches["RCUR"] = {2,
                // 2500}. A second block with the same SeqTp would overwrite the first.
                seq = text();
                out.batches[seq] = out.batches.take(QStringLiteral("?"));
            } else if (path_.endsWith(QLatin1String("PmtId/EndToEndId")))
                e2e = text();
            else if (path_.endsWith(QLatin1String("DrctDbtTxInf/InstdAmt")))
                amount = text();
            else if (path_.endsWith(QLatin1String("Dbtr/Nm")))
                name = text();
            else if (path_.endsWith(QLatin1String("MndtRltdInf/AmdmntInd")))
                amended = text();
            else
                continue;
            where.removeLast(); // readElementText consumed the end
        } else if (xml.isEndElement()) {
            // The end of each transaction is where its collected fields are complete, so the tally
            // and the text entry are made here.
            if (xml.name() == QLatin1String("DrctDbtTxInf")) {
                out.counted[seq].first += 1;
                out.counted[seq].second += cents(amount);
                // Builds entries such as "FRST Ana Sousa 52.50", with " amended" added when
                // AmdmntInd was true.
                byE2e.insert(e2e, QStringLiteral("%1 %2 %3%4")
                                      .arg(seq, name, amount,
                                           amended == QLatin1String("true") ? QStringLiteral(" amended") : QString()));
                out.endToEnd << e2e;
            }
            where.removeLast();
        }
    }
    // QMap values come in key order; the sort makes the list order independent of the ids.
    out.debits = byE2e.values();
    out.debits.sort();
    return out;
}

} // namespace

// Every slot builds a fresh fixture with makeClub. Files go into one temporary directory, each
// under its own name, so slots do not overwrite each other's files.
class TestSepaCollections : public QObject {
    Q_OBJECT

    struct Club {
        // Ids of the two activities.
        qint64 vela = 0, remo = 0;
        // Ids of the eleven members, all enrolled in vela.
        qint64 ana = 0, rui = 0, eva = 0, ze = 0, lia = 0, rita = 0, to = 0, nuno = 0, rosa = 0, joao = 0, maria = 0;
        // Ids of the dues that later checks single out.
        qint64 anaJan = 0, anaMar = 0, anaDec = 0, anaRemo = 0, ruiOct = 0, evaYear = 0, joaoFeb = 0;
    };

    // The INSERT…SELECT copies the member's id and name into the mandate, so the debtor name is
    // the member's name. Empty text and null dates are bound as typed NULLs. The id is read back
    // as MAX(id), the row just inserted.
    static qint64 mandate(ModuleFixture &f, qint64 member, const QString &iban, const QString &reference,
                          const QDate &signedOn, const QString &type = QStringLiteral("RCUR"),
                          const QDate &revoked = {}, bool used = false, const QString &collectedIban = {},
                          const QString &bic = {})
    {
        f->_db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, bic, referencia, data_assinatura, tipo, "
                    "data_revogacao, usado, iban_cobrado) SELECT id, nome, ?, ?, ?, ?, ?, ?, ?, ? FROM socio WHERE "
                    "id = ?",
                    {iban, bic.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(bic), reference,
                     signedOn.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(signedOn), type,
                     revoked.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(revoked), used ? 1 : 0,
                     collectedIban.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(collectedIban),
                     member});
        return f.scalar("SELECT MAX(id) FROM sepa_mandato").toLongLong();
    }

    // The enrolment must be selected before addDue, which adds the due to the selected enrolment.
    // The new due's id is returned.
    static qint64 owing(ModuleFixture &f, qint64 activity, qint64 member, int month, double amount, double paid = 0)
    {
        f.selectEnrolment(activity, member);
        return f.addDue(Y, month, amount, paid);
    }

    // Builds one association with members whose mandates cover each case the plan must handle. All
    // dues are in year Y.
    static Club makeClub(ModuleFixture &f)
    {
        Club c;
        f.addAssociation(QStringLiteral("Clube Naval de Sesimbra"));
        // No WHERE clause is used, because the fixture holds the one association just added.
        f->_db.exec("UPDATE associacao SET iban = ?, bic = 'BCOMPTPL', sepa_id_credor = ?", {ClubIban, CreditorId});
        c.vela = f.addActivity("Vela");
        c.remo = f.addActivity("Remo");
        const QDate signedOn(2025, 5, 2);
        // Adds a member and enrols them in vela. Only Ana gets a second enrolment, in remo.
        const auto member = [&](const char *name, qint64 &id) {
            id = f.addMember(QString::fromUtf8(name));
            f.addEnrolment(c.vela, id);
        };
        member("Ana Sousa", c.ana);
        member("Rui Dias", c.rui);
        member("Eva Lopes", c.eva);
        member("Zé Reis", c.ze);
        member("Lia Matos", c.lia);
        member("Rita Neves", c.rita);
        member("Tó Lima", c.to);
        member("Nuno Faria", c.nuno);
        member("Rosa Pinto", c.rosa);
        member("João Conceição", c.joao);
        member("Maria Costa", c.maria);
        f.addEnrolment(c.remo, c.ana);
        // This number is what the plan reports as memberNumber and puts in the remittance text.
        f->_db.exec("UPDATE socio SET codigo_interno = '00123' WHERE id = ?", {c.ana});

        // Ana: her first debit, three months (one partly paid) and another
        // activity's due; December falls after the collection's month.
        c.anaJan = owing(f, c.vela, c.ana, 1, 12.5);
        // February's 12.50 is owed in full.
        owing(f, c.vela, c.ana, 2, 12.5);
        // March is partly paid: 5 of 12.50, leaving 7.50. With January 12.50, February 12.50 and
        // Remo 20.00, Ana's debit is 52.50, that is 5250 cents.
        c.anaMar = owing(f, c.vela, c.ana, 3, 12.5, 5);
        // Month 12 lies after november()'s month 11, so this due stays out of the collection.
        c.anaDec = owing(f, c.vela, c.ana, 12, 12.5);
        // Only Remo due; it appears alone when the plan is limited to c.remo.
        c.anaRemo = owing(f, c.remo, c.ana, 6, 20);
        // An unused recurrent mandate, so the first debit goes as FRST. It carries a BIC, which
        // the plan passes on as debtorBic.
        mandate(f, c.ana, "PT50003500010000000000111", "00123-1", signedOn, "RCUR", {}, false, {}, "CGDIPTPL");
        // Rui: collected before from the same account.
        c.ruiOct = owing(f, c.vela, c.rui, 10, 10);
        // Already used, and last collected from the same account, so the debit goes as plain RCUR
        // for 10.00.
        mandate(f, c.rui, "PT50000700010000000000302", "RUI-1", signedOn, "RCUR", {}, true,
                "PT50000700010000000000302");
        // Eva: a one-off mandate, for the year's due.
        c.evaYear = owing(f, c.vela, c.eva, 1, 30);
        // The month label becomes 'Anual', which the remittance text then shows as "2026 Anual".
        f->_db.exec("UPDATE quotas_socios SET mes = 'Anual' WHERE id = ?", {c.evaYear});
        // An unused one-off mandate gives an OOFF debit of 30.00.
        mandate(f, c.eva, "PT50001800030000000000630", "EVA-1", signedOn, "OOFF");
        // Left out: revoked, a wrong IBAN, no signature, a one-off spent.
        owing(f, c.vela, c.ze, 1, 10);
        // Revoked on 2026-06-01, before the collection date, so the member is left out with a
        // reason about revocation.
        mandate(f, c.ze, "PT50001000010000000000770", "ZE-1", signedOn, "RCUR", QDate(2026, 6, 1));
        owing(f, c.vela, c.lia, 1, 10);
        // The plan refuses this IBAN and leaves the member out with a reason naming IBAN.
        mandate(f, c.lia, "PT50000201231234567890155", "LIA-1", signedOn);
        owing(f, c.vela, c.rita, 1, 10);
        // A null signature date leaves the member out for lack of a signature.
        mandate(f, c.rita, "PT50003600010000000000849", "RITA-1", QDate());
        owing(f, c.vela, c.to, 1, 10);
        // A one-off mandate already marked used cannot be debited again.
        mandate(f, c.to, "PT50003600010000000000849", "TO-1", signedOn, "OOFF", {}, true);
        // Nuno owes nothing; Rosa owes but pays otherwise.
        owing(f, c.vela, c.nuno, 1, 10, 10);
        // Fully paid dues mean nothing to debit. The member is neither debited nor listed as left
        // out, which keeps leftOut at 4.
        mandate(f, c.nuno, "PT50003500020000000000290", "NUNO-1", signedOn);
        // No mandate at all. This member is not in leftOut either, until plan() adds a mandate for
        // her.
        owing(f, c.vela, c.rosa, 1, 10);
        // João moved to another bank, Maria to another account of hers.
        c.joaoFeb = owing(f, c.vela, c.joao, 2, 15);
        // Used, but last collected from a different account. The plan marks it amended and
        // bankChanged, and sends it as FRST.
        mandate(f, c.joao, "PT50003500020000000000290", "JOAO-1", signedOn, "RCUR", {}, true,
                "PT50003300010000000000478");
        owing(f, c.vela, c.maria, 2, 15);
        // Also collected before from a different account, but the plan marks it amended only,
        // keeps RCUR and reports the old account as originalIban.
        mandate(f, c.maria, "PT50003300010000000000575", "MARIA-1", signedOn, "RCUR", {}, true,
                "PT50003300010000000000478");
        return c;
    }

    // Renders each planned debit as "name cents sequence[ amended][ bank]", in the plan's order.
    static QStringList debits(const CollectionPlan &plan)
    {
        QStringList out;
        for (const PlannedDebit &p : plan.debits)
            out << QStringLiteral("%1 %2 %3%4%5")
                       .arg(p.memberName)
                       .arg(p.debit.amountCents)
                       .arg(p.debit.sequence, p.debit.amended ? QStringLiteral(" amended") : QString(),
                            p.debit.bankChanged ? QStringLiteral(" bank") : QString());
        return out;
    }

    // An empty string means the member is not listed, so a contains() check on it fails.
    static QString leftOut(const CollectionPlan &plan, qint64 member)
    {
        for (const LeftOutMember &m : plan.leftOut)
            if (m.member == member)
                return m.reason;
        return QString();
    }

    // Each due's payment as stored: paid, owed, settled, paid on.
    static QMap<qint64, QString> dues(ModuleFixture &f)
    {
        // Maps each due id to "paid/owed/settled/date". Amounts are in rounded cents so float
        // columns compare exactly. A NULL date gives an empty last part, as in "0/3000/0/".
        QMap<qint64, QString> out;
        QSqlQuery q = f->_db.exec("SELECT id, ROUND(total_pago * 100), ROUND(total_divida * 100), enabled, "
                                  "data_pagamento FROM quotas_socios");
        while (q.next())
            out.insert(q.value(0).toLongLong(), QStringLiteral("%1/%2/%3/%4")
                                                    .arg(q.value(1).toLongLong())
                                                    .arg(q.value(2).toLongLong())
                                                    .arg(q.value(3).toInt())
                                                    .arg(q.value(4).toDate().toString(Qt::ISODate)));
        return out;
    }

    // The stored debts of enrolments and members that differ from what
    // their fallen-due dues make them.
    static int wrongDebts(ModuleFixture &f)
    {
        // The same fallen-due condition is spliced into both subqueries, so enrolment debts and
        // member debts are judged by one rule.
        const QString fallen = FallenDueCondition();
        // Counts enrolments plus members whose stored debt, in cents, differs from the sum of
        // their fallen-due dues. 0 means every stored debt agrees.
        return f
            .scalar("SELECT (SELECT COUNT(*) FROM modalidade_socio ms WHERE ROUND(COALESCE(ms.divida, 0) * 100) "
                    "<> (SELECT COALESCE(SUM(ROUND(total_divida * 100)), 0) FROM quotas_socios WHERE id_socio "
                    "= ms.id_socio AND id_modalidade = ms.id_modalidade AND " +
                    fallen +
                    ")) + (SELECT COUNT(*) FROM socio s WHERE ROUND(COALESCE(s.divida, 0) * 100) <> (SELECT "
                    "COALESCE(SUM(ROUND(total_divida * 100)), 0) FROM quotas_socios WHERE id_socio = s.id AND " +
                    fallen + "))")
            .toInt();
    }

    // When no line exists, the NULL scalar converts to 0.
    static qint64 lineOf(ModuleFixture &f, qint64 collection, qint64 member)
    {
        return f
            .scalar(QStringLiteral("SELECT id FROM sepa_cobranca_linha WHERE id_cobranca = %1 AND id_socio = %2")
                        .arg(collection)
                        .arg(member))
            .toLongLong();
    }

    // Creates the collection as of Today. The check runs inside an immediately called lambda
    // because QVERIFY2 expands to a bare return, which cannot appear in a function that returns a
    // value. On failure the slot is marked failed and the caller still gets the result.
    static CreatedCollection create(ModuleFixture &f, const QString &file, const CollectionChoice &choice = november())
    {
        const CreatedCollection made = CreateCollection(f.dm(), choice, file, Today);
        [&]() { QVERIFY2(made.id > 0, qPrintable(made.error)); }();
        return made;
    }

    // Total rows across the three collection tables. 0 proves a refused or failed creation kept
    // nothing.
    static int storedRows(ModuleFixture &f)
    {
        return f
            .scalar("SELECT (SELECT COUNT(*) FROM sepa_cobranca) + (SELECT COUNT(*) FROM sepa_cobranca_linha) + "
                    "(SELECT COUNT(*) FROM sepa_cobranca_quota)")
            .toInt();
    }

    // Removed with its contents when the object is destroyed, after all slots have run.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        // Every slot writes its files here, so an invalid directory stops the run at the start.
        QVERIFY(dir.isValid());
    }

    void plan()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Planning only reads; it writes no file and stores nothing.
        CollectionPlan p = PlanCollection(f.dm(), november(), Today);
        QVERIFY2(p.blocking.isEmpty(), qPrintable(p.blocking.join('\n')));
        // Debits are in name order. Ana: 12.50+12.50+7.50+20.00 = 52.50 as FRST; Eva 30.00 OOFF;
        // João 15.00 FRST, amended and with a bank change; Maria 15.00 RCUR amended; Rui 10.00
        // RCUR.
        QCOMPARE(debits(p),
                 (QStringList{"Ana Sousa 5250 FRST", "Eva Lopes 3000 OOFF", "João Conceição 1500 FRST amended bank",
                              "Maria Costa 1500 RCUR amended", "Rui Dias 1000 RCUR"}));
        // 5250 + 3000 + 1500 + 1500 + 1000 = 12250 cents.
        QCOMPARE(p.totalCents, 12250);
        QVERIFY(p.canWrite());
        const PlannedDebit &ana = p.debits.first();
        // Ana's debit covers January, February, March and the Remo due; December is not included.
        QCOMPARE(ana.dues.size(), 4);
        QVERIFY(!ana.dues.contains(c.anaDec));
        QCOMPARE(ana.memberNumber, "00123");
        // The remittance groups the months as a range and carries the member number.
        QVERIFY2(ana.debit.remittance.contains("Jan-Mar") && ana.debit.remittance.contains("00123"),
                 qPrintable(ana.debit.remittance));
        QCOMPARE(ana.debit.debtorBic, "CGDIPTPL");
        QVERIFY2(p.debits[1].debit.remittance.contains("2026 Anual"), qPrintable(p.debits[1].debit.remittance));
        // debits[3] is Maria's debit. originalIban is the account the mandate was last collected
        // from.
        QCOMPARE(p.debits[3].debit.originalIban, "PT50003300010000000000478");
        // The plan keeps the accented name. The written file shows it without accents, as
        // filesAndSequencesAcrossCollections reads back.
        QCOMPARE(p.debits[2].debit.debtorName, "João Conceição");

        // Zé, Lia, Rita and Tó are left out. Nuno owes nothing, and Rosa has no mandate.
        QCOMPARE(p.leftOut.size(), 4);
        QVERIFY2(leftOut(p, c.ze).contains("revogada"), qPrintable(leftOut(p, c.ze)));
        QVERIFY2(leftOut(p, c.lia).contains("IBAN"), qPrintable(leftOut(p, c.lia)));
        QVERIFY2(leftOut(p, c.rita).contains("assinatura"), qPrintable(leftOut(p, c.rita)));
        QVERIFY2(leftOut(p, c.to).contains("utilizada"), qPrintable(leftOut(p, c.to)));

        // What the bank would refuse in one debit leaves that member out.
        mandate(f, c.rosa, "PT50003600010000000000849", "ROSA-1", CollectionDay.addDays(1));
        p = PlanCollection(f.dm(), november(), Today);
        // The same five debits remain; only Rosa joins the left-out list, and nothing blocks the
        // collection.
        QCOMPARE(p.debits.size(), 5);
        QCOMPARE(p.leftOut.size(), 5);
        // Left-out members are sorted by name: Lia, Rita, Rosa, Tó, Zé, which puts Rosa at index
        // 2.
        QCOMPARE(p.leftOut[2].member, c.rosa); // in the order of the names
        QVERIFY2(leftOut(p, c.rosa).contains("depois da data da cobrança"), qPrintable(leftOut(p, c.rosa)));
        QVERIFY(p.blocking.isEmpty());

        // One activity's dues only.
        p = PlanCollection(f.dm(), november(c.remo), Today);
        QCOMPARE(debits(p), QStringList{"Ana Sousa 2000 FRST"});
        QVERIFY(p.leftOut.isEmpty());
        // Up to an earlier month: fewer dues.
        p = PlanCollection(f.dm(), {CollectionDay, Y, 1, 0}, Today);
        QCOMPARE(debits(p), (QStringList{"Ana Sousa 1250 FRST", "Eva Lopes 3000 OOFF"}));
    }

    void refused_data()
    {
        // sql alters the creditor data before planning; an empty value leaves it as is.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date");
        // Text the blocking messages must contain. An empty value matches any message, which is
        // used for the date rows.
        QTest::addColumn<QString>("says");
        // The first acceptable date the plan must offer. It is invalid for rows where the date is
        // not the problem.
        QTest::addColumn<QDate>("suggested");
        // An empty statement, for rows that only change dates.
        const QString none;
        // Rows up to the BIC change only the creditor's data, so a date is never suggested for
        // them.
        QTest::newRow("no creditor id") << "UPDATE associacao SET sepa_id_credor = NULL" << Today << CollectionDay
                                        << "identificador de credor" << QDate();
        QTest::newRow("creditor id check digits") << "UPDATE associacao SET sepa_id_credor = 'PT74ZZZ123456'" << Today
                                                  << CollectionDay << "identificador de credor" << QDate();
        QTest::newRow("no IBAN") << "UPDATE associacao SET iban = ''" << Today << CollectionDay << "IBAN" << QDate();
        QTest::newRow("IBAN check digits") << "UPDATE associacao SET iban = 'PT51000201231234567890154'" << Today
                                           << CollectionDay << "IBAN" << QDate();
        QTest::newRow("IBAN letters in the NIB") << "UPDATE associacao SET iban = 'PT5000020123123456789015A'" << Today
                                                 << CollectionDay << "IBAN" << QDate();
        QTest::newRow("BIC") << "UPDATE associacao SET bic = 'BC0M'" << Today << CollectionDay << "BIC" << QDate();
        QTest::newRow("no name") << "UPDATE associacao SET nome = ''" << Today << CollectionDay << "nome" << QDate();
        // Easter 2027 falls on 28 March. 26 March is Good Friday, then come the weekend and Easter
        // Monday the 29th, so the first acceptable date is the 30th.
        QTest::newRow("Good Friday 2027")
            << none << QDate(2027, 3, 24) << QDate(2027, 3, 26) << "" << QDate(2027, 3, 30);
        // Easter 2028 falls on 16 April, so Monday the 17th is refused and Tuesday the 18th is
        // suggested.
        QTest::newRow("Easter Monday 2028")
            << none << QDate(2028, 4, 12) << QDate(2028, 4, 17) << "" << QDate(2028, 4, 18);
        // Saturday 19 December 2026 moves to Monday the 21st.
        QTest::newRow("Saturday") << none << Today << QDate(2026, 12, 19) << "" << QDate(2026, 12, 21);
        // A collection dated today is refused; the next day, Tuesday the 15th, is suggested.
        QTest::newRow("today") << none << Today << Today << "" << QDate(2026, 12, 15);
        // Friday 25 December 2026 is refused, the 26th falls on a Saturday, so Monday the 28th is
        // suggested.
        QTest::newRow("Christmas") << none << Today << QDate(2026, 12, 25) << "" << QDate(2026, 12, 28);
    }

    // Blocking problems: nothing is written or stored; a refused date comes
    // with the first date that can be.
    void refused()
    {
        QFETCH(QString, sql);
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        QFETCH(QString, says);
        QFETCH(QDate, suggested);
        ModuleFixture f;
        makeClub(f);
        // Only the creditor-data rows run a statement.
        if (!sql.isEmpty())
            f->_db.exec(sql);
        CollectionChoice choice = november();
        // Only the collection date differs from november(); the month and activities stay the
        // same.
        choice.collectionDate = date;
        const CollectionPlan p = PlanCollection(f.dm(), choice, today);
        QVERIFY(!p.canWrite());
        // The messages are joined before searching, so the expected text may be in any one of
        // them.
        QVERIFY2(p.blocking.join(' ').contains(says), qPrintable(p.blocking.join('\n')));
        QCOMPARE(p.suggestedDate, suggested);
        QCOMPARE(p.debits.size(), 5); // the debits are still shown, to mend the rest

        // The data tag makes the file name unique per row, so a file left by one row cannot hide a
        // failure in another.
        const QString file = dir.filePath(QStringLiteral("refused-%1.xml").arg(QTest::currentDataTag()));
        const CreatedCollection made = CreateCollection(f.dm(), choice, file, today);
        QCOMPARE(made.id, 0);
        QVERIFY(!made.error.isEmpty());
        // A blocked creation must not leave a file behind.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(storedRows(f), 0);
        if (suggested.isValid()) {
            // The suggestion serves.
            choice.collectionDate = suggested;
            // The suggested date must itself pass, or suggesting it would lead to another refusal.
            QVERIFY(PlanCollection(f.dm(), choice, today).canWrite());
        }
    }

    // Every file validates and its sums agree; FRST then RCUR once the first
    // was sent, one-off mandates spent; a second collection before the
    // answer collects nothing twice.
    void filesAndSequencesAcrossCollections()
    {
        // Validation needs the schema file; without it the slot is skipped, not failed.
        if (Pain008SchemaFile().isEmpty())
            QSKIP("The pain.008.001.02 schema is not beside the project (../shared/schemas).");
        ModuleFixture f;
        const Club c = makeClub(f);
        // Validates the file against the pain.008 schema, and checks that the header and each
        // batch agree with the transactions found. It also checks that the stored line and due
        // amounts add up to the total, and that the file's EndToEndIds are exactly the stored
        // ones.
        const auto check = [&](const QString &file, const CreatedCollection &made) {
            const QString errors = Pain008ValidationErrors(file);
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            const FileRead r = readFile(file);
            QCOMPARE(r.groupCount, made.debits);
            QCOMPARE(r.groupSum, made.totalCents);
            // For each SeqTp, the stated count and sum must equal what was counted from the
            // transactions.
            QVERIFY(r.batches == r.counted);
            QCOMPARE(f.scalar(QStringLiteral("SELECT SUM(montante_centimos) FROM sepa_cobranca_linha WHERE "
                                             "id_cobranca = %1")
                                  .arg(made.id))
                         .toLongLong(),
                     made.totalCents);
            QCOMPARE(f.scalar(QStringLiteral("SELECT SUM(cq.montante_centimos) FROM sepa_cobranca_quota cq JOIN "
                                             "sepa_cobranca_linha l ON l.id = cq.id_linha WHERE l.id_cobranca = %1")
                                  .arg(made.id))
                         .toLongLong(),
                     made.totalCents);
            QStringList stored;
            for (const CollectionLine &l : CollectionLines(f.dm(), made.id))
                stored << l.endToEndId;
            stored.sort();
            QStringList inFile = r.endToEnd;
            inFile.sort();
            QCOMPARE(inFile, stored);
        };

        const QString first = dir.filePath("first.xml");
        const CreatedCollection one = create(f, first);
        QCOMPARE(one.debits, 5);
        QCOMPARE(one.totalCents, 12250);
        check(first, one);
        // The file spells the names without accents, and the amounts are in euros with two
        // decimals.
        QCOMPARE(readFile(first).debits,
                 (QStringList{"FRST Ana Sousa 52.50", "FRST Joao Conceicao 15.00 amended", "OOFF Eva Lopes 30.00",
                              "RCUR Maria Costa 15.00 amended", "RCUR Rui Dias 10.00"}));
        const std::optional<CollectionSummary> summary = FindCollection(f.dm(), one.id);
        QVERIFY(summary);
        QCOMPARE(summary->state, CollectionSent);
        // The message id is "TSM", the creation time as yyyyMMddHHmmss, a dash and the collection
        // id.
        QCOMPARE(summary->messageId,
                 QStringLiteral("TSM%1-%2").arg(summary->created.toString("yyyyMMddHHmmss")).arg(one.id));
        // The stored file path is absolute, whatever form the caller passed.
        QCOMPARE(summary->file, QFileInfo(first).absoluteFilePath());

        // Before the bank answers: only new dues are collected, and the
        // mandates go as recurrent now that their first debit was sent
        // (João's change of account went with it).
        const qint64 anaApr = owing(f, c.vela, c.ana, 4, 12.5);
        // New dues for April are added while the first collection still awaits the bank's answer.
        const qint64 joaoApr = owing(f, c.vela, c.joao, 4, 15);
        const QString second = dir.filePath("second.xml");
        CreatedCollection two = create(f, second);
        // Only the April dues are collected, since the older ones are in the first collection.
        // Both go as RCUR, because sending the FRST counts as the mandate's first use.
        QCOMPARE(debits(two.plan), (QStringList{"Ana Sousa 1250 RCUR", "João Conceição 1500 RCUR"}));
        // Sending the first file already spent Eva's one-off mandate.
        QVERIFY(leftOut(two.plan, c.eva).contains("utilizada"));
        // Rui has nothing new to collect, and his reason says so.
        QVERIFY(leftOut(two.plan, c.rui).contains("nulo"));
        check(second, two);
        // The second collection holds exactly the two April dues, in id order.
        QCOMPARE(f.scalar(QStringLiteral("SELECT GROUP_CONCAT(cq.id_quota ORDER BY cq.id_quota) FROM "
                                         "sepa_cobranca_quota cq JOIN sepa_cobranca_linha l ON l.id = cq.id_linha "
                                         "WHERE l.id_cobranca = %1")
                              .arg(two.id))
                     .toString(),
                 QStringLiteral("%1,%2").arg(anaApr).arg(joaoApr));
        // No due appears in more than one collection line.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM (SELECT id_quota FROM sepa_cobranca_quota GROUP BY id_quota HAVING "
                          "COUNT(*) > 1) x")
                     .toInt(),
                 0);
        // Nothing left: no third file.
        const CreatedCollection nothing = CreateCollection(f.dm(), november(), dir.filePath("nothing.xml"), Today);
        // When there is nothing to collect, CreateCollection returns id 0 and writes no file.
        QCOMPARE(nothing.id, 0);
        QVERIFY(!QFile::exists(dir.filePath("nothing.xml")));

        // Answered: mandates used go as RCUR, the changed account is the
        // collected one now, the one-off mandate is spent.
        QVERIFY(ConfirmCollection(f.dm(), one.id, false).refusal.isEmpty());
        QVERIFY(ConfirmCollection(f.dm(), two.id, false).refusal.isEmpty());
        // A May due of 8.00 is added for each of four members.
        for (qint64 m : {c.ana, c.eva, c.joao, c.rui})
            owing(f, c.vela, m, 5, 8);
        const QString third = dir.filePath("third.xml");
        // The third collection is made while the first two are confirmed.
        const CreatedCollection three = create(f, third);
        check(third, three);
        // Eva is not debited. João's debit is no longer amended, because his collected account was
        // updated by the first collection.
        QCOMPARE(readFile(third).debits,
                 (QStringList{"RCUR Ana Sousa 8.00", "RCUR Joao Conceicao 8.00", "RCUR Rui Dias 8.00"}));
        QVERIFY(leftOut(three.plan, c.eva).contains("utilizada"));
        // Collections are listed newest first.
        QCOMPARE(Collections(f.dm()).size(), 3);
        QCOMPARE(Collections(f.dm()).first().id, three.id);
    }

    // Confirming pays exactly what was collected: to what each due still
    // owes (a payment at the desk meanwhile is told), by "Débito Directo"
    // (added to the means of payment), on the collection date, with one
    // receipt per member and the debts right.
    void confirmPaysTheCollectedDues()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Snapshot of every due before the collection, to show which dues confirmation leaves
        // untouched.
        const QMap<qint64, QString> before = dues(f);
        // The fixture's debts are consistent before anything is collected, so any later mismatch
        // comes from confirming.
        QCOMPARE(wrongDebts(f), 0);
        const CreatedCollection made = create(f, dir.filePath("confirm.xml"));
        // With the means of payment removed, confirmation must create it again, as checked after
        // confirming.
        f->_db.exec("DELETE FROM pagamento_tipo WHERE nome = 'Débito Directo'");
        f->_db.exec("INSERT INTO pagamento_tipo (nome) VALUES ('Numerário')");
        const qint64 cash = f.scalar("SELECT MAX(id) FROM pagamento_tipo").toLongLong();
        // Rui's due is settled at the desk in cash after the file was made, before the bank's
        // answer.
        f->_db.exec("UPDATE quotas_socios SET total_pago = 10, total_divida = 0, enabled = 1, data_pagamento = "
                    "'2026-12-15', id_pagamento_tipo = ? WHERE id = ?",
                    {cash, c.ruiOct});

        // paidDues 7 is Ana's four dues plus one each for Eva, João and Maria. Rui's due was
        // already paid at the desk, so it is not counted.
        const ConfirmOutcome out = ConfirmCollection(f.dm(), made.id, true);
        QVERIFY2(out.refusal.isEmpty(), qPrintable(out.refusal));
        QCOMPARE(out.paidDues, 7);
        // Five members were debited, but only four got a receipt; Rui's line paid nothing.
        QCOMPARE(out.members, 5);
        QCOMPARE(out.receipts, 4);
        // The single note is about Rui's desk payment.
        QCOMPARE(out.notes.size(), 1);
        QVERIFY2(out.notes.first().contains("Rui Dias"), qPrintable(out.notes.first()));

        const qint64 means = f.scalar("SELECT id FROM pagamento_tipo WHERE nome = 'Débito Directo'").toLongLong();
        QVERIFY(means > 0);
        const QMap<qint64, QString> after = dues(f);
        QList<qint64> collected;
        QSqlQuery q = f->_db.exec("SELECT id_quota FROM sepa_cobranca_quota");
        while (q.next())
            collected << q.value(0).toLongLong();
        // Eight dues were collected: Ana's four and one each for Eva, João, Maria and Rui.
        QCOMPARE(collected.size(), 8);
        // Each due falls into one of three groups: Rui's keeps its desk payment and cash means;
        // other collected dues are fully paid on the collection date by direct debit; uncollected
        // dues match the snapshot.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const qint64 due = it.key();
            if (due == c.ruiOct) {
                QCOMPARE(it.value(), "1000/0/1/2026-12-15");
                QCOMPARE(f.scalar(QStringLiteral("SELECT id_pagamento_tipo FROM quotas_socios WHERE id = %1").arg(due))
                             .toLongLong(),
                         cash);
            } else if (collected.contains(due)) {
                QVERIFY2(it.value().endsWith("/0/1/2026-12-16"), qPrintable(it.value()));
                QCOMPARE(f.scalar(QStringLiteral("SELECT id_pagamento_tipo FROM quotas_socios WHERE id = %1").arg(due))
                             .toLongLong(),
                         means);
            } else {
                QCOMPARE(it.value(), before.value(due));
            }
        }
        // March now shows the full 12.50 paid: the earlier 5.00 plus 7.50 from the debit.
        QCOMPARE(after.value(c.anaMar), "1250/0/1/2026-12-16");
        QCOMPARE(wrongDebts(f), 0);
        // Ana still owes 12.50, December's due, which the collection did not include.
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT ROUND(divida * 100) FROM socio WHERE id = %1").arg(c.ana)).toLongLong(),
            1250); // December's due
        // A later return takes off only what the debit paid.
        QCOMPARE(
            f.scalar(
                 QStringLiteral("SELECT montante_centimos FROM sepa_cobranca_quota WHERE id_quota = %1").arg(c.ruiOct))
                .toLongLong(),
            0);

        // Ana's receipt: her four dues, the amount paid, the means.
        const qint64 receipt = f.scalar(QStringLiteral("SELECT id_recibo FROM sepa_cobranca_linha WHERE id = %1")
                                            .arg(lineOf(f, made.id, c.ana)))
                                   .toLongLong();
        // Ana's line records the receipt made for her.
        QVERIFY(receipt > 0);
        // One receipt detail per collected due.
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT COUNT(*) FROM recibo_details WHERE id_recibo = %1").arg(receipt)).toInt(),
            4);
        // The receipt shows 57.50: the four dues' full amounts (12.50 × 3 + 20.00). That is 5.00
        // more than the 52.50 debited, because March's earlier part payment is included.
        QCOMPARE(f.scalar(QStringLiteral("SELECT ROUND(montante * 100) FROM recibo_header WHERE id = %1").arg(receipt))
                     .toLongLong(),
                 5750);
        QCOMPARE(f.scalar(QStringLiteral("SELECT nome_socio FROM recibo_header WHERE id = %1").arg(receipt)).toString(),
                 "Ana Sousa");
        // The receipt's amount in words names the means of payment and the amount in Portuguese.
        const QString text =
            f.scalar(QStringLiteral("SELECT montante_extenso FROM recibo_header WHERE id = %1").arg(receipt))
                .toString();
        QVERIFY2(text.contains("Débito Directo") && text.contains("Cinquenta e Sete Euros e Cinquenta"),
                 qPrintable(text));
        // Rui's debit paid nothing, so his line has no receipt.
        QCOMPARE(f.scalar(QStringLiteral("SELECT id_recibo FROM sepa_cobranca_linha WHERE id = %1")
                              .arg(lineOf(f, made.id, c.rui)))
                     .toLongLong(),
                 0);

        // The mandates used: the account collected kept.
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(id_socio ORDER BY id_socio) FROM sepa_mandato WHERE usado = 1 AND "
                          "iban_cobrado = iban")
                     .toString(),
                 QStringLiteral("%1,%2,%3,%4,%5").arg(c.ana).arg(c.rui).arg(c.eva).arg(c.joao).arg(c.maria));
        // Confirmation moves the collection to the confirmed state.
        const std::optional<CollectionSummary> s = FindCollection(f.dm(), made.id);
        QCOMPARE(s->state, CollectionConfirmed);
        // Every line of the collection is marked collected, Rui's included.
        for (const CollectionLine &l : CollectionLines(f.dm(), made.id))
            QCOMPARE(l.state, DebitCollected);

        // Once only.
        QVERIFY(!ConfirmCollection(f.dm(), made.id, true).refusal.isEmpty());
        // The refused second confirmation made no new receipts.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM recibo_header").toInt(), 4);
    }

    // A return after confirming puts the dues back as they were, cancels the
    // receipt and leaves the debts right; one before confirming only marks
    // the line, and its dues are collectable again.
    void returns()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Snapshot before anything is collected, against which returned dues are compared.
        const QMap<qint64, QString> before = dues(f);
        const CreatedCollection made = create(f, dir.filePath("returns.xml"));
        // Rui paid at the desk meanwhile: the debit paid his due nothing.
        f->_db.exec("UPDATE quotas_socios SET total_pago = 10, total_divida = 0, enabled = 1, data_pagamento = "
                    "'2026-12-15' WHERE id = ?",
                    {c.ruiOct});
        // Rui's due as the desk payment left it, to show a later return does not undo that
        // payment.
        const QString ruiPaid = dues(f).value(c.ruiOct);
        // Returns are recorded after confirming, so they must undo payments.
        QVERIFY(ConfirmCollection(f.dm(), made.id, true).refusal.isEmpty());
        const qint64 anaLine = lineOf(f, made.id, c.ana);
        const qint64 receipt =
            f.scalar(QStringLiteral("SELECT id_recibo FROM sepa_cobranca_linha WHERE id = %1").arg(anaLine))
                .toLongLong();

        // The reason code is given in lower case and stored in upper case, as the later checks
        // show.
        ReturnOutcome r = ReturnDebit(f.dm(), anaLine, "am04", QDate(2026, 12, 20));
        QVERIFY2(r.refusal.isEmpty(), qPrintable(r.refusal));
        QCOMPARE(r.memberName, "Ana Sousa");
        QCOMPARE(r.reasonText, ReturnReasonText("AM04"));
        // AM04 does not suggest revoking the mandate; MD01 does.
        QVERIFY(!r.suggestRevoking);
        // Ana's three vela and remo dues are back exactly as before the collection, including
        // March's earlier 5.00.
        const QMap<qint64, QString> after = dues(f);
        for (qint64 due : {c.anaJan, c.anaMar, c.anaRemo})
            QCOMPARE(after.value(due), before.value(due));
        // Reads the returned receipt's enabled flag.
        QCOMPARE(f.scalar(QStringLiteral("SELECT enabled FROM recibo_header WHERE id = %1").arg(receipt)).toInt(), 1);
        // The receipt's cancellation reason carries the return code.
        QVERIFY(f.scalar(QStringLiteral("SELECT motivo_anulacao FROM recibo_header WHERE id = %1").arg(receipt))
                    .toString()
                    .contains("AM04"));
        // Putting the dues back also restored the debts.
        QCOMPARE(wrongDebts(f), 0);
        // Ana's line is found among the collection's lines by its id.
        CollectionLine line;
        for (const CollectionLine &l : CollectionLines(f.dm(), made.id))
            if (l.id == anaLine)
                line = l;
        // The line records its state, its code and the date of the return.
        QCOMPARE(line.state, DebitReturned);
        QCOMPARE(line.reason, "AM04");
        QCOMPARE(line.returnedOn, QDate(2026, 12, 20));
        // The collection counts one return, worth the 52.50 debited, not the 57.50 on the receipt.
        QCOMPARE(FindCollection(f.dm(), made.id)->returned, 1);
        QCOMPARE(FindCollection(f.dm(), made.id)->returnedCents, 5250);
        // A line already returned cannot be returned again.
        QVERIFY(!ReturnDebit(f.dm(), anaLine, "AM04").refusal.isEmpty());

        // Rui's return keeps what he paid at the desk; MD01 suggests revoking.
        r = ReturnDebit(f.dm(), lineOf(f, made.id, c.rui), "MD01");
        // MD01 suggests revoking the mandate.
        QVERIFY(r.suggestRevoking);
        // The return takes back only what the debit paid, which for Rui was nothing; his desk
        // payment stays.
        QCOMPARE(dues(f).value(c.ruiOct), ruiPaid);

        // Ana's dues are collectable again, as a recurrent debit.
        QCOMPARE(debits(PlanCollection(f.dm(), november(), Today)), QStringList{"Ana Sousa 5250 RCUR"});

        // Before confirming: the line is marked, the dues are untouched and
        // collectable again; confirming leaves them unpaid.
        const CreatedCollection next = create(f, dir.filePath("returns-2.xml"));
        // Dues as they are while the new collection waits for the bank.
        const QMap<qint64, QString> pending = dues(f);
        // A return before confirming only marks the line.
        QVERIFY(ReturnDebit(f.dm(), lineOf(f, next.id, c.ana), "MS02").refusal.isEmpty());
        // No due changed with that early return.
        QCOMPARE(dues(f), pending);
        // The dues of a line returned before confirming can be planned again, still as RCUR.
        QCOMPARE(debits(PlanCollection(f.dm(), november(), Today)), QStringList{"Ana Sousa 5250 RCUR"});
        // Confirming afterwards pays nothing for the returned line, and here it is the only line.
        const ConfirmOutcome out = ConfirmCollection(f.dm(), next.id, false);
        QCOMPARE(out.paidDues, 0);
        QCOMPARE(dues(f), pending);
    }

    // A bank's status report names the returned debits by EndToEndId.
    void bankAnswer()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const CreatedCollection made = create(f, dir.filePath("answer.xml"));
        // Eva's EndToEndId is looked up so the answer can name her debit.
        QString eva;
        for (const CollectionLine &l : CollectionLines(f.dm(), made.id))
            if (l.member == c.eva)
                eva = l.endToEndId;
        // The answer refers to the collection by its message id and reports two rejected
        // transactions: Eva's, with AC04, and one whose id matches no line.
        const QByteArray xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                           "<GrpHdr><MsgId>BANK-1</MsgId><CreDtTm>2026-12-17T10:00:00</CreDtTm></GrpHdr>"
                           "<OrgnlGrpInfAndSts><OrgnlMsgId>%1</OrgnlMsgId><OrgnlMsgNmId>pain.008.001.02</OrgnlMsgNmId>"
                           "<GrpSts>PART</GrpSts></OrgnlGrpInfAndSts>"
                           "<OrgnlPmtInfAndSts><OrgnlPmtInfId>X-OOFF</OrgnlPmtInfId>"
                           "<TxInfAndSts><OrgnlEndToEndId>%2</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                           "<StsRsnInf><Rsn><Cd>AC04</Cd></Rsn></StsRsnInf></TxInfAndSts>"
                           "<TxInfAndSts><OrgnlEndToEndId>TSM-999-1</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                           "<StsRsnInf><Rsn><Cd>AM04</Cd></Rsn></StsRsnInf></TxInfAndSts>"
                           "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>")
                .arg(FindCollection(f.dm(), made.id)->messageId, eva)
                .toUtf8();
        QString error;
        // Reading only parses the answer. Both rejections are returned, including the unknown id.
        const QList<ReturnedDebit> answer = ReadBankAnswer(xml, &error);
        QVERIFY2(answer.size() == 2, qPrintable(error));
        // Applying matches rejections to the collection's lines by EndToEndId, for the given date.
        AnswerOutcome out = ApplyBankAnswer(f.dm(), made.id, answer, QDate(2026, 12, 17));
        QVERIFY(out.refusal.isEmpty());
        QCOMPARE(out.returned.size(), 1);
        QCOMPARE(out.returned.first().memberName, "Eva Lopes");
        // AC04 suggests revoking the mandate.
        QVERIFY(out.returned.first().suggestRevoking);
        // The id that matches no line is reported back as unmatched.
        QCOMPARE(out.unmatched.size(), 1);
        QVERIFY(out.unmatched.first().contains("TSM-999-1"));
        // Read twice: nothing returned twice.
        out = ApplyBankAnswer(f.dm(), made.id, answer, QDate(2026, 12, 17));
        // On a second reading, Eva's line is already returned, so both entries come back unmatched
        // and nothing is returned twice.
        QCOMPARE(out.returned.size(), 0);
        QCOMPARE(out.unmatched.size(), 2);

        // Eva's one-off mandate was never taken: her due is collectable
        // again; the others are paid on confirming, hers not.
        QCOMPARE(debits(PlanCollection(f.dm(), november(), Today)), QStringList{"Eva Lopes 3000 OOFF"});
        // Seven dues are paid: eight collected, minus Eva's returned one. Rui's is paid here
        // because no desk payment was made in this slot.
        QCOMPARE(ConfirmCollection(f.dm(), made.id, false).paidDues, 7);
        // Eva's 30.00 stays owed, with no payment date.
        QCOMPARE(dues(f).value(c.evaYear), "0/3000/0/");
        // A rejected one-off mandate goes back to unused, so it can be debited again.
        QCOMPARE(f.scalar(QStringLiteral("SELECT usado FROM sepa_mandato WHERE id_socio = %1").arg(c.eva)).toInt(), 0);
        QCOMPARE(wrongDebts(f), 0);
        // Only one collection exists in this fixture, so made.id + 1 names none, and applying the
        // answer to it is refused.
        QVERIFY(!ApplyBankAnswer(f.dm(), made.id + 1, answer).refusal.isEmpty());
    }

    // Cancelled while waiting for the bank: its dues are collectable again,
    // as they were; nothing more can be done with it.
    void cancel()
    {
        ModuleFixture f;
        makeClub(f);
        // The plan before any collection, to compare with the plan after cancelling.
        const CollectionPlan first = PlanCollection(f.dm(), november(), Today);
        const CreatedCollection made = create(f, dir.filePath("cancel.xml"));
        // While the collection waits for the bank, all its dues are taken, so nothing more can be
        // planned.
        QVERIFY(PlanCollection(f.dm(), november(), Today).debits.isEmpty());
        // An empty string means the cancellation went through.
        QCOMPARE(CancelCollection(f.dm(), made.id), QString());
        QCOMPARE(FindCollection(f.dm(), made.id)->state, CollectionCancelled);
        // After cancelling, the plan is again the same, sequence types included, so sending the
        // cancelled file did not count as using the mandates.
        QCOMPARE(debits(PlanCollection(f.dm(), november(), Today)), debits(first));
        // A cancelled collection cannot be cancelled again, confirmed, or have a line returned.
        QVERIFY(!CancelCollection(f.dm(), made.id).isEmpty());
        QVERIFY(!ConfirmCollection(f.dm(), made.id, false).refusal.isEmpty());
        QVERIFY(!ReturnDebit(f.dm(), CollectionLines(f.dm(), made.id).first().id, "AM04").refusal.isEmpty());

        // A new collection of the same dues can be made once the old one is cancelled.
        const CreatedCollection again = create(f, dir.filePath("cancel-2.xml"));
        QVERIFY(ConfirmCollection(f.dm(), again.id, false).refusal.isEmpty());
        // Once confirmed, a collection can no longer be cancelled.
        QVERIFY(!CancelCollection(f.dm(), again.id).isEmpty());
    }

    // Another desk collecting at the same time: this one waits for it and
    // then leaves out what it took.
    void twoDesksCollectNothingTwice()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Connection settings of the test installation, so the second desk reaches the same
        // database.
        const ds::ConnectionParams params = TestInstallation::instance().params();
        // Set with an empty string once the other desk holds its lock, or with the error that
        // stopped it.
        std::promise<QString> locked;
        // A second desk running on its own thread and connection, inside a transaction of its own.
        std::thread other([&]() {
            const QString name = QStringLiteral("other-desk");
            QString error;
            bool told = false;
            {
                // A connection used on this thread must be made on it, under its own name.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                // With a socket, the connection goes through it to localhost with port 0;
                // otherwise through host and port.
                db.setHostName(params.socket.isEmpty() ? params.host : QStringLiteral("localhost"));
                db.setPort(params.socket.isEmpty() ? params.port : 0);
                if (!params.socket.isEmpty())
                    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + params.socket);
                db.setDatabaseName(params.database);
                db.setUserName(params.user);
                db.setPassword(params.password);
                QSqlQuery q(db);
                // After the first failure, later statements are skipped, so error keeps the first
                // cause.
                const auto run = [&](const QString &sql) {
                    if (error.isEmpty() && !q.exec(sql))
                        error = sql + QStringLiteral(": ") + q.lastError().text();
                };
                if (!db.open())
                    error = db.lastError().text();
                run("SET NAMES utf8mb4");
                run("START TRANSACTION");
                // Takes the row lock on the association. The main thread's CreateCollection then
                // has to wait for this lock, which the elapsed-time check shows.
                run("SELECT id FROM associacao FOR UPDATE");
                // The other desk's collection of Ana's January.
                run("INSERT INTO sepa_cobranca (id_assoc, data_cobranca, ate_ano, ate_mes, estado, data_criacao, "
                    "id_mensagem, debitos, total_centimos) SELECT id, '2026-12-16', 2026, 1, 'enviada', NOW(), "
                    "'OUTRO-1', 1, 1250 FROM associacao");
                // LAST_INSERT_ID is the collection just inserted. The line uses Ana's mandate as
                // FRST, in state 'enviada'.
                run(QStringLiteral("INSERT INTO sepa_cobranca_linha (id_cobranca, id_socio, id_mandato, sequencia, "
                                   "montante_centimos, end_to_end, estado) SELECT LAST_INSERT_ID(), id_socio, id, "
                                   "'FRST', 1250, 'OUTRO-1-1', 'enviada' FROM sepa_mandato WHERE id_socio = %1")
                        .arg(c.ana));
                // Here LAST_INSERT_ID is the line just inserted. Ana's January due is tied to it
                // for 12.50.
                run(QStringLiteral("INSERT INTO sepa_cobranca_quota (id_linha, id_quota, montante_centimos) VALUES "
                                   "(LAST_INSERT_ID(), %1, 1250)")
                        .arg(c.anaJan));
                // The main thread is released only after the lock is held and the rows are
                // written.
                locked.set_value(error);
                told = true;
                // The lock is held for 1.5 s, so the main thread's wait can be measured.
                QThread::msleep(1500);
                // Committing releases the lock and makes the other desk's collection visible to
                // the waiting one.
                run("COMMIT");
            }
            // The block above has closed, so the connection and query objects are gone before the
            // connection is removed.
            QSqlDatabase::removeDatabase(name);
            if (!told)
                locked.set_value(error);
        });
        // Blocks until the other desk holds its lock, or has failed.
        const QString error = locked.get_future().get();
        if (!error.isEmpty()) {
            // The thread is joined before failing, since destroying a joinable std::thread ends
            // the program.
            other.join();
            QFAIL(qPrintable(error));
        }
        QElapsedTimer waited;
        waited.start();
        // Timed from here: creation must wait for the other desk's commit.
        const CreatedCollection made = CreateCollection(f.dm(), november(), dir.filePath("desk.xml"), Today);
        const qint64 ms = waited.elapsed();
        other.join();
        QVERIFY2(made.id > 0, qPrintable(made.error));
        // At least 1000 ms shows creation waited for the lock held for 1500 ms.
        QVERIFY2(ms >= 1000, qPrintable(QString::number(ms)));
        // Ana's January (12.50) went to the other desk, leaving 52.50 − 12.50 = 40.00. It goes as
        // RCUR, because her mandate's FRST was in the other desk's sent collection.
        QCOMPARE(debits(made.plan).first(), "Ana Sousa 4000 RCUR");
        // Even with two desks, no due is in two collection lines.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM (SELECT id_quota FROM sepa_cobranca_quota GROUP BY id_quota HAVING "
                          "COUNT(*) > 1) x")
                     .toInt(),
                 0);
    }

    void prenotice()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const CreatedCollection made = create(f, dir.filePath("prenotice.xml"));
        // The pre-notice is recorded for Ana's line only, by email on the given day.
        RecordPrenotice(f.dm(), lineOf(f, made.id, c.ana), "email", QDate(2026, 12, 14));
        // Each line reports its pre-notice as "means date", or empty when none was recorded.
        for (const CollectionLine &l : CollectionLines(f.dm(), made.id))
            QCOMPARE(l.prenotice, l.member == c.ana ? QStringLiteral("email 2026-12-14") : QString());
    }

    // A file that cannot be written: nothing is stored, no file is left.
    void fileFailureStoresNothing()
    {
        ModuleFixture f;
        makeClub(f);
        // The folder does not exist, so the file cannot be written.
        const QString file = dir.filePath("missing/folder/cobranca.xml");
        const CreatedCollection made = CreateCollection(f.dm(), november(), file, Today);
        QCOMPARE(made.id, 0);
        // The error message mentions the file.
        QVERIFY2(made.error.contains("ficheiro"), qPrintable(made.error));
        QVERIFY(!QFile::exists(file));
        // The collection was not kept without its file.
        QCOMPARE(storedRows(f), 0);
        // The same collection can be made afterwards, numbered anew.
        QVERIFY(create(f, dir.filePath("after-failure.xml")).id > 0);
    }
};

// Runs every private slot with a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(TestSepaCollections)
#include "tst_sepa_collections.moc"
