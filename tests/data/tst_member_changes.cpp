// The log of changes to members' personal fields, on the test server: a
// save through the member table object logs exactly the watched fields it
// changes, with the user and the values before and after; a save refused
// or rolled back logs nothing; an import logs set-based; the erasure's
// clearing keeps who and when; the grid shows the log.
#include "data/member_changes.h"
#include "data/program_user.h"
#include "data/write_scope.h"
#include "forms/members/member_changes_grid.h"
#include "maintenance/table_transfer.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QSqlQuery>
#include <QTest>

using Edits = QList<QPair<QString, QVariant>>;
// Registers the list of field and value pairs with Qt's meta-type system, so QTest::addColumn and
// QFETCH can carry it in the data rows.
Q_DECLARE_METATYPE(Edits)

class TestMemberChanges : public QObject {
    Q_OBJECT

    // A member with personal data, stored as the form stores it.
    static qint64 addAna(ModuleFixture &f)
    {
        // The association has to exist before a member is added; the values below are then set on
        // the table object's current row, the one left after addMember, and posted like any save.
        f.addAssociation();
        const qint64 ana = f.addMember("Ana Lopes");
        ds::DataSet &s = *f->ztSocio;
        s.edit();
        s.setValue("nif", 123456789);
        s.setValue("telefone", 212345678);
        s.setValue("email", "ana@clube.pt");
        s.setValue("morada", "Rua do Mar, 1");
        s.setValue("data_nascimento", QDate(1990, 5, 17));
        s.setValue("consentimento_imagem", 1);
        s.setValue("observacoes", "sócia fundadora");
        s.post();
        // Entering Ana and posting her data both log rows, so the log is emptied here: each test
        // then sees only the changes it makes itself.
        f->_db.exec("DELETE FROM socio_alteracao");
        return ana;
    }

    // The member's log, newest first: "campo: antes > depois (utilizador)".
    static QStringList logOf(ModuleFixture &f, qint64 member)
    {
        QStringList out;
        // The entries come newest first; a null or empty value prints as nothing, which is why
        // expected lines read like "localidade:  > Faro".
        for (const MemberChange &c : MemberChanges(f.dm(), member))
            out << QStringLiteral("%1: %2 > %3 (%4)").arg(c.field, c.before, c.after, c.user);
        return out;
    }

    // Leaves the row in edit mode without posting, so each caller chooses to post, cancel or let a
    // rule refuse it; setting one field twice keeps the last value.
    static void edit(ModuleFixture &f, qint64 member, const Edits &edits)
    {
        ds::DataSet &s = *f->ztSocio;
        QVERIFY(s.locate("id", member));
        s.edit();
        for (const auto &[field, value] : edits)
            s.setValue(field, value);
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }
    // Runs after every test function and every data row, so a user set by one test never reaches
    // the next; without a user the log names "linha de comandos".
    void cleanup() { SetProgramUser(QString()); }

