// The stored debts of enrolments and members, computed set-based, equal
// what the plain per-row statements (a correlated sum per enrolment and per
// member) give on the same data: a randomised association with dues in
// every month of three years around today.
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

// The fallen-due condition spelt out as the per-row statements have it.
QString fallenDue()
{
    const QDate today = QDate::currentDate();
    const QString M = QString::number(today.month()), Y = QString::number(today.year());
    return "((mes_num<=" + M + " AND ano<=" + Y + ") OR (mes_num>=" + M + " AND ano<" + Y + "))";
}

// The reference: every enrolment and member recomputed one by one, each
// sum to the cent.
void referenceAllDebts(ds::Connection &db, qint64 association)
{
    for (const char *column : {"divida", "total_pago"}) {
        const QString sum = QString(column) == "divida" ? "total_divida" : "total_pago";
        db.exec(QString("UPDATE modalidade_socio SET %1= COALESCE((SELECT ROUND(SUM(%2), 2) FROM quotas_socios WHERE "
                        "quotas_socios.id_modalidade=modalidade_socio.id_modalidade AND "
                        "quotas_socios.id_socio=modalidade_socio.id_socio AND %3),0)")
                    .arg(column, sum, fallenDue()));
    }
    db.exec(QString("UPDATE socio SET divida = COALESCE((SELECT ROUND(SUM(modalidade_socio.divida), 2) FROM modalidade_socio "
                    "WHERE modalidade_socio.id_socio=socio.id AND modalidade_socio.id_assoc=%1),0)")
                .arg(association));
}

// Every stored debt, by table and id.
QMap<QString, double> debts(ds::Connection &db)
{
    QMap<QString, double> out;
    QSqlQuery q = db.exec("SELECT CONCAT('e', id, '.d'), divida FROM modalidade_socio UNION ALL "
                          "SELECT CONCAT('e', id, '.p'), total_pago FROM modalidade_socio UNION ALL "
                          "SELECT CONCAT('s', id), divida FROM socio");
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).isNull() ? -1e9 : q.value(1).toDouble());
    return out;
}

void compareDebts(const QMap<QString, double> &got, const QMap<QString, double> &want)
{
    QCOMPARE(got.keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(std::abs(got.value(it.key()) - it.value()) < 1e-9,
                 qPrintable(QString("%1: %2, expected %3").arg(it.key()).arg(got.value(it.key())).arg(it.value())));
}

// Scrambles every stored debt (as a stale database would have them).
void scramble(ds::Connection &db)
{
    db.exec("UPDATE modalidade_socio SET divida = IF(id % 3 = 0, NULL, id * 1.5), total_pago = id % 7");
    db.exec("UPDATE socio SET divida = IF(id % 4 = 0, NULL, 999)");
}

} // namespace

class TestDebts : public QObject {
    Q_OBJECT

