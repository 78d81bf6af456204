// The SQL trace keeps passwords out: the statements as they are written
// (bound values, literals in text-built SQL, rows stored by the table
// objects), the errors the server gives for them, and a trace file an
// earlier version wrote in plain text.
#include "data/schema.h"
#include "platform/dataset/sql_trace.h"
#include "platform/globals.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QTemporaryDir>
#include <QTest>

using ds::SecretColumn;
using ds::TraceStatement;

namespace {

// Only the password columns of these two tables are masked; a password column of any other table
// stays visible.
const QList<SecretColumn> Secrets{{QStringLiteral("utilizadores"), QStringLiteral("password")},
                                  {QStringLiteral("gmail_account"), QStringLiteral("password")}};

bool anyContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

} // namespace

class TestSqlTrace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // The statement as traced, its bound values after it; every value a
    // password column is given or compared with is ***, whatever shape the
    // statement has, and nothing else is hidden.
    void statements_data()
    {
        // hidden is the set of values the trace replaced with ***.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("traced");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("insert by a table object")
            << "INSERT INTO `utilizadores` (`login`, `password`, `nivel_acesso`) VALUES (?, ?, ?)"
            << QVariantList{"vorel", "s3gredo", 1}
            << "INSERT INTO `utilizadores` (`login`, `password`, `nivel_acesso`) VALUES (?, ?, ?)  -- [vorel, ***, 1]"
            << QStringList{"s3gredo"};
        QTest::newRow("update by a table object")
            << "UPDATE `gmail_account` SET `gmail` = ?, `password` = ? WHERE `id` = ?"
            << QVariantList{"clube@gmail.com", "app-pass", 4}
            << "UPDATE `gmail_account` SET `gmail` = ?, `password` = ? WHERE `id` = ?  -- [clube@gmail.com, ***, 4]"
            << QStringList{"app-pass"};
        // A quoted literal is replaced whole, doubled quote included, and hidden holds it as
        // written.
        QTest::newRow("text-built update")
            << "UPDATE utilizadores SET password='it''s mine' WHERE login='vorel'" << QVariantList{}
            << "UPDATE utilizadores SET password='***' WHERE login='vorel'" << QStringList{"it''s mine"};
        // An unquoted number is replaced by *** with no quotes added.
        QTest::newRow("a number as password")
            << "UPDATE utilizadores SET password=12345 WHERE id=1" << QVariantList{}
            << "UPDATE utilizadores SET password=*** WHERE id=1" << QStringList{"12345"};
        // In each row of literals the value at the password position is masked, even inside
        // CONCAT, where each argument becomes '***'.
        QTest::newRow("rows of literals")
            << "INSERT INTO gmail_account (gmail, password, enabled) VALUES ('a@gmail.com', 'pa', 0), ('b@gmail.com', "
               "CONCAT('p', 'b'), 1)"
            << QVariantList{}
            << "INSERT INTO gmail_account (gmail, password, enabled) VALUES ('a@gmail.com', '***', 0), ('b@gmail.com', "
               "CONCAT('***', '***'), 1)"
            << QStringList{"b", "p", "pa"};
        // With no column list to place the password, every value of the row except NULL is masked,
        // the bound one included.
        QTest::newRow("insert without a column list")
            << "INSERT INTO utilizadores VALUES (NULL, 'ana', ?, 1)" << QVariantList{"pw"}
            << "INSERT INTO utilizadores VALUES (NULL, '***', ?, ***)  -- [***]" << QStringList{"1", "ana", "pw"};
        // A password compared with =, qualified by an alias, on the right side, or in a NOT IN
        // list has each of its values masked, literal and bound alike; the bound login stays.
        QTest::newRow("compared, qualified, reversed, in a list")
            << "SELECT u.id FROM utilizadores u WHERE u.login = ? AND u.password = ? OR ? = password OR password NOT IN "
               "('x', ?)"
            << QVariantList{"vorel", "a", "b", "c"}
            << "SELECT u.id FROM utilizadores u WHERE u.login = ? AND u.password = ? OR ? = password OR password NOT IN "
               "('***', ?)  -- [vorel, ***, ***, ***]"
            << QStringList{"a", "b", "c", "x"};
        QTest::newRow("another table") << "UPDATE socio SET nome=? WHERE id=?" << QVariantList{"Ana", 3}
                                       << "UPDATE socio SET nome=? WHERE id=?  -- [Ana, 3]" << QStringList{};
        QTest::newRow("a column called password elsewhere")
            << "UPDATE outra SET password=?" << QVariantList{"visível"} << "UPDATE outra SET password=?  -- [visível]"
            << QStringList{};
        // The table and column names inside a text literal do not count as the statement's target.
        QTest::newRow("the table's name inside a text")
            << "INSERT INTO emails (mensagem) VALUES ('utilizadores password=1')" << QVariantList{}
            << "INSERT INTO emails (mensagem) VALUES ('utilizadores password=1')" << QStringList{};
        // A null bound to a password still shows as ***, but with nothing to hide, hidden stays
        // empty.
        QTest::newRow("a null password") << "UPDATE utilizadores SET password=? WHERE id=?" << QVariantList{QVariant(), 2}
                                         << "UPDATE utilizadores SET password=? WHERE id=?  -- [***, 2]"
                                         << QStringList{};
    }
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QString, traced);
        QFETCH(QStringList, hidden);
        const ds::TracedStatement t = TraceStatement(sql, binds, Secrets);
        QCOMPARE(t.text, traced);
        // Sorted before comparing, so the order in which values were hidden does not matter.
        QStringList sorted = t.hidden;
        sorted.sort();
        QCOMPARE(sorted, hidden);
    }

    // Through the data module: accounts and users stored and changed by the
    // table objects, a text-built statement, and a statement the server
    // refuses with the password in its message. Neither the trace kept in
    // memory, nor its file, nor the error holds a password.
    void dataModuleTraceHidesPasswords()
    {
        // The trace file is removed first so only this test's statements are checked in it.
        const QString log = AppDir() + QStringLiteral("AppData/mysql_log.log");
        QFile::remove(log);
        // Kept outside the fixture's scope so the error texts can be checked after the fixture is
        // gone.
        QStringList errors;
        {
            ModuleFixture f;
            // The connection's trace must know both secret columns.
            QCOMPARE(f->_db.trace().secretColumns().size(), 2);
            ds::DataSet &accounts = *f->ztGmailAccount;
            accounts.append();
            accounts.setValue(QStringLiteral("gmail"), QStringLiteral("clube@gmail.com"));
            accounts.setValue(QStringLiteral("password"), QStringLiteral("Conta-Segredo-1"));
            QVERIFY(accounts.post());
            accounts.edit();
            accounts.setValue(QStringLiteral("password"), QStringLiteral("Conta-Segredo-2"));
            QVERIFY(accounts.post());
            ds::DataSet &users = *f->ztUtilizadores;
            users.append();
            users.setValue(QStringLiteral("login"), QStringLiteral("tesoureiro"));
            users.setValue(QStringLiteral("password"), QStringLiteral("Util-Segredo-3"));
            users.setValue(QStringLiteral("nivel_acesso"), 1);
            QVERIFY(users.post());
            // SqlQuote builds a text literal, so this is the text-built form that must show as
            // password='***'.
            f->_db.exec(QStringLiteral("UPDATE utilizadores SET password=") + ds::SqlQuote("Util-Segredo-4") +
                        QStringLiteral(" WHERE login='tesoureiro'"));
            // A trigger that refuses a password by naming it.
            f->_db.exec(QStringLiteral("CREATE TRIGGER tst_names_password BEFORE UPDATE ON utilizadores FOR EACH ROW "
                                       "BEGIN DECLARE m VARCHAR(255) DEFAULT CONCAT('recusada: ', NEW.password); "
                                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m; END"));
            // The refused update throws ds::DbError; both message() and what() are kept so each
            // can be checked for the password.
            try {
                f->_db.exec(QStringLiteral("UPDATE utilizadores SET password=? WHERE login=?"),
                            {QStringLiteral("Util-Segredo-5"), QStringLiteral("tesoureiro")});
                QFAIL("the trigger refuses the update");
            } catch (const ds::DbError &e) {
                errors << e.message() << QString::fromUtf8(e.what());
            }
            // Dropped so the table takes updates normally again.
            f->_db.exec(QStringLiteral("DROP TRIGGER tst_names_password"));

            const QStringList entries = f->_db.trace().entries();
            // Segredo-1 to Segredo-5 cover every password written above; none may appear in the
            // trace held in memory or in the file.
            for (int i = 1; i <= 5; ++i) {
                const QString secret = QStringLiteral("Segredo-%1").arg(i);
                QVERIFY2(!anyContains(entries, secret), qPrintable(secret));
                QVERIFY2(!ReadFile(log).contains(secret.toUtf8()), qPrintable(secret));
            }
            // The masked values are still traced in place, so the statements stay readable.
            QVERIFY(anyContains(entries, QStringLiteral("clube@gmail.com, ***")));
            QVERIFY(anyContains(entries, QStringLiteral("tesoureiro, ***")));
            QVERIFY(anyContains(entries, QStringLiteral("SET password='***'")));
            QVERIFY(anyContains(entries, QStringLiteral("recusada: ***")));
        }
        // The one refusal gives two texts, and both must quote the refusal with the password
        // masked.
        QCOMPARE(errors.size(), 2);
        for (const QString &error : std::as_const(errors)) {
            QVERIFY2(error.contains(QStringLiteral("recusada: ***")), qPrintable(error));
            QVERIFY(!error.contains(QStringLiteral("Segredo")));
        }
    }

    // A trace file an earlier version wrote (no heading, passwords in plain
    // text) is started anew; one this version wrote is kept and added to.
    void earlierTraceFileStartedAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mysql_log.log"));
        // Written with no heading line, as the earlier version did.
        WriteFile(path, "2024-01-01 10:00:00.000  UPDATE utilizadores SET password=?  -- [antigo]\n");
        ds::SqlTrace trace;
        trace.setActive(true);
        trace.setFile(path);
        trace.add(QStringLiteral("SELECT 1"));
        // The first add after setFile rewrote the file: heading line first, old lines gone.
        QByteArray text = ReadFile(path);
        QVERIFY(!text.contains("antigo"));
        QVERIFY(text.startsWith(ds::SqlTrace::FileHeading.toUtf8() + '\n'));
        QVERIFY(text.contains("SELECT 1"));

        // A second trace on the same file finds the heading, keeps the file and appends, so the
        // heading appears once.
        ds::SqlTrace again;
        again.setActive(true);
        again.setFile(path);
        again.add(QStringLiteral("SELECT 2"));
        text = ReadFile(path);
        QVERIFY(text.contains("SELECT 1"));
        QVERIFY(text.contains("SELECT 2"));
        QCOMPARE(text.count(ds::SqlTrace::FileHeading.toUtf8()), 1);
    }
};

QTEST_MAIN(TestSqlTrace)
#include "tst_sql_trace.moc"
