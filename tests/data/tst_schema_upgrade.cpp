// A database made before enrolments were unique and receipts kept a
// cancellation reason is brought up to date at start: repeated enrolments
// are merged without losing a due, those that need a choice are listed,
// and the key is added once they are resolved.
#include "data/data_module.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Each slot builds its own ModuleFixture database. Slots that test the upgrade first strip it back
// with makePreviousSchema, then run UpgradeDatabase and read the result from information_schema
// and the tables. No state is shared between slots except the TestInstallation singleton.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT

    static QString key() { return UniqueKeyName("modalidade_socio", {"id_socio", "id_modalidade"}); }

    // The tables as the previous version made them.
    static void makePreviousSchema(ModuleFixture &f)
    {
        // The unique key on member and activity is dropped first, because repeated enrolments can
        // only be inserted without it. The upgrade must add it back only once no repeats remain.
        f->_db.exec(QStringLiteral("ALTER TABLE modalidade_socio DROP INDEX `%1`").arg(key()));
        // The upgrade must add this column back even while the enrolment key is still pending;
        // repeatedEnrolmentsAreMergedOrListedAndTheKeyFollows checks that.
        f->_db.exec("ALTER TABLE recibo_header DROP COLUMN motivo_anulacao");
        // The recibo_details index is named through IndexName rather than spelled out, so the drop
        // and the later check always name the same index.
        f->_db.exec(QStringLiteral("ALTER TABLE recibo_details DROP INDEX `%1`").arg(IndexName("recibo_details", 3)));
        // Exactly four columns are dropped. theUpgradedDatabaseIsTheOneANewInstallationMakes
        // relies on that count when it expects the definition's size minus 4.
        f->_db.exec("ALTER TABLE associacao DROP COLUMN iban, DROP COLUMN aviso_intervalo_dias, DROP COLUMN bic, "
                    "DROP COLUMN sepa_id_credor");
        // Whole tables are dropped, not just columns, so the upgrade must recreate them with their
        // keys; the aviso_nivel unique key is checked afterwards.
        f->_db.exec("DROP TABLE aviso_nivel, aviso_socio, aviso_socio_quota");
        // Once these tables are gone, columnCount returns 0 for each of them, which is how their
        // absence is asserted before the upgrade.
        f->_db.exec("DROP TABLE sepa_mandato, sepa_cobranca, sepa_cobranca_linha, sepa_cobranca_quota");
    }

    // Every table, column, key and collation of the database, one line each.
    static QStringList schemaLines(ModuleFixture &f)
    {
        // Tables, then columns, then index entries are appended into one list, so two databases
        // compare equal only if all three blocks match line for line.
        QStringList out;
        // NULL is written as the text NULL because a null QVariant's toString() is empty. Without
        // this, a NULL column default and an empty-string default would give the same line.
        const auto read = [&](const QString &sql) {
            QSqlQuery q = f->_db.exec(sql);
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out << values.join(QLatin1Char('|'));
            }
        };
        // Rows are ordered by name so the comparison does not depend on the order in which tables
        // were created or recreated.
        read("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE "
             "TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME");
        // ORDINAL_POSITION is part of each line, so a column re-added at the end of a table rather
        // than in its defined place makes the lists differ.
        read("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
             "COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, "
             "ORDINAL_POSITION");
        // One line per column of each index, in SEQ_IN_INDEX order, so a key's column order and
        // its uniqueness both count.
        read("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME FROM information_schema.STATISTICS "
             "WHERE TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
        return out;
    }

    // A table that does not exist has no rows in information_schema.COLUMNS, so the count is 0
    // rather than an error.
    static int columnCount(ModuleFixture &f, const QString &table)
    {
        return f
            .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                                   "AND TABLE_NAME='%1'")
                        .arg(table))
            .toInt();
    }

    // Only the row with SEQ_IN_INDEX=1 is counted, so the two-column key gives 1 when present and
    // 0 when absent, never 2.
    static int keyCount(ModuleFixture &f)
    {
        return f
            .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() "
                                   "AND TABLE_NAME='modalidade_socio' AND INDEX_NAME='%1' AND SEQ_IN_INDEX=1")
                        .arg(key()))
            .toInt();
    }

