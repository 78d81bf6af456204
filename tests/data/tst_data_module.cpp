// The data module's own life: its table objects and their set-up at
// start-up, the trace log, and the storing and closing at the end.
#include "data/data_module.h"
#include "data/schema.h"
#include "platform/globals.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QFile>
#include <QTest>

using ds::DataSet;

// Each slot builds its own module: a bare TDMDB that is never connected, or a ModuleFixture whose
// table objects are already set up, as the loop at the start of the second slot checks.
class TestDataModule : public QObject {
    Q_OBJECT

private slots:
    // Calls instance() once so the shared installation exists before the first slot runs; init
    // then activates it again before every slot.
    void initTestCase() { TestInstallation::instance(); }
    void init() { TestInstallation::instance().activate(); }

    void tableObjectsInOrderWithCaptions()
    {
        // Built only, never connected: the table objects, their captions and the two flags come
        // from construction alone.
        TDMDB dm;
        const QStringList expected{
            "ztAssociacao", "ztSocio_Tipo", "ztSocio", "ztPagTipo", "ztPagOpcao", "ztUtilizadores", "ztModalidade",
            "ztEmails", "ztModalidade_Socio", "ztSocio_Mod", "ztRecibo", "ztQuotasSocios", "ztGmailAccount",
            "ztAssoc_Cargos", "ztEntidade", "ztEntidade_Docs", "ztSocio_Familiares", "ztSocio_Fam", "ztReceitaTipo",
            "ztReceitaDetalhes"};
        QStringList names;
        // items() must give the table objects in exactly this order; QCOMPARE on the lists checks
        // order as well as the count of twenty names.
        for (DataSet *t : dm.items())
            names << t->name();
        QCOMPARE(names, expected);
        QCOMPARE(dm.ztModalidade_Socio->caption(), "Lista de Inscrições (Modalidades)");
        QCOMPARE(dm.ztSocio_Familiares->caption(), "Familiares de Sócio");
        QVERIFY(dm.ztRecibo->caption().isEmpty());
        QVERIFY(dm.DebtRecalcSuspended);
        QVERIFY(dm.BackupOnExit);
    }

    void openAllTablesSetsUpEveryTableObject()
    {
        ModuleFixture f;
        for (DataSet *t : f->items()) {
            // ztEmails and ztRecibo are the only table objects expected to stay inactive after
            // set-up; QVERIFY2 names the table that breaks this.
            const bool startsClosed = t == f->ztEmails || t == f->ztRecibo;
            QVERIFY2(t->isActive() != startsClosed, qPrintable(t->name()));
        }
        // Stored columns in the table's order, lookups after them.
        QStringList columns;
        for (const ColumnDef &c : FindTable("socio")->columns)
            columns << c.name;
        QStringList fields;
        for (const ds::Field &fd : f->ztSocio->fields())
            fields << fd.name;
        // The lookup field socio_tipo_nome must come after every stored column of socio, in the
        // schema's column order.
        QCOMPARE(fields, columns + QStringList{"socio_tipo_nome"});
        // An NIB mask of 21 nines, one per digit.
        QCOMPARE(f->ztSocio->field("NIB").editMask, QString(21, '9'));
        QCOMPARE(f->ztSocio->field("codigo_postal").editMask, "0000-999");
        QCOMPARE(f->ztModalidade_Socio->field("data_adesao").editMask, "!99/99/0000;1;_");
        QCOMPARE(f->ztQuotasSocios->field("desconto").displayFormat, "0.0 %");
        QCOMPARE(f->ztQuotasSocios->sortField(), "mes_num");
        QVERIFY(f->ztSocio_Familiares->hasField("divida"));
        QVERIFY(f->zQuerySocios->isActive());
    }

    void statusIsToldEveryCaptionInOrder()
    {
        // A fresh database, then start-up by hand: ztUtilizadores gets its fields before
        // OpenAllTables is called.
        TestInstallation::instance().reset();
        TDMDB dm;
        dm._db.setParams(TestInstallation::instance().params());
        dm._db.open();
        dm.DefineTableFields(dm.ztUtilizadores, *FindTable("utilizadores"));
        QStringList captions;
        // The callback gets an index and a caption for each table object; only the captions are
        // kept.
        dm.OpenAllTables([&](int, const QString &caption) { captions << caption; });
        QCOMPARE(captions.size(), dm.items().size());
        QCOMPARE(captions.first(), "Associação");
        // The last table object has an empty caption.
        QCOMPARE(captions.last(), QString());
    }

