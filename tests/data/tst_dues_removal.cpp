// Removing an enrolment with its dues and one year of an enrolment's dues,
// and the years the dues are kept in: each touches exactly its own rows.
#include "data/dues_removal.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QTest>

class TestDuesRemoval : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void removalsTouchOnlyTheirOwnRows()
    {
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        const qint64 sailing = f.addActivity("Vela");
        const qint64 rowing = f.addActivity("Remo");
        const qint64 ana = f.addMember("Ana");
        const qint64 rui = f.addMember("Rui");
        const qint64 anaSailing = f.addEnrolment(sailing, ana);
        f.addDue(2025, 1, 10);
        f.addDue(2026, 1, 10);
        f.addDue(2026, 2, 10);
        f.addEnrolment(rowing, ana);
        f.addDue(2026, 1, 12);
        f.addEnrolment(sailing, rui);
        f.addDue(2026, 1, 10);
        auto dues = [&](qint64 activity, qint64 member) {
            return f
                .scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=%2")
                            .arg(activity)
                            .arg(member))
                .toInt();
        };

        QCOMPARE(DuesYears(f->_db), (QList<int>{2026, 2025}));

        // One year of Ana's sailing: her 2025 due and the others stay.
        QCOMPARE(RemoveDuesOfYear(f->_db, assoc, sailing, ana, 2026), 2);
        QCOMPARE(dues(sailing, ana), 1);
        QCOMPARE(dues(rowing, ana), 1);
        QCOMPARE(dues(sailing, rui), 1);

        // Ana's sailing enrolment with its dues; her rowing and Rui's stay.
        QVERIFY(RemoveEnrolmentWithDues(f->_db, anaSailing));
        QCOMPARE(dues(sailing, ana), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id=%1").arg(anaSailing)).toInt(),
                 0);
        QCOMPARE(dues(rowing, ana), 1);
        QCOMPARE(dues(sailing, rui), 1);
        QCOMPARE(DuesYears(f->_db), (QList<int>{2026}));

        // An enrolment no longer stored removes nothing.
        QVERIFY(!RemoveEnrolmentWithDues(f->_db, anaSailing));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 2);
    }
};

QTEST_MAIN(TestDuesRemoval)
#include "tst_dues_removal.moc"