private slots:
    // The installation singleton must exist before any ModuleFixture is made.
    void initTestCase() { TestInstallation::instance(); }

    // A freshly made fixture already has the current schema. The upgrade must report nothing and
    // must not add the key a second time, which would make keyCount 2.
    void aCurrentDatabaseIsLeftAsItIs()
    {
        ModuleFixture f;
        const UpgradeResult r = UpgradeDatabase(f->_db);
        QVERIFY(r.notices.isEmpty());
        QCOMPARE(keyCount(f), 1);
    }

    // What the previous version lacked is made; the association's record
    // keeps what it held.
    void missingTablesAndColumnsAreMade()
    {
        ModuleFixture f;
        // The association row is made before the schema is stripped, so it exists when its columns
        // are dropped and must survive the upgrade.
        const qint64 assoc = f.addAssociation();
        makePreviousSchema(f);
        QVERIFY(UpgradeDatabase(f->_db).notices.isEmpty());
        // Every table the schema defines, including the recreated ones, must end with exactly the
        // number of columns its definition lists.
        for (const TableDef &t : SchemaTables())
            QCOMPARE(columnCount(f, t.name), int(t.columns.size()));
        // The re-added iban column holds NULL for the row that predates it, and the row itself is
        // still there under its id.
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM associacao WHERE id=%1 AND iban IS NULL").arg(assoc)).toInt(),
                 1);
        // aviso_nivel was dropped whole, so this checks that the recreated table also got its
        // unique key on nivel.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                         "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='aviso_nivel' AND INDEX_NAME='%1'")
                              .arg(UniqueKeyName("aviso_nivel", {"nivel"})))
                     .toInt(),
                 1);
    }

    // The direct-debit tables and the creditor's columns are made, and the
    // upgraded database is, table by table, column by column and key by
    // key, the one a new installation makes; the rows it held stay as they
    // were.
    void theUpgradedDatabaseIsTheOneANewInstallationMakes()
    {
        ModuleFixture f;
        // The snapshot is taken from the untouched fixture, before any row or schema change. It
        // stands for what a new installation makes.
        const QStringList current = schemaLines(f);
        const qint64 assoc = f.addAssociation("Clube Naval");
        // Values are bound by position to the placeholder. iban is set to NULL so the later check
        // sees the creditor columns as NULL, not as leftovers.
        f->_db.exec("UPDATE associacao SET nif = '501234567', iban = NULL WHERE id = ?", {assoc});
        const qint64 ana = f.addMember("Ana");
        makePreviousSchema(f);
        // After the strip, each direct-debit table reports 0 columns, that is, it no longer
        // exists.
        for (const char *table : {"sepa_mandato", "sepa_cobranca", "sepa_cobranca_linha", "sepa_cobranca_quota"})
            QCOMPARE(columnCount(f, table), 0);
        // The association table lacks exactly the four columns dropped in makePreviousSchema.
        QCOMPARE(columnCount(f, "associacao"), int(FindTable("associacao")->columns.size()) - 4);

        QVERIFY(UpgradeDatabase(f->_db).notices.isEmpty());
        // The whole schema, including column order, defaults, collations and index column order,
        // must now equal the fresh snapshot.
        QCOMPARE(schemaLines(f), current);
        // Each recreated direct-debit table has as many columns as its definition.
        for (const char *table : {"sepa_mandato", "sepa_cobranca", "sepa_cobranca_linha", "sepa_cobranca_quota"})
            QCOMPARE(columnCount(f, table), int(FindTable(table)->columns.size()));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND "
                          "TABLE_NAME='associacao' AND COLUMN_NAME IN ('bic', 'sepa_id_credor')")
                     .toInt(),
                 2);
        // COALESCE turns the NULL creditor columns into '-'. The expected "…|501234567|-|-" shows
        // that name and nif kept their values and the new columns start empty.
        QCOMPARE(f.scalar(QString("SELECT CONCAT(nome, '|', nif, '|', COALESCE(bic, '-'), '|', "
                                  "COALESCE(sepa_id_credor, '-')) FROM associacao WHERE id=%1")
                              .arg(assoc))
                     .toString(),
                 "Clube Naval|501234567|-|-");
        // A member row made before the strip is still readable by id with its name.
        QCOMPARE(f.scalar(QString("SELECT nome FROM socio WHERE id=%1").arg(ana)).toString(), "Ana");

        // A second start finds nothing to do.
        QVERIFY(UpgradeDatabase(f->_db).notices.isEmpty());
        // Running the upgrade a second time must leave the schema exactly as the first run made
        // it.
        QCOMPARE(schemaLines(f), current);
    }

    void repeatedEnrolmentsAreMergedOrListedAndTheKeyFollows()
    {
        // Three repeats of one enrolment that are identical in every field must be merged. Two
        // enrolments of one member with different join dates need a person's choice and are only
        // reported.
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        const qint64 sailing = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana"), rui = f.addMember("Rui");
        makePreviousSchema(f);
        // The enrolment is written with plain SQL. This is possible only because the unique key
        // was dropped by makePreviousSchema just before.
        const auto enrol = [&](qint64 member, const char *joined) {
            f->_db.exec("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, "
                        "divida, total_pago) VALUES (?, ?, ?, ?, 0, 0, 0)",
                        {assoc, sailing, member, QDate::fromString(joined, Qt::ISODate)});
        };
        // Three enrolments of the same member, activity and date are identical, so the upgrade can
        // keep one.
        enrol(ana, "2020-01-01");
        enrol(ana, "2020-01-01");
        enrol(ana, "2020-01-01");
        // Two enrolments of the same member with different join dates cannot be merged
        // automatically.
        enrol(rui, "2020-01-01");
        enrol(rui, "2021-06-01");
        // Three dues of 10 each are made per member for months 1 to 3 of 2020, six rows in all.
        // They are keyed by member and activity, not by an enrolment row.
        for (qint64 member : {ana, rui})
            for (int month = 1; month <= 3; ++month)
                f->_db.exec("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, "
                            "montante, total_pago, total_divida, desconto, total_total, enabled) VALUES (?, ?, ?, "
                            "2020, 'M', ?, 10, 0, 10, 0, 10, 0)",
                            {assoc, sailing, member, month});

        // Only the enrolment that needs a choice produces a notice. The merged one is not
        // mentioned.
        UpgradeResult r = UpgradeDatabase(f->_db);
        QCOMPARE(r.notices.size(), 1);
        QVERIFY(r.notices.first().contains("Rui em Vela (2 inscrições)"));
        QVERIFY(!r.notices.first().contains("Ana"));
        // The three identical enrolments are down to one.
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1 AND id_socio=%2")
                              .arg(sailing)
                              .arg(ana))
                     .toInt(),
                 1);
        // Merging removed enrolment rows but kept all six dues.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 6); // no due lost
        // The key is still missing because the second member's two enrolments would break it.
        QCOMPARE(keyCount(f), 0);
        // The recibo_header column is added in the same run even though the key is held back.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND "
                          "TABLE_NAME='recibo_header' AND COLUMN_NAME='motivo_anulacao'")
                     .toInt(),
                 1);
        // The recibo_details index is made in the same run as well.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                         "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='recibo_details' AND INDEX_NAME='%1'")
                              .arg(IndexName("recibo_details", 3)))
                     .toInt(),
                 1);
        // After recalculation, the merged member's debt is 3 × 10 = 30, which shows the dues still
        // count against the kept enrolment.
        f->RecalculateAllDebts();
        QCOMPARE(f.scalar(QString("SELECT divida FROM socio WHERE id=%1").arg(ana)).toDouble(), 30.0);

        // The user deletes Rui's younger enrolment: the dues stay with the
        // other one, and no question about them is asked.
        f->ztSocio->refresh();
        // The member is located first so the enrolment dataset shows that member's enrolments; the
        // one joined on 2021-06-01 is then picked.
        QVERIFY(f->ztSocio->locate("id", rui));
        f->ztSocio_Mod->refresh();
        QVERIFY(f->ztSocio_Mod->locate("data_adesao", QDate(2021, 6, 1)));
        // The script captures any prompt text. An empty list afterwards means the deletion asked
        // nothing.
        prompt::Script script;
        // Deleting the younger enrolment leaves the member with one enrolment in the activity.
        QVERIFY(f->DeleteRecord(*f->ztSocio_Mod));
        QVERIFY(script.texts().isEmpty());
        // The dues are not deleted with the enrolment; all six remain.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 6);

        // At the next start the key is made, and a second enrolment is
        // refused with a message that says so.
        r = UpgradeDatabase(f->_db);
        // With the repeats gone, the upgrade has nothing left to report.
        QVERIFY(r.notices.isEmpty());
        // The key now exists, exactly once.
        QCOMPARE(keyCount(f), 1);
        f->RecalculateAllDebts();
        // The member keeps all three dues of 10 through the remaining enrolment, a debt of 30.
        QCOMPARE(f.scalar(QString("SELECT divida FROM socio WHERE id=%1").arg(rui)).toDouble(), 30.0);
        // A new enrolment row is added with only the activity set. Posting it must fail on the
        // key, and the captured prompt must say the member is already enrolled.
        ds::DataSet &e = *f->ztSocio_Mod;
        e.append();
        e.setValue("id_modalidade", sailing);
        QVERIFY(!e.post());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith("O sócio já está inscrito nesta modalidade."));
        // Cancelling takes the dataset out of the insert it was left in by the failed post.
        e.cancel();
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