    void aFailingTableIsRecordedAndStartUpGoesOn()
    {
        TestInstallation &inst = TestInstallation::instance();
        inst.reset();
        // Renaming the table makes opening ztQuotasSocios fail; PutBack's destructor renames it
        // back even when a failed QVERIFY leaves the slot early.
        inst.db().exec("RENAME TABLE quotas_socios TO quotas_socios_away");
        struct PutBack {
            ~PutBack() { TestInstallation::instance().db().exec("RENAME TABLE quotas_socios_away TO quotas_socios"); }
        } putBack;
        // Clears the last-error globals so the checks below read only what this start-up records.
        SetLastError(QString(), QString());
        {
            TDMDB dm;
            dm._db.setParams(inst.params());
            dm._db.open();
            dm.DefineTableFields(dm.ztUtilizadores, *FindTable("utilizadores"));
            dm.OpenAllTables();
            QVERIFY(!dm.ztQuotasSocios->isActive());
            QVERIFY(dm.ztReceitaDetalhes->isActive()); // the ones after it opened
        }
        // Read after the module is destroyed: the failure stays recorded under LigarTabelas with
        // the table object's name.
        QCOMPARE(LastErrorPlace, "LigarTabelas");
        QCOMPARE(LastErrorDetail, "Impossível ligar tabela!\r\nNome: ztQuotasSocios");
    }

    void execSqlNeverRaises()
    {
        ModuleFixture f;
        SetLastError(QString(), QString());
        // ExecSQL reports a failed statement by returning false and recording the place and
        // detail, and the slot goes on.
        QVERIFY(!f->ExecSQL("UPDATE nowhere SET x=1"));
        QCOMPARE(LastErrorPlace, "SQL_EXECUTE");
        QCOMPARE(LastErrorDetail, "Impossível executar Query!");
        QVERIFY(f->ExecSQL("UPDATE socio SET divida=0"));
    }

    void shutdownStoresPendingEditsAndCloses()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        // The value is set on the current row but not posted; Shutdown must store it before it
        // closes the tables.
        f->ztSocio->setValue("localidade", "Faro"); // typed, not yet saved
        f->Shutdown();
        QVERIFY(!f->_db.isOpen());
        for (DataSet *t : f->items())
            QVERIFY(!t->isActive());
        // The first query only proves that a row exists; the second one reads its stored value.
        QCOMPARE(TestInstallation::instance().db().exec("SELECT localidade FROM socio").next(), true);
        QSqlQuery q = TestInstallation::instance().db().exec("SELECT localidade FROM socio");
        q.next();
        QCOMPARE(q.value(0).toString(), "Faro");
        const QStringList trace = f->_db.trace().entries();
        // The trace must hold the OPTIMIZE TABLE statement for associacao run during Shutdown.
        QVERIFY(std::any_of(trace.begin(), trace.end(),
                            [](const QString &s) { return s.contains("OPTIMIZE TABLE associacao"); }));
    }

    void traceLogIsWrittenAndCutAboveOneMebibyte()
    {
        const QString log = AppDir() + "AppData/mysql_log.log";
        {
            QFile big(log);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // 1048577 bytes: one byte over 1 MiB (1048576).
            big.write(QByteArray(1048577, 'x'));
        }
        {
            ModuleFixture f; // creating the module cuts the big log, then traces anew
            f->ExecSQL("SELECT 1");
        }
        QFile again(log);
        QVERIFY(again.exists());
        // Cut, then written anew, so the file is back under the limit and still holds the traced
        // statement.
        QVERIFY(again.size() < 1048576);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(again.readAll().contains("SELECT 1"));

        // A log at the limit is kept (one this version wrote: an earlier
        // version's, without the heading, is started anew).
        {
            QFile at(log);
            QVERIFY(at.open(QIODevice::WriteOnly));
            const QByteArray heading = ds::SqlTrace::FileHeading.toUtf8() + '\n';
            // Exactly 1048576 bytes, starting with the heading line so the file counts as written
            // by this module.
            at.write(heading + QByteArray(1048576 - heading.size(), 'y'));
        }
        { TDMDB dm; }
        // A bare construction leaves this file as it was: it is cut only when it is above the
        // limit.
        QCOMPARE(QFile(log).size(), 1048576);
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_data_module.moc"
