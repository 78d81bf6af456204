// The register check over a small club made through the program's rules:
// the register as the rules leave it is in order; each fault planted by SQL
// behind the rules' back is found, and only it, in the words a treasurer
// reads; the check agrees with the debts' recomputation; and it leaves an
// open transaction open.
#include "data/register_check.h"
#include "domain/money.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Name of the unique key that allows one enrolment per member and activity. The "repeated
// enrolment" case drops it by this name, and cleanup recreates it under the same name over
// (id_socio, id_modalidade).
const QString UniqueEnrolment = QStringLiteral("ux_modalidade_socio_id_socio_id_modalidade");

// Turns findings into the texts a treasurer reads, through FindingText, so whole lists can be
// compared and a failed check prints readable lines.
QStringList texts(const QList<RegisterFinding> &findings)
{
    QStringList out;
    for (const RegisterFinding &f : findings)
        out << FindingText(f);
    return out;
}

} // namespace

class TestRegisterCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<ModuleFixture> f_;
    // Id of the association makeClub creates; every CheckRegister call in the cases is scoped to
    // it.
    qint64 assoc_ = 0;
    // The rows the cases name as {name} in their statements and lines.
    QHash<QString, qint64> ids_;

    // Three members of one association: Ana has three dues of last year in
    // swimming (one discounted and unpaid, one paid, one partly paid) and an
    // unpaid one of next year that has not fallen due; Rui owes one in
    // swimming and has paid one in sailing, on a receipt; Eva is in the
    // general activity only.
    void makeClub()
    {
        // A fresh fixture for each case; cleanup releases it after restoring the key.
        f_ = std::make_unique<ModuleFixture>();
        ModuleFixture &f = *f_;
        const int year = QDate::currentDate().year();
        assoc_ = f.addAssociation();
        // The general activity is taken as the lowest activity id, the one that exists before the
        // two added below. Each saved member is enrolled in it, as tst_rules checks.
        const qint64 general = f.scalar("SELECT MIN(id) FROM modalidade").toLongLong();
        const qint64 swimming = f.addActivity(QStringLiteral("Natação"));
        const qint64 sailing = f.addActivity(QStringLiteral("Vela"));
        const qint64 ana = f.addMember(QStringLiteral("Ana Lopes"));
        const qint64 rui = f.addMember(QStringLiteral("Rui Sá"));
        const qint64 eva = f.addMember(QStringLiteral("Eva Reis"));
        // Gives the members the numbers the findings print: 12 for ana, 7 for rui, and 3 for every
        // other row, so eva reads "Nº 3".
        f->_db.exec("UPDATE socio SET codigo_interno = CASE id WHEN ? THEN '12' WHEN ? THEN '7' ELSE '3' END",
                    {ana, rui});
        // "last" is a year rather than a row id, so "{last}" in the expected texts becomes last
        // year's number.
        ids_ = {{"assoc", assoc_}, {"general", general}, {"swimming", swimming}, {"sailing", sailing},
                {"ana", ana},      {"rui", rui},         {"eva", eva},           {"last", year - 1}};

        // Each addDue below belongs to the enrolment added before it. Ana's counted debt is 16.28
        // + 0 + (12 − 5) = 23.28; the next-year due of 20 has not fallen due and is left out.
        ids_["ana_swimming"] = f.addEnrolment(swimming, ana);
        f.addDue(year - 1, 1, 17.50, 0, 7); // 16,28 € after the discount
        f.addDue(year - 1, 2, 10, 10);
        f.addDue(year - 1, 3, 12, 5);
        f.addDue(year + 1, 1, 20);
        // Rui owes 15 in swimming, and his sailing due of 8 is fully paid, so his debt is 15.
        ids_["rui_swimming"] = f.addEnrolment(swimming, rui);
        ids_["rui_swimming_due"] = f.addDue(year - 1, 6, 15);
        ids_["rui_sailing"] = f.addEnrolment(sailing, rui);
        const qint64 paid = f.addDue(year - 1, 6, 8, 8);
        // addMember enrolled eva in the general activity, so her only enrolment is found by member
        // alone.
        ids_["eva_general"] =
            f.scalar(QStringLiteral("SELECT id FROM modalidade_socio WHERE id_socio=%1").arg(eva)).toLongLong();

        // Rui's receipt is written straight into the tables by SQL. Here enabled=0 marks a live
        // receipt: the cancelled case sets it to 1, and its finding then reads "(anulado)".
        f->_db.exec("INSERT INTO recibo_header (id_assoc, id_socio, nome_socio, data_emisao, montante, total_desconto, "
                    "total_total, montante_extenso, ano, mes, dia, enabled) VALUES (?, ?, 'Rui Sá', CURDATE(), 8, 0, "
                    "8, 'oito euros', 2026, 1, 1, 0)",
                    {assoc_, rui});
        // MAX(id) picks the receipt just inserted. The same holds for the line below, which ties
        // the receipt to rui's paid sailing due.
        ids_["receipt"] = f.scalar("SELECT MAX(id) FROM recibo_header").toLongLong();
        f->_db.exec("INSERT INTO recibo_details (id_recibo, id_socio, id_quota) VALUES (?, ?, ?)",
                    {ids_["receipt"], rui, paid});
        ids_["line"] = f.scalar("SELECT MAX(id) FROM recibo_details").toLongLong();
    }

    // `text` with every {name} replaced by its row's id.
    QString filled(QString text)
    {
        // Refreshed on every call, so texts filled after a case has inserted an enrolment name
        // that new row. Statements are filled before they run, and none of them uses this name.
        ids_["new_enrolment"] = f_->scalar("SELECT MAX(id) FROM modalidade_socio").toLongLong();
        for (auto it = ids_.begin(); it != ids_.end(); ++it)
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), QString::number(it.value()));
        return text;
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void cleanup()
    {
        // A case that dropped the one-enrolment key puts it back for the next.
        ds::Connection &db = TestInstallation::instance().db();
        // Looks the key up in information_schema for the current database.
        QSqlQuery q = db.exec("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema=DATABASE() AND "
                              "table_name='modalidade_socio' AND index_name=?",
                              {UniqueEnrolment});
        if (q.next() && q.value(0).toInt() == 0) {
            // The table is emptied first, because the duplicate enrolment the case added would
            // make adding the key fail. This runs on the installation's connection, before the
            // fixture is released.
            db.exec("TRUNCATE TABLE modalidade_socio");
            db.exec(QStringLiteral("ALTER TABLE modalidade_socio ADD UNIQUE KEY %1 (id_socio, id_modalidade)")
                        .arg(UniqueEnrolment));
        }
        f_.reset();
    }

    void aRegisterKeptByTheRulesIsInOrder()
    {
        makeClub();
        // The debts as the rules stored them, due by due.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT divida FROM socio WHERE id=%1").arg(ids_["ana"])).toDouble(), 23.28);
        // An empty list is the check's verdict that the register is in order; on failure, the
        // message lists each finding.
        const QList<RegisterFinding> findings = CheckRegister(f_->dm()._db, assoc_);
        QVERIFY2(findings.isEmpty(), qPrintable(texts(findings).join('\n')));
        QCOMPARE(FindingsSummary(findings), QStringLiteral("Registo em ordem: nenhum problema encontrado."));
    }

    // Each row gives the SQL that plants a fault (several statements are joined by "; "), the
    // expected finding texts with {name} placeholders in the order the check returns them, and the
    // expected summary. An empty summary is not compared.
    void eachPlantedFaultIsFound_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");

        // The stored 23.28 − 0.01 = 23.27 gives one member-debt finding. The enrolment's own debt
        // is untouched and still agrees.
        QTest::newRow("member's debt a cent short")
            << "UPDATE socio SET divida=divida-0.01 WHERE id={ana}"
            << QStringList{"Sócio Nº 12 Ana Lopes: dívida registada 23,27 €; pelas quotas devia ser 23,28 €."}
            << "1 problema encontrado: 1 dívida de sócio. As dívidas são recalculadas pelas quotas ao abrir o "
               "Tesselmar.";
        // A NULL debt is reported as having no value, not as zero.
        QTest::newRow("member's debt empty")
            << "UPDATE socio SET divida=NULL WHERE id={ana}"
            << QStringList{"Sócio Nº 12 Ana Lopes: dívida registada sem valor; pelas quotas devia ser 23,28 €."} << "";
        // Eva has no dues, so any stored debt differs from 0.
        QTest::newRow("debt of a member without dues")
            << "UPDATE socio SET divida=5 WHERE id={eva}"
            << QStringList{"Sócio Nº 3 Eva Reis: dívida registada 5,00 €; pelas quotas devia ser 0,00 €."} << "";
        // Without a member number, the text names the record id instead.
        QTest::newRow("member without a number")
            << "UPDATE socio SET divida=1, codigo_interno=NULL WHERE id={eva}"
            << QStringList{"Sócio Eva Reis (ficha {eva}): dívida registada 1,00 €; pelas quotas devia ser 0,00 €."}
            << "";
        // A stored 23.284 against 23.28 differs by under a cent, so there is no finding.
        QTest::newRow("less than a cent is no difference")
            << "UPDATE socio SET divida=divida+0.004 WHERE id={ana}" << QStringList{} << "";
        // Ana's swimming enrolment holds all her counted dues, so its debt should be the same
        // 23.28 as hers.
        QTest::newRow("enrolment's debt")
            << "UPDATE modalidade_socio SET divida=0 WHERE id={ana_swimming}"
            << QStringList{"Sócio Nº 12 Ana Lopes, modalidade \"Natação\" (inscrição {ana_swimming}): dívida "
                           "registada 0,00 €; pelas quotas devia ser 23,28 €."}
            << "";
        // Rui's paid sailing due of 8 makes the expected paid total 8.
        QTest::newRow("enrolment's paid total empty")
            << "UPDATE modalidade_socio SET total_pago=NULL WHERE id={rui_sailing}"
            << QStringList{"Sócio Nº 7 Rui Sá, modalidade \"Vela\" (inscrição {rui_sailing}): total pago registado "
                           "sem valor; pelas quotas devia ser 8,00 €."}
            << "1 problema encontrado: 1 total pago de inscrição. As dívidas são recalculadas pelas quotas ao abrir "
               "o Tesselmar.";
        // A due paid behind the rules: the debts that add it up are stale.
        QTest::newRow("due paid behind the rules")
            << "UPDATE quotas_socios SET total_pago=15, total_divida=0, enabled=1 WHERE id={rui_swimming_due}"
            << QStringList{"Sócio Nº 7 Rui Sá: dívida registada 15,00 €; pelas quotas devia ser 0,00 €.",
                           "Sócio Nº 7 Rui Sá, modalidade \"Natação\" (inscrição {rui_swimming}): dívida registada "
                           "15,00 €; pelas quotas devia ser 0,00 €.",
                           "Sócio Nº 7 Rui Sá, modalidade \"Natação\" (inscrição {rui_swimming}): total pago "
                           "registado 0,00 €; pelas quotas devia ser 15,00 €."}
            << "3 problemas encontrados: 1 dívida de sócio, 1 dívida de inscrição, 1 total pago de inscrição. As "
               "dívidas são recalculadas pelas quotas ao abrir o Tesselmar.";
        // Two sailing dues for ana, who has no sailing enrolment, give one finding per member and
        // activity, with the range March to May and 10 + (12.5 − 2.5) = 20 left to pay. Her debt
        // does not count them, so no debt finding appears.
        QTest::newRow("dues without enrolment")
            << "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, montante, total_pago, "
               "total_divida, desconto, total_total, enabled) VALUES ({assoc}, {sailing}, {ana}, {last}, 'Março', 3, "
               "10, 0, 10, 0, 10, 0), ({assoc}, {sailing}, {ana}, {last}, 'Maio', 5, 12.5, 2.5, 10, 0, 12.5, 0)"
            << QStringList{"Sócio Nº 12 Ana Lopes, modalidade \"Vela\": 2 quotas (de Março de {last} a Maio de "
                           "{last}, 20,00 € por pagar) sem inscrição do sócio na modalidade; não contam na dívida."}
            << "1 problema encontrado: 1 caso de quotas sem inscrição.";
        // Activity 999 does not exist, and the due has no member and no year. It is fully paid, so
        // 0 is left to pay, and the singular wording is used.
        QTest::newRow("due of no member in no activity")
            << "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, montante, total_pago, "
               "total_divida, desconto, total_total, enabled) VALUES ({assoc}, 999, NULL, NULL, 'Joia', NULL, 5, 5, "
               "0, 0, 5, 1)"
            << QStringList{"Sem sócio, modalidade inexistente (ficha 999): 1 quota (0,00 € por pagar) sem inscrição "
                           "do sócio na modalidade; não conta na dívida."}
            << "";
        // The member's enrolment gone: its dues no longer reach the debt.
        QTest::newRow("enrolment deleted behind the rules")
            << "DELETE FROM modalidade_socio WHERE id={rui_swimming}"
            << QStringList{"Sócio Nº 7 Rui Sá: dívida registada 15,00 €; pelas quotas devia ser 0,00 €.",
                           "Sócio Nº 7 Rui Sá, modalidade \"Natação\": 1 quota (Junho de {last}, 15,00 € por pagar) "
                           "sem inscrição do sócio na modalidade; não conta na dívida."}
            << "";
        // Eva's general enrolment is left without a member. With the member row gone there is no
        // member-debt finding, only this one.
        QTest::newRow("member deleted behind the rules")
            << "DELETE FROM socio WHERE id={eva}"
            << QStringList{"Inscrição {eva_general} na modalidade \"MODALIDADE GERAL\": o sócio da ficha {eva} não "
                           "existe."}
            << "1 problema encontrado: 1 inscrição sem sócio.";
        // An enrolment for a member id never stored, holding a debt of 4, yields an enrolment-debt
        // finding (no dues, so 0) and then an orphan finding, in that order.
        QTest::newRow("enrolment of a member never stored")
            << "INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) VALUES ({assoc}, "
               "{sailing}, 9999, 4, 0)"
            << QStringList{"Sócio inexistente (ficha 9999), modalidade \"Vela\" (inscrição {new_enrolment}): dívida "
                           "registada 4,00 €; pelas quotas devia ser 0,00 €.",
                           "Inscrição {new_enrolment} na modalidade \"Vela\": o sócio da ficha 9999 não existe "
                           "(dívida registada 4,00 €)."}
            << "";
        // An older database may still hold them (the upgrade keeps them
        // until the user chooses).
        QTest::newRow("repeated enrolment")
            << "ALTER TABLE modalidade_socio DROP INDEX " + UniqueEnrolment +
                   "; INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) VALUES "
                   "({assoc}, {general}, {eva}, 0, 0)"
            << QStringList{"Sócio Nº 3 Eva Reis inscrito 2 vezes na modalidade \"MODALIDADE GERAL\" (inscrições "
                           "{eva_general} e {new_enrolment}); deve haver só uma, e as quotas contam na dívida de cada "
                           "uma."}
            << "1 problema encontrado: 1 inscrição repetida.";
        // The line points at a due id that does not exist.
        QTest::newRow("receipt line of a missing due")
            << "UPDATE recibo_details SET id_quota=999999 WHERE id={line}"
            << QStringList{"Recibo Nº {receipt} de sócio Nº 7 Rui Sá, linha {line}: a quota 999999 não existe."}
            << "1 problema encontrado: 1 linha de recibo sem quota.";
        // The line loses its due, and the receipt is marked cancelled, which the text shows as
        // "(anulado)".
        QTest::newRow("receipt line naming no due, receipt cancelled")
            << "UPDATE recibo_details SET id_quota=NULL WHERE id={line}; UPDATE recibo_header SET enabled=1"
            << QStringList{"Recibo Nº {receipt} (anulado) de sócio Nº 7 Rui Sá, linha {line}: não indica a quota "
                           "que paga."}
            << "";
        // With the header gone, the receipt number comes from the line itself and is marked as not
        // existing.
        QTest::newRow("receipt line of a missing receipt")
            << "DELETE FROM recibo_header; UPDATE recibo_details SET id_quota=999999"
            << QStringList{"Recibo Nº {receipt} (que não existe) de sócio Nº 7 Rui Sá, linha {line}: a quota 999999 "
                           "não existe."}
            << "";
    }

    void eachPlantedFaultIsFound()
    {
        QFETCH(QString, plant);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        makeClub();
        // The plant is split on "; ", and each statement is filled and run in turn. This is how
        // the repeated-enrolment case drops the key before inserting.
        for (const QString &statement : plant.split(QStringLiteral("; ")))
            f_->dm()._db.exec(filled(statement));
        const QList<RegisterFinding> findings = CheckRegister(f_->dm()._db, assoc_);
        QStringList expected;
        // Expected lines are filled only after planting, so {new_enrolment} names the row the
        // plant inserted.
        for (const QString &line : lines)
            expected << filled(line);
        // Whole lists are compared, so both the order and the absence of extra findings count.
        QCOMPARE(texts(findings), expected);
        if (!summary.isEmpty())
            QCOMPARE(FindingsSummary(findings), summary);
    }

    // Whatever the stored debts, the check finds exactly what the
    // recomputation changes, and nothing once it has run.
    void theCheckAgreesWithTheRecomputation()
    {
        makeClub();
        ds::Connection &db = f_->dm()._db;
        // Scrambles the stored values: even enrolment ids get a NULL debt and odd ones 1.5 × id,
        // while paid totals become id mod 3.
        db.exec("UPDATE modalidade_socio SET divida = IF(id % 2 = 0, NULL, id * 1.5), total_pago = id % 3");
        // Every member's debt becomes NULL or 999. Ana's 23.28 differs either way, which is why
        // the list before is non-empty.
        db.exec("UPDATE socio SET divida = IF(id % 2 = 0, NULL, 999)");
        const QList<RegisterFinding> before = CheckRegister(db, assoc_);
        QVERIFY(!before.isEmpty());
        f_->dm().RecalculateAllDebts();
        // What each finding said the value should be is what was stored.
        for (const RegisterFinding &finding : before) {
            // The club has no structural faults, so only the three value kinds arise. A finding
            // that is neither a member debt nor an enrolment debt is taken as an enrolment's paid
            // total, and enrolments.value(0) is the enrolment it concerns.
            const QString sql =
                finding.kind == RegisterFinding::Kind::MemberDebt
                    ? QStringLiteral("SELECT divida FROM socio WHERE id=%1").arg(finding.member)
                : finding.kind == RegisterFinding::Kind::EnrolmentDebt
                    ? QStringLiteral("SELECT divida FROM modalidade_socio WHERE id=%1").arg(finding.enrolments.value(0))
                    : QStringLiteral("SELECT total_pago FROM modalidade_socio WHERE id=%1")
                          .arg(finding.enrolments.value(0));
            // Each finding's expected value, in cents, must equal what the recomputation stored.
            QCOMPARE(ToCents(f_->scalar(sql).toDouble()), finding.expectedCents);
        }
        const QList<RegisterFinding> after = CheckRegister(db, assoc_);
        QVERIFY2(after.isEmpty(), qPrintable(texts(after).join('\n')));
    }

    // Inside an action's transaction the check reads what it sees and leaves
    // it open: what the action undoes is undone.
    void anOpenTransactionStaysOpen()
    {
        makeClub();
        ds::Connection &db = f_->dm()._db;
        db.exec("START TRANSACTION");
        // Set inside the transaction, not committed.
        db.exec(filled("UPDATE socio SET divida=0 WHERE id={ana}"));
        // The check sees the uncommitted change. Only ana's member debt differs, since her
        // enrolment's debt still holds 23.28.
        QCOMPARE(CheckRegister(db, assoc_).size(), 1);
        // Had the check committed or ended the transaction, this rollback would not undo the
        // change, and the last check would still find it.
        db.exec("ROLLBACK");
        QVERIFY(CheckRegister(db, assoc_).isEmpty());
    }
};

QTEST_MAIN(TestRegisterCheck)
#include "tst_register_check.moc"