    void savedChangesAreLogged_data()
    {
        QTest::addColumn<Edits>("edits");
        // Listed in the order the save logs them; the test reverses the list because the log reads
        // newest first.
        QTest::addColumn<QStringList>("logged"); // in the order saved
        QTest::newRow("one field") << Edits{{"email", "ana.lopes@clube.pt"}}
                                   << QStringList{"email: ana@clube.pt > ana.lopes@clube.pt (maria)"};
        // The log's order does not follow the order of the edits. Dates are written dd/MM/yyyy,
        // consents 1 and 0 as "Sim" and "Não", and a null as nothing, whether it is the before
        // value or the after value.
        QTest::newRow("several, of each kind")
            << Edits{{"nome", "Ana Lopes Silva"},
                     {"nif", 987654321},
                     {"data_nascimento", QDate(1990, 5, 18)},
                     {"morada", QVariant()},
                     {"localidade", "Faro"},
                     {"consentimento_imagem", 0},
                     {"consentimento_comunicacoes", 1},
                     {"consentimento_dados", QDate(2026, 1, 2)}}
            << QStringList{
                   "nome: Ana Lopes > Ana Lopes Silva (maria)", "data_nascimento: 17/05/1990 > 18/05/1990 (maria)",
                   "nif: 123456789 > 987654321 (maria)",        "localidade:  > Faro (maria)",
                   "morada: Rua do Mar, 1 >  (maria)",          "consentimento_dados:  > 02/01/2026 (maria)",
                   "consentimento_imagem: Sim > Não (maria)",   "consentimento_comunicacoes:  > Sim (maria)"};
        // The comparison with the stored value is case-sensitive: "Ana Lopes" to "ANA LOPES" is
        // logged.
        QTest::newRow("letter case is a change")
            << Edits{{"nome", "ANA LOPES"}} << QStringList{"nome: Ana Lopes > ANA LOPES (maria)"};
        // Observations, sex and the enabled flag are not watched, so changing them logs nothing.
        QTest::newRow("fields not personal")
            << Edits{{"observacoes", "saiu"}, {"sexo", "Feminino"}, {"enabled", 1}} << QStringList{};
        // Only the final value is compared with the stored one, so a field set and set back within
        // one edit logs nothing.
        QTest::newRow("set and set back before saving") << Edits{{"email", "outro@clube.pt"},
                                                                 {"telefone", 219999999},
                                                                 {"email", "ana@clube.pt"},
                                                                 {"telefone", 212345678}}
                                                        << QStringList{};
        // Fax and town were null; setting them to null or to "" is no change, while the mobile
        // phone going from null to a number is.
        QTest::newRow("an empty text is no value")
            << Edits{{"fax", QVariant()}, {"localidade", ""}, {"telemovel", 912345678}}
            << QStringList{"telemovel:  > 912345678 (maria)"};
    }

    void savedChangesAreLogged()
    {
        QFETCH(Edits, edits);
        QFETCH(QStringList, logged);
        ModuleFixture f;
        const qint64 ana = addAna(f);
        const qint64 rui = f.addMember("Rui");
        f->_db.exec("DELETE FROM socio_alteracao");
        SetProgramUser("maria");
        edit(f, ana, edits);
        QVERIFY(f->ztSocio->post());
        std::reverse(logged.begin(), logged.end());
        QCOMPARE(logOf(f, ana), logged);
        QVERIFY(MemberChanges(f.dm(), rui).isEmpty());
        // Every log row must carry a time within 60 seconds of the server's clock.
        QCOMPARE(
            f.scalar("SELECT COUNT(*) FROM socio_alteracao WHERE ABS(TIMESTAMPDIFF(SECOND, data_hora, NOW())) > 60")
                .toInt(),
            0);
    }

    // Each save logs its own change, also the one that puts a value back;
    // a new member logs that it was entered, by whom; without a login the
    // command line is named.
    void everySaveIsLogged()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        SetProgramUser("maria");
        edit(f, ana, {{"email", "novo@clube.pt"}});
        QVERIFY(f->ztSocio->post());
        SetProgramUser("joao");
        edit(f, ana, {{"email", "ana@clube.pt"}});
        QVERIFY(f->ztSocio->post());
        // Newest first: joao's change back sits above maria's, and each names its own user.
        QCOMPARE(logOf(f, ana), (QStringList{"email: novo@clube.pt > ana@clube.pt (joao)",
                                             "email: ana@clube.pt > novo@clube.pt (maria)"}));