    // Members 1..n of association `assoc` (and a few of another one),
    // enrolled at random, with paid, part-paid, unpaid and discounted dues.
    void fill(ModuleFixture &f, qint64 assoc)
    {
        QRandomGenerator random(20261212);
        ds::Connection &db = f->_db;
        QList<qint64> activities{f.scalar("SELECT id FROM modalidade").toLongLong()};
        for (const char *name : {"Vela", "Remo", "Natação"})
            activities << f.addActivity(name);
        db.exec("INSERT INTO associacao (nome) VALUES ('Outro Clube')");
        const qint64 other = f.scalar("SELECT MAX(id) FROM associacao").toLongLong();
        db.exec(QString("INSERT INTO modalidade (id_assoc, nome) VALUES (%1, 'Ténis')").arg(other));
        const qint64 otherActivity = f.scalar("SELECT MAX(id) FROM modalidade").toLongLong();

        const int year = QDate::currentDate().year();
        QStringList dues;
        for (int s = 1; s <= 40; ++s) {
            db.exec(QString("INSERT INTO socio (codigo_interno, nome, divida) VALUES ('%1', 'Sócio %1', 0)").arg(s));
            const qint64 member = f.scalar("SELECT MAX(id) FROM socio").toLongLong();
            if (s % 10 == 0)
                continue; // members with no enrolment
            QList<QPair<qint64, qint64>> enrolled; // (association, activity)
            for (qint64 a : activities)
                if (a == activities.first() || random.bounded(2))
                    enrolled << qMakePair(assoc, a);
            if (s % 7 == 0)
                enrolled << qMakePair(other, otherActivity);
            for (const auto &[association, activity] : enrolled) {
                db.exec(QString("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) "
                                "VALUES (%1, %2, %3, 0, 0)")
                            .arg(association)
                            .arg(activity)
                            .arg(member));
                for (int y = year - 1; y <= year + 1; ++y)
                    for (int m = 1; m <= 12; ++m) {
                        const double amount = 5 + random.bounded(4000) / 100.0;
                        const double discount = random.bounded(4) == 0 ? 10 * random.bounded(1, 6) : 0;
                        const double total = amount - amount * discount / 100;
                        const int kind = random.bounded(3); // paid, part-paid, unpaid
                        const double paid = kind == 0 ? total : kind == 1 ? random.bounded(100) / 100.0 * total : 0;
                        dues << QString("(%1, %2, %3, %4, 'M', %5, %6, %7, %8, %9, %10, %11)")
                                    .arg(association)
                                    .arg(activity)
                                    .arg(member)
                                    .arg(y)
                                    .arg(m)
                                    .arg(amount)
                                    .arg(paid)
                                    .arg(total - paid)
                                    .arg(discount)
                                    .arg(total)
                                    .arg(kind == 0 ? 1 : 0);
                    }
            }
        }
        // A due without month or year has not fallen due.
        dues << QString("(%1, %2, 1, NULL, 'M', NULL, 50, 0, 50, 0, 50, 0)").arg(assoc).arg(activities.first());
        db.exec("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, montante, "
                "total_pago, total_divida, desconto, total_total, enabled) VALUES " +
                dues.join(','));
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void allDebtsEqualThePerRowStatements()
    {
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        fill(f, assoc);
        referenceAllDebts(f->_db, assoc);
        const QMap<QString, double> want = debts(f->_db);

        scramble(f->_db);
        f->ztSocio->refresh();
        f->RecalculateAllDebts();
        compareDebts(debts(f->_db), want);
        // The shared table objects show what is stored.
        for (int row = 0; row < f->ztSocio->rowCount(); ++row)
            QCOMPARE(f->ztSocio->value(row, "divida").toDouble(),
                     want.value("s" + f->ztSocio->value(row, "id").toString()));
        for (int row = 0; row < f->zQuerySocios->rowCount(); ++row)
            QCOMPARE(f->zQuerySocios->value(row, "divida").toDouble(),
                     want.value("s" + f->zQuerySocios->value(row, "id").toString()));

        // Run again on current debts: nothing to write, nothing changes.
        f->RecalculateAllDebts();
        compareDebts(debts(f->_db), want);
    }

    // After work on one activity's dues, recomputing that activity gives
    // every debt the per-row statements give; nothing else is touched.
    void oneActivitysDebtsEqualThePerRowStatements()
    {
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        fill(f, assoc);
        referenceAllDebts(f->_db, assoc);
        const qint64 vela = f.scalar("SELECT id FROM modalidade WHERE nome='Vela'").toLongLong();
        f->_db.exec("CREATE TEMPORARY TABLE saved_e AS SELECT id, divida, total_pago FROM modalidade_socio");
        f->_db.exec("CREATE TEMPORARY TABLE saved_s AS SELECT id, divida FROM socio");
        f->_db.exec(QString("UPDATE quotas_socios SET total_divida = total_divida + 1.25, total_pago = total_pago + 0.5 "
                            "WHERE id_modalidade=%1 AND MOD(id, 3) = 0")
                        .arg(vela));
        referenceAllDebts(f->_db, assoc);
        const QMap<QString, double> want = debts(f->_db);
        // Back to the debts before the change of Vela's dues.
        f->_db.exec("UPDATE modalidade_socio e JOIN saved_e v ON v.id=e.id SET e.divida=v.divida, "
                    "e.total_pago=v.total_pago");
        f->_db.exec("UPDATE socio s JOIN saved_s v ON v.id=s.id SET s.divida=v.divida");
        QVERIFY(debts(f->_db) != want);

        f->RecalculateActivityDebts(vela);
        compareDebts(debts(f->_db), want);
    }

    // Each payment recomputes its enrolment and member as the per-row
    // statements for that one enrolment do.
    void aPaymentRecomputesItsEnrolmentAndMember()
    {
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        fill(f, assoc);
        f->RecalculateAllDebts();
        f->ztModalidade->refresh();
        QVERIFY(f->ztModalidade->locate("nome", "Vela"));
        ds::DataSet &enrolments = *f->ztModalidade_Socio;
        ds::DataSet &dues = *f->ztQuotasSocios;
        QVERIFY(enrolments.rowCount() >= 3);
        for (int row : {0, 1, enrolments.rowCount() - 1}) {
            enrolments.moveTo(row);
            const qint64 m = enrolments.value("id_modalidade").toLongLong();
            const qint64 s = enrolments.value("id_socio").toLongLong();
            QVERIFY(dues.locate("enabled", 0));
            dues.setValue("total_pago", dues.value("total_total").toDouble());
            dues.post();
            const QMap<QString, double> got = debts(f->_db);
            // The reference for this enrolment and its member.
            const QString where = QString(" FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=%2 AND %3),0) "
                                          "WHERE id_modalidade=%1 AND id_socio=%2")
                                      .arg(m)
                                      .arg(s)
                                      .arg(fallenDue());
            f->_db.exec("UPDATE modalidade_socio SET divida= COALESCE((SELECT ROUND(SUM(total_divida), 2)" + where);
            f->_db.exec("UPDATE modalidade_socio SET total_pago= COALESCE((SELECT ROUND(SUM(total_pago), 2)" + where);
            f->_db.exec(QString("UPDATE socio SET divida= COALESCE((SELECT ROUND(SUM(divida), 2) FROM modalidade_socio WHERE "
                                "id_socio=%1),0) WHERE id=%1")
                            .arg(s));
            compareDebts(got, debts(f->_db));
            // The windows see it at once, and the paid due stays selected.
            QCOMPARE(enrolments.value("id_socio").toLongLong(), s);
            QCOMPARE(enrolments.value("divida").toDouble(), got.value("e" + enrolments.value("id").toString() + ".d"));
            QCOMPARE(dues.value("enabled").toInt(), 1);
            QVERIFY(f->ztSocio->locate("id", s));
            QCOMPARE(f->ztSocio->value("divida").toDouble(), got.value("s" + QString::number(s)));
        }
    }
};

QTEST_MAIN(TestDebts)
#include "tst_debts.moc"
