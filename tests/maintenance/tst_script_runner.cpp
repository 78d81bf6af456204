// The script runner window against the real private server: the program
// folder's Tesselmar.sql run line by line and statement by statement, its
// statuses, the file deleted after a run, failures told with their lines.
#include "maintenance/script_runner_window.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// Drives the SQL script runner window through Qt Test against the server the test installation
// provides, with the script file in the program folder as the only input. Each test builds a
// module fixture, writes or leaves out the script, and only then constructs the window, whose
// status on construction already depends on the file. It then clicks the window's buttons and
// checks labels, button states, rows stored in socio, the messages a prompt::Script captures and
// the error globals. The data-driven run test polls the status label with a zero-interval timer
// while the click runs, recording every "A correr" status. The installation is touched in
// initTestCase, activated before every test and stopped in cleanupTestCase.
class TestScriptRunner : public QObject {
    Q_OBJECT

    QString scriptFile() { return AppDir() + "Tesselmar.sql"; }

    // Truncates any earlier file and writes the bytes as given, with no conversion. A failing
    // QVERIFY here returns only from this helper: the test is marked failed, but the caller goes
    // on.
    void writeScript(const QByteArray &text)
    {
        QFile f(scriptFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    // Only calls instance(), so whatever that accessor sets up happens before the first test
    // rather than inside it.
    void initTestCase() { TestInstallation::instance(); }
    void init()
    {
        TestInstallation::instance().activate();
        // A file left by an earlier test would change what the window finds when it is built, so
        // each test starts without one.
        QFile::remove(scriptFile());
    }
    // Several tests keep the file on purpose (empty file, closing without a run), so it is removed
    // again here.
    void cleanup() { QFile::remove(scriptFile()); }

    // With no file, only Fechar is usable and the progress bar stays hidden.
    void withoutAFileThereIsNothingToRun()
    {
        ModuleFixture fx;
        TfmSQLScriptRunner window;
        QCOMPARE(window.scriptFile(), AppDir() + "Tesselmar.sql");
        QCOMPARE(window.statusLabel()->text(), QString("O ficheiro \"Tesselmar.sql\" não foi encontrado!"));
        QVERIFY(!window.runButton()->isEnabled());
        QVERIFY(window.closeButton()->isEnabled());
        QVERIFY(window.progressBar()->isHidden());
    }

    void theWindowAsShown()
    {
        ModuleFixture fx;
        writeScript("SELECT 1\n");
        TfmSQLScriptRunner window;
        QCOMPARE(window.windowTitle(), QString("Execução de Scripts SQL"));
        QCOMPARE(window.size(), QSize(480, 275));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.statusLabel()->text(), QString("Clique em: \"Executar\"."));
        QVERIFY(window.runButton()->isEnabled());
        // UnnamedControls comes from the accessibility support, and the window must give it
        // nothing to report.
        QCOMPARE(UnnamedControls(&window), QStringList());
        QStringList texts;
        // Every label's text is gathered so the fixed captions can be checked whichever label
        // holds them.
        for (QLabel *l : window.findChildren<QLabel *>())
            texts << l->text();
        for (const char *t : {"Tesselmar - Janela para execução de Scripts MySQL", "Estado da execução do script .SQL",
                              "Ficheiro: Tesselmar.sql", "Estado:"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        window.show();
        // The screenshot goes to the temporary folder, and the test fails if it cannot be written.
        QVERIFY(window.grab().save(QDir::temp().filePath("tesselmar_script_runner.png")));

        // Fechar closes with Cancel.
        QTest::mouseClick(window.closeButton(), Qt::LeftButton);
        // Closing rejects the dialog and leaves the unrun script in place.
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(QFile::exists(scriptFile()));
    }

    void anEmptyFileIsSaidAndKept()
    {
        ModuleFixture fx;
        writeScript("");
        TfmSQLScriptRunner window;
        prompt::Script script;
        QTest::mouseClick(window.runButton(), Qt::LeftButton);
        // The message spells the name "Tesselmar.SQL", unlike the status texts, and must match
        // exactly.
        QCOMPARE(script.texts(), QStringList{"O ficheiro \"Tesselmar.SQL\" encontra-se vazio!"});
        QVERIFY(script.shown().first().kind == MsgKind::Error);
        QVERIFY(QFile::exists(scriptFile()));
        QVERIFY(window.closeButton()->isEnabled());
        QVERIFY(window.progressBar()->isHidden());
    }

    // Each row's line count comes from its newline characters, so every script ends with a
    // newline.
    void aRunExecutesEveryLineAndDeletesTheFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("members");  // stored afterwards, in order
        QTest::addColumn<QString>("failureStart"); // the warning's start; empty: no warning
        QTest::addColumn<QString>("status");
        const QString done = "Por favor reinicie o Tesselmar.";
        const QString withErrors = "Terminado com erros. Por favor reinicie o Tesselmar.";
        QTest::newRow("three statements, an empty line between")
            << QByteArray("INSERT INTO socio (nome) VALUES ('A')\r\n\r\nINSERT INTO socio (nome) VALUES ('B')\r\n"
                          "UPDATE socio SET nome = 'C' WHERE nome = 'B'\r\n")
            << QStringList{"A", "C"} << QString() << done;
        // The message is singular ("falhou") for one failure and plural ("falharam", "linhas") for
        // more.
        QTest::newRow("the second fails, the third still runs")
            << QByteArray("INSERT INTO socio (nome) VALUES ('A')\nINSERT INTO nao_existe VALUES (1)\n"
                          "INSERT INTO socio (nome) VALUES ('C')\n")
            << QStringList{"A", "C"} << "1 de 3 instruções do script falhou (linha 2)." << withErrors;
        // Lines are sent on their own, so both halves of the split INSERT fail, and only B is
        // stored.
        QTest::newRow("a statement over two lines is two failures")
            << QByteArray("INSERT INTO socio\n(nome) VALUES ('A')\nINSERT INTO socio (nome) VALUES ('B')\n")
            << QStringList{"B"} << "2 de 3 instruções do script falharam (linhas 1, 2)." << withErrors;
        // Each statement of a line goes alone: the second's failure is told
        // and the third still runs.
        QTest::newRow("statements of a line one by one")
            << QByteArray("INSERT INTO socio (nome) VALUES ('A'); INSERT INTO nao_existe VALUES (1); "
                          "INSERT INTO socio (nome) VALUES ('C');\n")
            << QStringList{"A", "C"} << "1 de 3 instruções do script falhou (linha 1, 2.ª instrução)." << withErrors;
        // Semicolons inside quotes and comments must not split a statement, the commented DELETE
        // must not run, and the empty statement after ";;" must not be reported as a failure.
        QTest::newRow("separators in texts and comments")
            << QByteArray("INSERT INTO socio (nome) VALUES ('A;B'), (\"it's; C\"); -- ; DELETE FROM socio\n"
                          "INSERT INTO socio (nome) VALUES ('D') /* ; DELETE FROM socio */;;\n")
            << QStringList{"A;B", "it's; C", "D"} << QString() << done;
        // Without backslash escapes the server would end the text at \' and
        // run the second INSERT as a statement of its own: the line is not
        // sent at all.
        QTest::newRow("a backslash the server may read otherwise")
            << QByteArray("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'\n"
                          "INSERT INTO socio (nome) VALUES ('A\\'); INSERT INTO socio (nome) VALUES ('B'); -- ')\n"
                          "SET SESSION sql_mode = DEFAULT\n")
            << QStringList{} << "1 de 3 instruções do script falhou (linha 2)." << withErrors;
    }

    void aRunExecutesEveryLineAndDeletesTheFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, members);
        QFETCH(QString, failureStart);
        QFETCH(QString, status);
        ModuleFixture fx;
        writeScript(text);
        TfmSQLScriptRunner window;
        // Cleared after the window is built, so only errors from this run are seen.
        LastErrorPlace.clear();
        prompt::Script script;
        // What the window shows while the lines run.
        QStringList statuses;
        // Starts true and is only ever ANDed, so a single poll that finds the wrong button or bar
        // state during a run makes it false for good.
        bool runningShown = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString s = window.statusLabel()->text();
            if (s.startsWith("A correr") && !statuses.contains(s))
                statuses << s;
            if (s.startsWith("A correr"))
                runningShown = runningShown && !window.progressBar()->isHidden() &&
                               !window.closeButton()->isEnabled() && !window.runButton()->isEnabled();
        });
        // With a zero interval the timer fires whenever the event loop is idle, so statuses are
        // recorded only if the run lets events be processed between lines.
        watch.start(0);
        QTest::mouseClick(window.runButton(), Qt::LeftButton);
        watch.stop();
        // For the first row there are four newlines, the empty line included: the expected
        // statuses are (1/4) to (4/4), and the progress maximum is 3.
        const int lines = int(text.count('\n'));
        QStringList expected;
        for (int i = 1; i <= lines; ++i)
            expected << QString("A correr scripts... (%1/%2)").arg(i).arg(lines);
        QCOMPARE(statuses, expected);
        QVERIFY(runningShown);
        // The maximum is the zero-based index of the last line, not the line count.
        QCOMPARE(window.progressBar()->maximum(), lines - 1);

        QStringList stored;
        // Ordering by id gives insertion order, which is the order the members column lists.
        QSqlQuery q = fx->_db.exec("SELECT nome FROM socio ORDER BY id");
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, members);
        QVERIFY(!QFile::exists(scriptFile()));
        QCOMPARE(window.statusLabel()->text(), status);
        QVERIFY(window.progressBar()->isHidden());
        QVERIFY(window.closeButton()->isEnabled());
        // The run button stays disabled after a run, since the script has been deleted.
        QVERIFY(!window.runButton()->isEnabled());
        if (failureStart.isEmpty()) {
            QCOMPARE(script.texts(), QStringList());
            QVERIFY(LastErrorPlace.isEmpty());
        } else {
            QCOMPARE(script.shown().size(), 1);
            QVERIFY(script.shown().first().kind == MsgKind::Warning);
            const QString said = script.texts().first();
            QVERIFY2(said.startsWith(failureStart + "\r\nPrimeiro erro: "), qPrintable(said));
            // The prefix "\r\nPrimeiro erro: " is 17 characters long, so being longer than
            // failureStart plus 18 demands at least two characters of the server's reason.
            QVERIFY2(said.length() > failureStart.length() + 18, qPrintable(said)); // the server's reason
            // A failed statement leaves its place and detail in these globals.
            QCOMPARE(LastErrorPlace, QString("SQL_EXECUTE"));
            QCOMPARE(LastErrorDetail, QString("Impossível executar Query!"));
        }
    }

    // A script an older Windows editor saved is read as Windows-1252: its
    // accents and euro sign are stored as written, and the window says how
    // it was read.
    void aWindows1252ScriptIsStoredAsWritten()
    {
        ModuleFixture fx;
        // These bytes are not valid UTF-8, which is what the window must detect before falling
        // back.
        writeScript("INSERT INTO socio (nome) VALUES ('Associa\xE7\xE3o \x80')\r\n");
        TfmSQLScriptRunner window;
        prompt::Script script;
        QTest::mouseClick(window.runButton(), Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(fx.scalar("SELECT nome FROM socio").toString(), QString("Associação €"));
        QCOMPARE(window.encodingLabel()->text(), QString("Codificação: Windows-1252"));

        // The first run deleted the file, so this recreates it, with the accents written as UTF-8
        // from the source literal.
        writeScript("INSERT INTO socio (nome) VALUES ('ção €')\n");
        TfmSQLScriptRunner again;
        QTest::mouseClick(again.runButton(), Qt::LeftButton);
        // The first row is still in the table, so the newest row is picked by id.
        QCOMPARE(fx.scalar("SELECT nome FROM socio ORDER BY id DESC LIMIT 1").toString(), QString("ção €"));
        QCOMPARE(again.encodingLabel()->text(), QString("Codificação: UTF-8"));
    }

    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

// Creates the application object and runs each private slot in declaration order, with init and
// cleanup around every test function.
QTEST_MAIN(TestScriptRunner)
#include "tst_script_runner.moc"
