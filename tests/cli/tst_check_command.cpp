// `tesselmar verificar` as a script meets it, beside the windows: a register
// in order ends with 0 and says so; a stale debt ends with 1, its line
// naming the member, what is stored and what it should be.
#include "app/instance_lock.h"
#include "support/command_run.h"
#include "support/test_installation.h"

#include <QDate>
#include <QtTest>

class TestCheckCommand : public QObject {
    Q_OBJECT

    TestInstallation &inst() { return TestInstallation::instance(); }

private slots:
    void initTestCase() { inst(); }
    void init()
    {
        inst().activate();
        inst().reset();
    }

    void statusFollowsTheFindings()
    {
        // One member owing 10,00 € of a 15,00 € due of last year, every
        // stored debt as the program stores it.
        ds::Connection &db = inst().db();
        db.exec("INSERT INTO associacao (nome) VALUES ('Clube Naval')");
        db.exec("INSERT INTO modalidade (id_assoc, nome) VALUES (1, 'MODALIDADE GERAL'), (1, 'Vela')");
        db.exec("INSERT INTO socio (codigo_interno, nome, divida, enabled) VALUES ('12', 'Ana Lopes', 10, 1)");
        db.exec("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) VALUES "
                "(1, 1, 1, 0, 0), (1, 2, 1, 10, 5)");
        db.exec(
            "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, montante, total_pago, "
            "total_divida, desconto, total_total, enabled) VALUES (1, 2, 1, ?, 'Janeiro', 1, 15, 5, 10, 0, 15, 0)",
            {QDate::currentDate().year() - 1});

        // Beside the windows: the command is their server's guest.
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const CommandResult clean = RunTesselmar({"verificar"}, inst().folder());
        QCOMPARE(clean.status, 0);
        QCOMPARE(clean.out, QStringLiteral("Registo em ordem: nenhum problema encontrado.\n"));
        QVERIFY2(clean.err.isEmpty(), qPrintable(clean.err));

        db.exec("UPDATE socio SET divida = 12.5");
        const CommandResult faulty = RunTesselmar({"verificar"}, inst().folder());
        QCOMPARE(faulty.status, 1);
        QCOMPARE(faulty.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Sócio Nº 12 Ana Lopes: dívida registada 12,50 €; pelas quotas devia ser 10,00 €.",
                              "1 problema encontrado: 1 dívida de sócio. As dívidas são recalculadas pelas quotas ao "
                              "abrir o Tesselmar."}));
        QVERIFY2(faulty.err.isEmpty(), qPrintable(faulty.err));
        // The check repairs nothing.
        QSqlQuery q = db.exec("SELECT divida FROM socio");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 12.5);
    }

    void cleanupTestCase() { inst().stop(); }
};

QTEST_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