        const qint64 eva = f.addMember("Eva");
        // A new member gets one entry with the field "criado", no values and the user current when
        // it was entered.
        QCOMPARE(logOf(f, eva), QStringList{"criado:  >  (joao)"});
        SetProgramUser(QString());
        edit(f, eva, {{"nome", "Eva Lima"}});
        QVERIFY(f->ztSocio->post());
        QCOMPARE(logOf(f, eva).first(), QString("nome: Eva > Eva Lima (linha de comandos)"));
    }

    // The value before is the stored one, even when the table object read
    // the row before another program changed it.
    void theValueBeforeIsTheStoredOne()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        f->_db.exec("UPDATE socio SET email = 'outra@clube.pt' WHERE id = ?", {ana});
        edit(f, ana, {{"email", "nova@clube.pt"}});
        QVERIFY(f->ztSocio->post());
        QCOMPARE(logOf(f, ana), QStringList{"email: outra@clube.pt > nova@clube.pt (linha de comandos)"});
    }

    void refusedOrUndoneSavesLogNothing()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);

        // The server refuses the row (a postal code past its 8 characters).
        edit(f, ana, {{"nome", "Ana Maria"}, {"codigo_postal", "1234-5678"}});
        // The server rejects the whole row, so the name change in the same save is not logged
        // either.
        QVERIFY_THROWS_EXCEPTION(ds::DbError, f->ztSocio->post());
        // Drops the pending edit, so the next edit starts from the stored row.
        f->ztSocio->cancel();
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao").toInt(), 0);

        // The save went through, but the action it belongs to failed.
        prompt::Script script;
        QVERIFY(!f->RunInTransaction(
            [&]() {
                edit(f, ana, {{"nome", "Ana Maria"}, {"email", "maria@clube.pt"}});
                QVERIFY(f->ztSocio->post());
                // Inside the transaction the save has already written its two log rows, for name
                // and e-mail.
                QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao").toInt(), 2);
                // Selecting a column that does not exist fails, so RunInTransaction rolls back and
                // returns false.
                f->_db.exec("SELECT no_such_column FROM socio");
            },
            "Não foi possível guardar.", {f->ztSocio}));
        QCOMPARE(script.texts().size(), 1);
        // The rollback removes the two log rows along with the name, which is still "Ana Lopes".
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao").toInt(), 0);
        QCOMPARE(f.scalar(QString("SELECT nome FROM socio WHERE id = %1").arg(ana)).toString(), QString("Ana Lopes"));

        // A rule that stops the save before it is written.
        edit(f, ana, {{"nome", "Ana Maria"}});
        // Keeps the existing rule, so the wrapper can still run it before aborting and the rule
        // can be put back afterwards.
        const auto rule = f->ztSocio->beforePost;
        f->ztSocio->beforePost = [rule](ds::DataSet &t) {
            rule(t);
            ds::Abort();
        };
        // An abort from the rule makes post return false instead of throwing.
        QVERIFY(!f->ztSocio->post());
        f->ztSocio->beforePost = rule;
        f->ztSocio->cancel();
        // Sex is not watched, so this save logs nothing; a count of 0 then shows the aborted name
        // change left no row behind.
        edit(f, ana, {{"sexo", "Feminino"}});
        QVERIFY(f->ztSocio->post());
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao").toInt(), 0);
    }

    // An import of members logs what it changes with one statement per
    // field, whatever the number of members: 300 members' e-mail and town
    // changed, one's birth date and consent, one new member entered,
    // unchanged and unwatched values left out; values are written as a save
    // writes them.
    void importsLogSetBased()
    {
        ModuleFixture f;
        f.addAssociation();
        // MariaDB's sequence table seq_1_to_300 yields the numbers 1 to 300, one member per
        // number, all in Porto.
        f->_db.exec(
            "INSERT INTO socio (nome, email, localidade, data_nascimento, consentimento_imagem, enabled, divida) "
            "SELECT CONCAT('Sócio ', seq), CONCAT('s', seq, '@clube.pt'), 'Porto', '2000-01-01', 0, 0, 0 "
            "FROM seq_1_to_300");
        // With no e-mail stored, the last member's e-mail entry shows an empty before value.
        f->_db.exec("UPDATE socio SET email = NULL WHERE nome = 'Sócio 300'");
        ShowWholeTable(*f->ztSocio);
        ds::DataSet &s = *f->ztSocio;
        // Each import line lists its values in the order of these field indexes.
        const QList<int> columns{s.fieldIndex("id"),
                                 s.fieldIndex("nome"),
                                 s.fieldIndex("email"),
                                 s.fieldIndex("localidade"),
                                 s.fieldIndex("observacoes"),
                                 s.fieldIndex("data_nascimento"),
                                 s.fieldIndex("consentimento_imagem")};
        QList<ImportLine> lines;
        QSqlQuery q = f->_db.exec("SELECT id, nome FROM socio ORDER BY id");
        // The counter is raised before each use, so lines are numbered from 2 up.
        int number = 1;
        while (q.next()) {
            const QString id = q.value(0).toString(), name = q.value(1).toString();
            // The first member keeps its town; "porto" differs only in case;
            // the last one's birth date and consent change.
            const bool last = name == "Sócio 300";
            lines << ImportLine{++number,
                                {id, name, id + "@novo.pt", number == 2 ? "Porto" : "porto", "importado",
                                 last ? "02/01/2000" : "01/01/2000", last ? "1" : "0"}};
        }
        // The id "0" names no stored member, so this line enters a new one.
        lines << ImportLine{++number, {"0", "Nova Sócia", "nova@clube.pt", "Faro", "", "", ""}};
        // Adds up the session's counts of insert, insert-select, update and select statements; the
        // difference before and after the import measures the statements it ran.
        const auto counted = [&]() {
            QSqlQuery status = f->_db.exec("SHOW SESSION STATUS WHERE Variable_name IN ('Com_insert', "
                                           "'Com_insert_select', 'Com_update', 'Com_select')");
            int sum = 0;
            while (status.next())
                sum += status.value(1).toInt();
            return sum;
        };
        const int before = counted();
        const ImportOutcome outcome = ImportCheckedLines(s, columns, lines, false);
        QVERIFY2(outcome.stored, qPrintable(outcome.failure));
        // Each of the 300 existing members gets a new e-mail.
        QCOMPARE(outcome.changed, 300);
        QVERIFY2(counted() - before < 40, "one statement per field, not per member");

        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao WHERE campo = 'email'").toInt(), 300);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao WHERE campo = 'localidade'").toInt(), 299);
        // The 3 rows are the last member's birth date and consent and the new member's "criado".
        // Observations are not watched, and the names are unchanged.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_alteracao WHERE campo NOT IN ('email', 'localidade')").toInt(),
                 3);
        const qint64 last = f.scalar("SELECT id FROM socio WHERE nome = 'Sócio 300'").toLongLong();
        // Values are written as a save writes them: the date as dd/MM/yyyy, the consent as "Não"
        // and "Sim", and the null e-mail as nothing.
        QCOMPARE(logOf(f, last), (QStringList{QString("consentimento_imagem: Não > Sim (linha de comandos)"),
                                              QString("data_nascimento: 01/01/2000 > 02/01/2000 (linha de comandos)"),
                                              QString("localidade: Porto > porto (linha de comandos)"),
                                              QString("email:  > %1@novo.pt (linha de comandos)").arg(last)}));
        const qint64 nova = f.scalar("SELECT id FROM socio WHERE nome = 'Nova Sócia'").toLongLong();
        QCOMPARE(logOf(f, nova), QStringList{"criado:  >  (linha de comandos)"});
    }

    // A file naming a member twice is imported by the window row by row
    // through the table object: its rules log the changes all the same.
    void rowByRowImportsLogToo()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        SetProgramUser("maria");
        ds::DataSet &s = *f->ztSocio;
        const QString id = QString::number(ana);
        prompt::Script script;
        // Both lines name Ana, so the second one's before value is what the first one stored: each
        // line is saved on its own.
        QVERIFY(ImportLines(s, {s.fieldIndex("id"), s.fieldIndex("nome"), s.fieldIndex("email")},
                            {{2, {id, "Ana Lopes", "a@clube.pt"}}, {3, {id, "Ana Lopes", "b@clube.pt"}}}, nullptr));
        QCOMPARE(logOf(f, ana).first(), QString("email: a@clube.pt > b@clube.pt (maria)"));
        QCOMPARE(logOf(f, ana).last(), QString("email: ana@clube.pt > a@clube.pt (maria)"));
    }

    void clearingValuesKeepsWhoWhenAndWhat()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        const qint64 rui = f.addMember("Rui");
        SetProgramUser("maria");
        edit(f, ana, {{"nome", "Ana Maria"}, {"nif", 987654321}});
        QVERIFY(f->ztSocio->post());
        edit(f, rui, {{"email", "rui@clube.pt"}});
        QVERIFY(f->ztSocio->post());

        // Returns the number of Ana's entries whose values were cleared: 2. The user and the field
        // names stay.
        QCOMPARE(ClearMemberChangeValues(f.dm(), ana), 2);
        QCOMPARE(logOf(f, ana), (QStringList{"nif:  >  (maria)", "nome:  >  (maria)"}));
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM socio_alteracao WHERE id_socio = %1 AND "
                                  "(valor_antigo IS NOT NULL OR valor_novo IS NOT NULL)")
                              .arg(ana))
                     .toInt(),
                 0);
        // Rui's entries keep their values.
        QCOMPARE(logOf(f, rui).first(), QString("email:  > rui@clube.pt (maria)"));
        // A member with no entries clears none.
        QCOMPARE(ClearMemberChangeValues(f.dm(), 999999), 0);
    }

    // A member deleted takes its log along; another member's stays.
    void deletingAMemberDeletesItsLog()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        const qint64 rui = f.addMember("Rui");
        edit(f, ana, {{"email", "nova@clube.pt"}});
        QVERIFY(f->ztSocio->post());
        QVERIFY(f->ztSocio->locate("id", ana));
        prompt::Script script;
        // Two Cancel answers are queued for the prompts the deletion shows; the deletion still
        // goes through.
        script.answer(mbCancel);
        script.answer(mbCancel);
        QVERIFY(f->DeleteRecord(*f->ztSocio));
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM socio WHERE id = %1").arg(ana)).toInt(), 0);
        QVERIFY(MemberChanges(f.dm(), ana).isEmpty());
        // Rui's only entry, his creation, was logged after addAna emptied the log, and it survives
        // Ana's deletion.
        QCOMPARE(logOf(f, rui), QStringList{"criado:  >  (linha de comandos)"});
    }

    void gridShowsTheLog()
    {
        ModuleFixture f;
        const qint64 ana = addAna(f);
        SetProgramUser("maria");
        edit(f, ana, {{"nif", 987654321}, {"consentimento_imagem", 0}});
        QVERIFY(f->ztSocio->post());

        MemberChangesGrid grid;
        grid.resize(700, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.accessibleName(), QString("Alterações aos dados pessoais"));
        // The grid must show no accessibility faults.
        QCOMPARE(AccessibilityFaults(&grid), QStringList());
        QStringList headings;
        for (int c = 0; c < grid.columnCount(); ++c)
            headings << grid.horizontalHeaderItem(c)->text();
        QCOMPARE(headings, (QStringList{"Data/hora", "Utilizador", "Campo", "Antes", "Depois"}));

        grid.showMember(ana);
        QCOMPARE(grid.rowCount(), 2);
        const QString now = QDateTime::currentDateTime().toString("dd/MM/yyyy");
        QStringList first = grid.rowTexts(0), second = grid.rowTexts(1);
        // Only today's date is matched, so the seconds of the change do not matter.
        QVERIFY2(first.takeFirst().startsWith(now), "the time of the change");
        second.removeFirst();
        // Fields are shown by their labels. Both changes came from one save, and the consent
        // change comes first here, newest first.
        QCOMPARE(first, (QStringList{"maria", "Consentimento de imagem", "Sim", "Não"}));
        QCOMPARE(second, (QStringList{"maria", "N.I.F", "123456789", "987654321"}));
        // The log is read-only in the grid.
        QVERIFY(grid.editTriggers() == QAbstractItemView::NoEditTriggers);

        // Member 0 has no entries, so the grid empties.
        grid.showMember(0);
        QCOMPARE(grid.rowCount(), 0);
    }
};

// QTEST_MAIN builds a full application object, which the grid widget needs.
QTEST_MAIN(TestMemberChanges)
#include "tst_member_changes.moc"
