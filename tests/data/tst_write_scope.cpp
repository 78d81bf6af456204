// One user action, one transaction: the write scope, failures inside it,
// the questions asked before it opens, and edits that a refusal or a
// re-read must not carry into another row.
#include "data/data_module.h"
#include "data/write_scope.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QTest>

using ds::DataSet;

namespace {

int typeCount(ModuleFixture &f) { return f.scalar("SELECT COUNT(*) FROM socio_tipo").toInt(); }

void addType(TDMDB &dm, const char *name)
{
    dm._db.exec(QStringLiteral("INSERT INTO socio_tipo (nome) VALUES (?)"), {QString::fromLatin1(name)});
}

} // namespace

class TestWriteScope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void aFailedStatementFailsTheWholeAction()
    {
        ModuleFixture f;
        // Alone, a failure is recorded and answered.
        SetLastError(QString(), QString());
        QVERIFY(!f->ExecSQL("UPDATE nowhere SET x=1"));
        QCOMPARE(LastErrorPlace, "SQL_EXECUTE");
        QVERIFY(!f->inTransaction());

        // Inside an action, it undoes what came before it and is told.
        prompt::Script script;
        const bool done = f->RunInTransaction(
            [&]() {
                addType(f.dm(), "Efectivo");
                f->ExecSQL("UPDATE nowhere SET x=1");
                addType(f.dm(), "Nunca");
            },
            "Falhou a acção.");
        QVERIFY(!done);
        QCOMPARE(typeCount(f), 0);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith("Falhou a acção.\r\n\r\n"));
        QVERIFY(!f->inTransaction());

        // A rule's refusal (its own message already shown) adds none.
        script.clear();
        QVERIFY(!f->RunInTransaction(
            [&]() {
                addType(f.dm(), "Efectivo");
                ds::Abort();
            },
            "Falhou a acção."));
        QCOMPARE(typeCount(f), 0);
        QVERIFY(script.texts().isEmpty());
    }

    void anInnerScopeIsASavepoint()
    {
        ModuleFixture f;
        {
            WriteScope outer(f.dm());
            addType(f.dm(), "Efectivo");
            {
                WriteScope inner(f.dm());
                addType(f.dm(), "Desfeito");
            } // left without commit: back to its savepoint
            {
                WriteScope inner(f.dm());
                addType(f.dm(), "Honorario");
                inner.commit();
            }
            QVERIFY(f->inTransaction());
            outer.commit();
        }
        QVERIFY(!f->inTransaction());
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(nome ORDER BY nome) FROM socio_tipo").toString(),
                 "Efectivo,Honorario");

        // A nested action's failure fails the outer one whole.
        prompt::Script script;
        QVERIFY(!f->RunInTransaction(
            [&]() {
                addType(f.dm(), "Fora");
                f->RunInTransaction([&]() { f->_db.exec("UPDATE nowhere SET x=1"); }, "Interior.");
            },
            "Exterior."));
        QCOMPARE(typeCount(f), 2);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith("Exterior."));

        // The debts' recomputation inside an action is part of it: it does
        // not commit the action's earlier statements on its own.
        {
            WriteScope action(f.dm());
            addType(f.dm(), "Recalculado");
            f->RecalculateAllDebts();
            QVERIFY(f->inTransaction());
        }
        QCOMPARE(typeCount(f), 2);
    }

    void deleteQuestionsAreAskedBeforeTheTransactionOpens()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 act = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        f.addEnrolment(act, ana);
        f.addDue(2020, 1, 10);
        QList<bool> openWhileAsked;
        prompt::SetMessageHandler([&](const ShownMessage &) {
            openWhileAsked << f->inTransaction();
            return mbYes;
        });
        QVERIFY(f->ztSocio->locate("id", ana));
        QVERIFY(f->DeleteRecord(*f->ztSocio));
        prompt::SetMessageHandler({});
        QCOMPARE(openWhileAsked, (QList<bool>{false, false}));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio").toInt(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 0);
    }

    void aRefusedPaymentLeavesTheDueAsStoredAndACancelOnlyItsOwnRow()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 act = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana"), rui = f.addMember("Rui");
        f.addEnrolment(act, rui);
        const qint64 ruiDue = f.addDue(2020, 1, 20);
        f.addEnrolment(act, ana);
        const qint64 anaDue = f.addDue(2020, 1, 10);
        DataSet &dues = *f->ztQuotasSocios;
        QVERIFY(dues.locate("id", anaDue));

        // More paid than the due comes to: refused, and the row is as stored.
        prompt::Script script;
        dues.setValue("total_pago", 50.0);
        QVERIFY(!dues.post());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith("O valor pago é mais alto que o total da quota!"));
        QVERIFY(!dues.isEditing());
        QCOMPARE(dues.value("total_pago").toDouble(), 0.0);

        // An edit refused while the enrolment moves does not follow into the
        // other enrolment's dues, and a later cancel touches nothing there.
        dues.setValue("total_pago", 50.0);
        f.selectEnrolment(act, rui);
        QCOMPARE(dues.value("id").toLongLong(), ruiDue);
        QVERIFY(!dues.isEditing());
        dues.cancel();
        QCOMPARE(dues.value("montante").toDouble(), 20.0);
        dues.setValue("desconto", 10.0);
        QVERIFY(dues.post());
        QCOMPARE(f.scalar(QString("SELECT montante FROM quotas_socios WHERE id=%1").arg(ruiDue)).toDouble(), 20.0);
        QCOMPARE(f.scalar(QString("SELECT total_pago FROM quotas_socios WHERE id=%1").arg(anaDue)).toDouble(), 0.0);
        QCOMPARE(f.scalar(QString("SELECT montante FROM quotas_socios WHERE id=%1").arg(anaDue)).toDouble(), 10.0);

        // A cancel after a re-read of other rows restores only the row edited.
        dues.setValue("desconto", 50.0);
        const QVariant editedId = dues.value("id");
        f->_db.exec(QString("UPDATE quotas_socios SET montante=99 WHERE id=%1").arg(ruiDue));
        dues.cancel();
        QCOMPARE(dues.value("id"), editedId);
        QCOMPARE(dues.value("desconto").toDouble(), 10.0);
    }
};

QTEST_MAIN(TestWriteScope)
#include "tst_write_scope.moc"
