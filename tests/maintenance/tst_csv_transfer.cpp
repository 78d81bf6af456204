// The ";"-separated text export and import against the real server: the
// bytes on disk (UTF-8 with its mark, CR LF, values quoted where needed), a
// file read back into the same table changing nothing whatever its texts
// hold, files other programs write (quoted or not, UTF-8 or Windows-1252),
// the older unquoted export, the import's rules for its values, and a line
// that is not a row stopping the import with the rows before it kept.
#include "maintenance/csv_transfer.h"
#include "maintenance/spreadsheet_transfer.h"
#include "maintenance/transfer_rows.h"
#include "platform/dataset/filter.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace transfer_test;

class TestCsvTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString &name) { return dir_.filePath(name); }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void exportThenImportChangesNothing_data()
    {
        roundTripCases();
    }
    void exportThenImportChangesNothing()
    {
        QFETCH(QString, tableObject);
        QFETCH(QString, table);
        QFETCH(QString, change);
        ModuleFixture f;
        seedRegister(f, true);
        checkRoundTrip(
            f, *f->table(tableObject), table, change,
            [&](ds::DataSet &t, WorkProgress *bar) { return ExportToCSV(t, path("round"), bar); },
            [&](ds::DataSet &t, WorkProgress *bar) { return ImportFromCSV(t, path("round.csv"), bar); });
    }

    // "Cancelar" after the first line of an import, whether its rows go by
    // set statements or one by one: the table is as it was, and the user
    // is told so.
    void cancelledImportChangesNothing_data() { roundTripCases(); }
    void cancelledImportChangesNothing()
    {
        QFETCH(QString, tableObject);
        QFETCH(QString, table);
        QFETCH(QString, change);
        ModuleFixture f;
        seedRegister(f, true);
        ds::DataSet &t = *f->table(tableObject);
        QVERIFY(ExportToCSV(t, path("cancel")));
        f->_db.exec(change);
        f->_db.exec(QStringLiteral("DELETE FROM `%1` ORDER BY id LIMIT 1").arg(table));
        t.refresh();
        const QStringList before = storedRows(f, table);
        prompt::Script script;
        prompt::ProgressScript progress;
        progress.cancelAt(1);
        QVERIFY(!ImportFromCSV(t, path("cancel.csv"), f->ShowProgress("Importação", 0, true)));
        QVERIFY(progress.cancelOffered());
        QCOMPARE(script.texts(), QStringList{"Operação cancelada; nada foi alterado."});
        QCOMPARE(storedRows(f, table), before);
        QVERIFY(!f->progress());
        QVERIFY(!t.controlsDisabled());
        QVERIFY(!t.isEditing());
    }

    void registerCopiesIntoAnEmptyOne()
    {
        checkCopyIntoEmptyRegister(
            [&](ds::DataSet &t, const QString &name) { return ExportToCSV(t, path(name)); },
            [&](ds::DataSet &t, const QString &name) { return ImportFromCSV(t, path(name + ".csv")); });
    }

    // The users' and the mail accounts' passwords never leave the database
    // in an export, CSV or spreadsheet; importing the file keeps them, and
    // a user the file does not change is not stored (storing would set its
    // level to 1). A user deleted since cannot come back from such a file.
    void passwordsAreNotExported()
    {
        ModuleFixture f;
        f->_db.exec("INSERT INTO utilizadores (login, password, nivel_acesso) VALUES ('gestor', 'segredo-u', 3)");
        f->_db.exec("INSERT INTO gmail_account (gmail, password, enabled) VALUES ('c@gmail.com', 'segredo-g', 0)");
        for (ds::DataSet *t : {f->ztUtilizadores, f->ztGmailAccount}) {
            t->refresh();
            QVERIFY(ExportToCSV(*t, path("secret")));
            QVERIFY(ExportToEXCEL(*t, path("secret")));
            const QByteArray csv = fileBytes(path("secret.csv"));
            // No password column (other columns may name one, as
            // mudar_password does) and no password's value.
            const QByteArray header = csv.left(csv.indexOf('\n')).trimmed();
            QVERIFY2(!header.split(';').contains("password") && !header.split(';').contains("\"password\""),
                     header.constData());
            QVERIFY(!csv.contains("segredo"));
            QVERIFY(!UnzippedText(path("secret.xlsx")).contains("segredo"));
            QVERIFY(ImportFromCSV(*t, path("secret.csv")));
        }
        QCOMPARE(f.scalar("SELECT password FROM utilizadores WHERE login='gestor'").toString(), "segredo-u");
        QCOMPARE(f.scalar("SELECT nivel_acesso FROM utilizadores WHERE login='gestor'").toInt(), 3);
        QCOMPARE(f.scalar("SELECT password FROM gmail_account").toString(), "segredo-g");
    }

    // UTF-8 with its mark, CR LF after each row, a value holding ";", '"',
    // CR or LF in quotes with its quotes doubled, every other value bare.
    void fileIsUtf8WithQuotedValuesAndCrLf()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 id = addEntity(f, {"Sé; Praça € ç ã 😀", "A\"B", 212345678, "x@y.pt", "Linha\r\nOutra\rfim",
                                        "\"Casa\"\nnova"});
        addDocument(f, id, "FT 1", 12.5, QDate(2024, 3, 1));
        ds::DataSet &docs = *f->ztEntidade_Docs;
        ds::DataSet &entities = *f->ztEntidade;

        prompt::Script script;
        QVERIFY(ExportToCSV(entities, path("ent.csv")));
        QVERIFY(script.texts().isEmpty()); // nothing is lost, nothing to tell
        const QByteArray bytes = fileBytes(path("ent.csv"));
        const QByteArray expected = "\xEF\xBB\xBFid;nome;abreviatura;telefone;telemovel;fax;email;localidade;"
                                    "codigo_postal;morada;nif\r\n" +
                                    QByteArray::number(id) +
                                    ";\"S\xC3\xA9; Pra\xC3\xA7\x61 \xE2\x82\xAC \xC3\xA7 \xC3\xA3 \xF0\x9F\x98\x80\";"
                                    "\"A\"\"B\";212345678;;;x@y.pt;\"Linha\r\nOutra\rfim\";;"
                                    "\"\"\"Casa\"\"\nnova\";\r\n";
        QCOMPARE(bytes, expected);

        // Numbers in the plain form with the decimal comma, dates short.
        QVERIFY(ExportToCSV(docs, path("docs")));
        const QList<QByteArray> lines = fileBytes(path("docs.csv")).split('\n');
        QCOMPARE(lines.size(), 3); // two lines, each ended, nothing after
        QVERIFY(lines[1].contains(";12,5;"));
        QVERIFY(lines[1].contains(";01/03/2024;"));
        QVERIFY(lines[1].endsWith('\r'));

        // Read back over changed values: every character as it was.
        f->_db.exec("UPDATE entidade SET nome = 'x', abreviatura = 'y', localidade = 'z', morada = NULL");
        entities.refresh();
        QVERIFY(ImportFromCSV(entities, path("ent.csv")));
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(f.scalar("SELECT nome FROM entidade").toString(), QString("Sé; Praça € ç ã 😀"));
        QCOMPARE(f.scalar("SELECT abreviatura FROM entidade").toString(), QString("A\"B"));
        QCOMPARE(f.scalar("SELECT localidade FROM entidade").toString(), QString("Linha\r\nOutra\rfim"));
        QCOMPARE(f.scalar("SELECT morada FROM entidade").toString(), QString("\"Casa\"\nnova"));
    }

    // Files as spreadsheet programs save them, written by python's csv
    // module: quoted where needed or everywhere, CR LF or LF, UTF-8 with or
    // without its mark or Windows-1252, ";" or ","; a row of empty values
    // (a cleared spreadsheet row) is no row.
    void filesOfOtherProgramsAreRead_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("quoting");
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LibreOffice, UTF-8") << "utf-8" << ";" << "QUOTE_MINIMAL" << "\n";
        QTest::newRow("Excel, UTF-8 with its mark") << "utf-8-sig" << ";" << "QUOTE_MINIMAL" << "\r\n";
        QTest::newRow("Excel, Windows-1252") << "cp1252" << ";" << "QUOTE_MINIMAL" << "\r\n";
        QTest::newRow("every value quoted") << "utf-8" << ";" << "QUOTE_ALL" << "\r\n";
        QTest::newRow("comma-separated") << "utf-8-sig" << "," << "QUOTE_MINIMAL" << "\r\n";
    }
    void filesOfOtherProgramsAreRead()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QString, quoting);
        QFETCH(QString, lineEnd);
        const bool emoji = encoding != "cp1252";
        const QString file = path("theirs.csv");
        QProcess python;
        python.start("/usr/bin/python3", {"-c", R"(
import csv, sys
path, encoding, separator, quoting, line_end, emoji = sys.argv[1:7]
name = '"Os Amigos" da S\u00e9; \u20ac \u00e7 \u00e3' + (' \U0001F600' if emoji == '1' else '')
memo = 'Linha 1\r\nLinha 2; "cita\u00e7\u00e3o"\nfim'
with open(path, 'w', encoding=encoding, newline='') as f:
    w = csv.writer(f, delimiter=separator, quoting=getattr(csv, quoting), lineterminator=line_end)
    w.writerows([['id', 'nome', 'morada', 'abreviatura'], [1, name, memo, 'A;B'], ['', '', '', ''],
                 [2, 'Junta', '', 'J']])
)", file, encoding, separator, quoting, lineEnd, emoji ? "1" : "0"});
        QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);

        ModuleFixture f;
        addEntity(f, {"Antiga", "ANT", QVariant(), QVariant(), QVariant(), "Rua Velha"});
        prompt::Script script;
        QVERIFY(ImportFromCSV(*f->ztEntidade, file));
        QVERIFY(script.texts().isEmpty());
        const QString name = QString("\"Os Amigos\" da Sé; € ç ã") + (emoji ? " 😀" : "");
        QCOMPARE(storedRows(f, "entidade"),
                 (QStringList{"id=1|nome=" + name + "|abreviatura=A;B|telefone=∅|telemovel=∅|fax=∅|email=∅|"
                                                    "localidade=∅|codigo_postal=∅|morada=Linha 1\r\nLinha 2; "
                                                    "\"citação\"\nfim|nif=∅",
                              "id=2|nome=Junta|abreviatura=J|telefone=∅|telemovel=∅|fax=∅|email=∅|localidade=∅|"
                              "codigo_postal=∅|morada=∅|nif=∅"}));
    }

    // What the program wrote before values were quoted: Windows-1252, no
    // quotes, so a value may start with '"' without being quoted. Such a
    // value is read as it stands, and a quote left open does not swallow
    // the lines after it. The bytes Windows-1252 leaves unassigned are kept
    // as their own characters, never as replacement characters.
    void olderExportsAreRead()
    {
        ModuleFixture f;
        writeFile(path("old.csv"), "id;nome;morada;abreviatura\r\n"
                                   "1;\"Os Amigos\" da S\xE9. Rua;Pra\xE7\x61 \x80;A.B\r\n"
                                   "2;\"Sem fecho;x\x81;\r\n"
                                   "3;Aspas \"no\" meio;\"y\"\"\r\n");
        prompt::Script script;
        QVERIFY(ImportFromCSV(*f->ztEntidade, path("old.csv")));
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', nome, morada, abreviatura) ORDER BY id SEPARATOR '/') "
                          "FROM entidade")
                     .toString(),
                 QString("\"Os Amigos\" da Sé. Rua|Praça €|A.B/\"Sem fecho|x\u0081/Aspas \"no\" meio|\"y\"\""));
    }

    // A row whose quoted value spans lines: the rows after it are told by
    // the line of the file they start on.
    void rowsAfterLineBreaksKeepTheirLineNumbers()
    {
        ModuleFixture f;
        writeFile(path("lines.csv"), "id;nome;morada\r\n1;Uma;\"a\r\nb\nc\"\r\ndois;Duas\r\n");
        prompt::Script script;
        QVERIFY(!ImportFromCSV(*f->ztEntidade, path("lines.csv")));
        QCOMPARE(script.texts(), QStringList{"A importação parou na linha 5 do ficheiro: o primeiro valor (\"dois\") "
                                             "não é um número inteiro.\r\nLinhas importadas: 1."});
        QCOMPARE(f.scalar("SELECT morada FROM entidade").toString(), QString("a\r\nb\nc"));
    }

    void importRulesForValues()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 id = addEntity(f, {"Antiga", "ANT", 111111111, "antiga@x.pt", "Porto", "Rua A", 123});
        const QByteArray file = "ID;Nome;desconhecida;telefone;email;abreviatura;nif\r\n" +
                                QByteArray::number(id) + ";Nova \x80;xyz;2 123 456;NULL;(BLOB)\r\n" +
                                "900;Acrescentada;;1 234;;NULL;;\n"
                                "0;Sem id\r\n";
        writeFile(path("rules.csv"), file);
        prompt::Script script;
        QVERIFY(ImportFromCSV(*f->ztEntidade, path("rules"))); // ".csv" added to the name
        QVERIFY(script.texts().isEmpty());
        const QStringList rows = storedRows(f, "entidade");
        QCOMPARE(rows.size(), 3);
        // Existing row: "NULL" empties, blanks go from whole numbers, "(BLOB)"
        // and the missing last value leave their columns, the unknown heading
        // is ignored.
        QVERIFY2(rows[0].contains("|nome=Nova €|"), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains("|telefone=2123456|"), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains("|email=∅|"), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains("|abreviatura=ANT|"), qPrintable(rows[0]));
        QVERIFY2(rows[0].endsWith("|nif=123"), qPrintable(rows[0]));
        // A new id is a new row with that id.
        QVERIFY2(rows[1].startsWith("id=900|nome=Acrescentada|abreviatura=∅|telefone=1234|"), qPrintable(rows[1]));
        QVERIFY2(rows[1].endsWith("|nif=∅"), qPrintable(rows[1]));
        // Id 0: a new row, its id given by the server.
        QVERIFY2(rows[2].startsWith("id=901|nome=Sem id|"), qPrintable(rows[2]));
        QCOMPARE(f->ztEntidade->lookup("nome", "Sem id", "id").toInt(), 901);
    }

    void lineWithoutIdStopsAndKeepsEarlierRows_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a number") << QByteArray("abc;Terceira") << "o primeiro valor (\"abc\") não é um número inteiro.";
        QTest::newRow("decimal id") << QByteArray("3,5;Terceira") << "o primeiro valor (\"3,5\") não é um número inteiro.";
        QTest::newRow("bad value") << QByteArray("3;Terceira;x") << "'x' não é um valor válido para o campo 'telefone'.";
        QTest::newRow("refused by the server")
            << QByteArray("3;Terceira;1;abreviatura longa demais para a coluna")
            << "o servidor recusou a linha (Data too long for column 'abreviatura' at row 1)";
        QTest::newRow("row of the search's hidden rows")
            << QByteArray("90;Terceira") << "o registo com o id 90 existe, mas não está entre as linhas desta tabela "
                                            "(pertence a outro registo principal ou a pesquisa não o mostra).";
    }
    void lineWithoutIdStopsAndKeepsEarlierRows()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QString, reason);
        ModuleFixture f;
        f.addAssociation();
        f->_db.exec("INSERT INTO entidade (id, nome) VALUES (90, 'Oculta')");
        f->ztEntidade->refresh();
        f->ztEntidade->setFilter(ds::LikePrefixFilter("nome", "P"));
        f->ztEntidade->setFiltered(true);
        writeFile(path("bad.csv"), "id;nome;telefone;abreviatura\r\n1;Primeira\r\n2;Primeira bis\r\n" + badLine + "\r\n4;Quarta\r\n");
        prompt::Script script;
        QVERIFY(!ImportFromCSV(*f->ztEntidade, path("bad.csv")));
        QCOMPARE(script.texts(),
                 QStringList{"A importação parou na linha 4 do ficheiro: " + reason + "\r\nLinhas importadas: 2."});
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(nome ORDER BY id) FROM entidade").toString(),
                 QString("Primeira,Primeira bis,Oculta"));
        QCOMPARE(f->ztEntidade->rowCount(), 2);
        QVERIFY(!f->ztEntidade->isEditing());
    }

    void importedMembersGetTheirRules()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 first = f.addMember("Ana");
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM modalidade_socio WHERE id_socio = %1").arg(first)).toInt(), 1);
        writeFile(path("members.csv"), "id;nome\r\n500;Bruno\r\n501;Carla\r\n");
        QVERIFY(ImportFromCSV(*f->ztSocio, path("members.csv")));
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(id_socio ORDER BY id_socio) FROM modalidade_socio").toString(),
                 QString("%1,500,501").arg(first));
    }

    // An export writes every stored row of the table, read by its own
    // query: neither the master link of the shared table object (the
    // documents of the current association) nor a window's search leaves a
    // row out, and the shared table object is left as it was.
    // Members changed by a file keep their rules as when saved one by one:
    // an emptied "enabled" is 0, a member missing from the general
    // activity is enrolled in it, and the table object shows what is
    // stored; a row the file names twice takes its later line.
    void changedMembersKeepTheirRules()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = f.addMember("Ana");
        const qint64 bruno = f.addMember("Bruno");
        f->_db.exec(QString("DELETE FROM modalidade_socio WHERE id_socio = %1").arg(bruno));
        writeFile(path("changed.csv"), QString("id;nome;localidade;enabled\r\n%1;Ana;Porto;NULL\r\n%2;Bruno;Faro;1\r\n")
                                           .arg(ana)
                                           .arg(bruno)
                                           .toUtf8());
        prompt::Script script;
        QVERIFY(ImportFromCSV(*f->ztSocio, path("changed.csv")));
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(nome, ':', localidade, ':', enabled) ORDER BY id) FROM socio")
                     .toString(),
                 QString("Ana:Porto:0,Bruno:Faro:1"));
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(id_socio ORDER BY id_socio) FROM modalidade_socio").toString(),
                 QString("%1,%2").arg(ana).arg(bruno));
        QVERIFY(f->ztSocio->locate("id", bruno));
        QCOMPARE(f->ztSocio->value("localidade").toString(), QString("Faro"));

        writeFile(path("twice.csv"), QString("id;localidade\r\n%1;Lisboa\r\n%1;Braga\r\n").arg(ana).toUtf8());
        QVERIFY(ImportFromCSV(*f->ztSocio, path("twice.csv")));
        QCOMPARE(f.scalar(QString("SELECT localidade FROM socio WHERE id = %1").arg(ana)).toString(), QString("Braga"));
    }

    void exportsEveryStoredRow()
    {
        ModuleFixture f;
        seedRegister(f, false);
        const qint64 other = f.addAssociation("Outro Clube");
        addDocument(f, 1, "Outro 1", 5, QDate(2024, 1, 1));
        ds::DataSet &docs = *f->ztEntidade_Docs;
        QCOMPARE(f->ztAssociacao->value("id").toLongLong(), other);
        const int shownDocs = docs.rowCount();
        const int storedDocs = f.scalar("SELECT COUNT(*) FROM " + docs.tableName()).toInt();
        QVERIFY(shownDocs < storedDocs);
        QVERIFY(ExportToCSV(docs, path("linked.csv")));
        QString text = QString::fromUtf8(fileBytes(path("linked.csv")));
        QCOMPARE(text.count("\r\n"), 1 + storedDocs);
        QVERIFY(text.contains(";Outro 1;"));
        QCOMPARE(docs.rowCount(), shownDocs);

        ds::DataSet &entities = *f->ztEntidade;
        entities.setFilter(ds::LikePrefixFilter("nome", "Associa"));
        entities.setFiltered(true);
        const int shown = entities.rowCount();
        const int stored = f.scalar("SELECT COUNT(*) FROM entidade").toInt();
        QVERIFY(shown < stored);
        QVERIFY(ExportToEXCEL(entities, path("filtered.xlsx")));
        QVERIFY(ExportToCSV(entities, path("filtered.csv")));
        text = QString::fromUtf8(fileBytes(path("filtered.csv")));
        QCOMPARE(text.count("\r\n"), 1 + stored);
        QVERIFY(text.contains(";Associação € Cultural;"));
        QCOMPARE(entities.rowCount(), shown);
        QVERIFY(entities.filtered());
        QVERIFY(!entities.controlsDisabled());
    }

    void emptyTableAndFileErrors()
    {
        ModuleFixture f;
        prompt::Script script;
        QVERIFY(!ExportToCSV(*f->ztEntidade, path("empty.csv")));
        QCOMPARE(script.texts(), QStringList{"A tabela encontra-se Vazia!"});
        QVERIFY(!QFile::exists(path("empty.csv")));

        addEntity(f, {"Uma"});
        const QString unwritable = path("no/such/folder/x.csv");
        QVERIFY(!ExportToCSV(*f->ztEntidade, unwritable));
        QCOMPARE(LastErrorPlace, QString("ExportToCSV"));
        QCOMPARE(LastErrorDetail, "Impossível finalizar ficheiro CSV.\r\nNome do Ficheiro: " + unwritable);

        const QString missing = path("missing");
        QVERIFY(!ImportFromCSV(*f->ztEntidade, missing));
        QCOMPARE(LastErrorPlace, QString("ImportFromCSV"));
        QCOMPARE(LastErrorDetail, "Impossível abrir ficheiro CSV.\r\nNome do Ficheiro: " + missing + ".csv");
        QCOMPARE(script.texts().size(), 1); // errors are recorded, not shown
    }
};

QTEST_MAIN(TestCsvTransfer)
#include "tst_csv_transfer.moc"
