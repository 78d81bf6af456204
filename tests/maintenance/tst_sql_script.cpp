// The line-by-line script run shared by the update and the script runner:
// where a line is cut into statements, which statements run, which failures
// are counted, what the user is told.
#include "maintenance/sql_script.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Failures = QList<ScriptFailure>;
// Registering the type lets QTest keep a Failures list in a data column, which
// runsEveryStatement_data and failureText_data need for addColumn and QFETCH.
Q_DECLARE_METATYPE(ScriptFailure)

class TestSqlScript : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one script line and the statements SplitScriptLine must return. A ";" inside
    // a quoted text, a quoted name or a comment does not split the line. Empty statements and
    // statements made only of comments are dropped.
    void splitsAtStatementEnds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("statements");
        // "DROP TABLE emails" follows a separator in several rows, so a row shows at a glance
        // whether a second statement would be cut out and sent.
        const QString drop = "DROP TABLE emails";
        QTest::newRow("one, no separator") << "SELECT 1" << QStringList{"SELECT 1"};
        QTest::newRow("trailing semicolon") << "SELECT 1;" << QStringList{"SELECT 1"};
        QTest::newRow("two") << "INSERT INTO t VALUES (1); DROP TABLE emails;"
                             << QStringList{"INSERT INTO t VALUES (1)", drop};
        QTest::newRow("empty statements") << ";; SELECT 1 ;;  ; SELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
        QTest::newRow("only separators") << " ; ; " << QStringList{};
        QTest::newRow("in a text") << "INSERT INTO t VALUES ('a;b'); SELECT 2"
                                   << QStringList{"INSERT INTO t VALUES ('a;b')", "SELECT 2"};
        QTest::newRow("in double quotes") << "SELECT \"x;y\"; SELECT 2" << QStringList{"SELECT \"x;y\"", "SELECT 2"};
        QTest::newRow("in a quoted name") << "SELECT `a;b` FROM t" << QStringList{"SELECT `a;b` FROM t"};
        QTest::newRow("other quotes inside a text") << "SELECT '\";`'; SELECT 2"
                                                    << QStringList{"SELECT '\";`'", "SELECT 2"};
        QTest::newRow("doubled quote") << "SELECT 'it''s; ok'; SELECT 2"
                                       << QStringList{"SELECT 'it''s; ok'", "SELECT 2"};
        // Inside '…' and "…" texts a backslash escapes the next character, so \' does not close
        // the text and the ";" after it stays inside.
        QTest::newRow("escaped quote") << "SELECT 'it\\'s; ok'; SELECT 2"
                                       << QStringList{"SELECT 'it\\'s; ok'", "SELECT 2"};
        QTest::newRow("escaped double quote") << "SELECT \"a\\\";b\"; SELECT 2"
                                              << QStringList{"SELECT \"a\\\";b\"", "SELECT 2"};
        // A doubled backslash is one escaped backslash, so the quote right after it does close the
        // text and the next ";" splits.
        QTest::newRow("escaped backslash ends the text") << "SELECT 'a\\\\'; SELECT 2"
                                                         << QStringList{"SELECT 'a\\\\'", "SELECT 2"};
        // Backquoted names take no escapes, so the backquote after the backslash closes the name.
        QTest::newRow("no escape in a quoted name") << "SELECT `a\\`; SELECT 2"
                                                    << QStringList{"SELECT `a\\`", "SELECT 2"};
        // An unclosed quote keeps every later ";" on the line inside the text, so the whole line
        // is one statement.
        QTest::newRow("open text runs to the end") << "SELECT 'a; DROP TABLE emails"
                                                   << QStringList{"SELECT 'a; DROP TABLE emails"};
        // The comment is kept in the statement it follows. Here it comes after the last separator
        // and holds no statement of its own, so it is dropped, together with its ";" and its lone
        // quote.
        QTest::newRow("dash comment") << "SELECT 1; -- DROP TABLE emails; it's" << QStringList{"SELECT 1"};
        QTest::newRow("dash comment at the end") << "SELECT 1 --" << QStringList{"SELECT 1 --"};
        QTest::newRow("dash comment after a tab") << "SELECT 1 --\t; DROP TABLE emails"
                                                  << QStringList{"SELECT 1 --\t; DROP TABLE emails"};
        // The server reads "--" without a blank after it as two minus signs.
        QTest::newRow("two minus signs") << "SELECT 1--1; DROP TABLE emails" << QStringList{"SELECT 1--1", drop};
        // Only an ASCII blank after "--" starts a comment. A no-break space leaves two minus
        // signs, so the ";" still splits.
        QTest::newRow("minus signs before a non-ASCII blank")
            << QString::fromUtf8("SELECT 1--\u00a0; DROP TABLE emails")
            << QStringList{"SELECT 1--", drop};
        QTest::newRow("hash comment") << "SELECT 1 # ; DROP TABLE emails"
                                      << QStringList{"SELECT 1 # ; DROP TABLE emails"};
        QTest::newRow("block comment") << "SELECT /* ; it's */ 1; SELECT 2"
                                       << QStringList{"SELECT /* ; it's */ 1", "SELECT 2"};
        QTest::newRow("open block comment") << "SELECT 1 /* ; DROP TABLE emails"
                                            << QStringList{"SELECT 1 /* ; DROP TABLE emails"};
        QTest::newRow("comments alone") << "/* a; b */ ; -- c" << QStringList{};
        QTest::newRow("comment after the last") << "SELECT 1; /* fim */" << QStringList{"SELECT 1"};
        QTest::newRow("executable comment") << "/*!40101 SET NAMES utf8mb4 */; SELECT 2"
                                            << QStringList{"/*!40101 SET NAMES utf8mb4 */", "SELECT 2"};
    }

    // QTEST compares what SplitScriptLine returns with the "statements" column of the current row.
    void splitsAtStatementEnds()
    {
        QFETCH(QString, line);
        QTEST(SplitScriptLine(line), "statements");
    }

    // A failure is {line, statement}. Lines are counted from 1, empty ones included. The statement
    // is 0 when the line holds a single statement, and otherwise its 1-based place on the line: in
    // "A; bad 1; C;" the failing one is {1, 2}.
    void runsEveryStatement_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<Failures>("failed");
        QTest::addColumn<QString>("firstError");
        // A statement containing "bad" fails with its own text as the reason.
        QTest::newRow("all good") << QStringList{"A", "B"} << QStringList{"A", "B"} << Failures{} << QString();
        QTest::newRow("empty and blank lines skipped")
            << QStringList{"A", "", "  ", "B"} << QStringList{"A", "B"} << Failures{} << QString();
        QTest::newRow("second fails, third still runs")
            << QStringList{"A", "bad 1", "C"} << QStringList{"A", "bad 1", "C"} << Failures{{2, 0}} << "bad 1";
        QTest::newRow("line numbers count empty lines")
            << QStringList{"", "bad 1", "", "bad 2"} << QStringList{"bad 1", "bad 2"} << Failures{{2, 0}, {4, 0}}
            << "bad 1";
        QTest::newRow("trimmed") << QStringList{"  A  "} << QStringList{"A"} << Failures{} << QString();
        QTest::newRow("each statement of a line alone")
            << QStringList{"A; bad 1; C;", "bad 2"} << QStringList{"A", "bad 1", "C", "bad 2"}
            << Failures{{1, 2}, {2, 0}} << "bad 1";
        QTest::newRow("comments are not statements")
            << QStringList{"-- nota", "# nota", "A; -- bad"} << QStringList{"A"} << Failures{} << QString();
        // Read without backslash escapes the text ends at \' and the line
        // holds a second statement: nothing of it is sent.
        QTest::newRow("backslash before a quote and a separator")
            << QStringList{"A 'x\\'; bad 1; -- '", "B 'x\\'y'"} << QStringList{"B 'x\\'y'"} << Failures{{1, 0}}
            << "A instrução não foi executada: tem uma barra invertida (\\) antes de aspas num texto com \";\", "
               "que o servidor pode ler como fim da instrução. Escreva as aspas dentro do texto repetidas ('') "
               "em vez de \\'.";
    }

    void runsEveryStatement()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, sent);
        QFETCH(Failures, failed);
        QFETCH(QString, firstError);
        QStringList got;
        QList<int> seen;
        // RunScriptLines passes each statement to the first callback, which returns false and
        // fills `error` on failure. It calls the second callback once per line with that line's
        // number and the total line count.
        const ScriptRunResult r = RunScriptLines(
            lines,
            [&](const QString &s, QString &error) {
                // Each statement the runner passes on is recorded in order, so the test also shows
                // which statements were never passed on.
                got << s;
                if (s.contains("bad")) {
                    error = s;
                    return false;
                }
                return true;
            },
            [&](int line, int count) {
                // Progress is reported for every line, blank or empty ones too, always against the
                // full line count. That is why `seen` must end as long as `lines`.
                QCOMPARE(count, lines.size());
                seen << line;
            });
        QCOMPARE(got, sent);
        // A statement refused before it is sent (the backslash row) still counts as executed and
        // failed, which is why one is added to the sent count there.
        QCOMPARE(r.executed, sent.size() + (firstError.startsWith("A instrução") ? 1 : 0));
        QCOMPARE(r.failures, failed);
        QCOMPARE(r.firstError, firstError);
        // ok() holds exactly when no failure was recorded, whatever firstError says.
        QCOMPARE(r.ok(), failed.isEmpty());
        QCOMPARE(seen.size(), lines.size());
    }

    // The text counts failures against `executed`, which is 5 here, and uses a singular or plural
    // verb. It lists the failed places with commas when none names a statement and with semicolons
    // otherwise. A place names a statement as "n.ª instrução" when its index is not 0.
    void failureText_data()
    {
        QTest::addColumn<Failures>("failed");
        QTest::addColumn<QString>("text");
        // With no failures the text is empty, so a caller can skip telling the user anything.
        QTest::newRow("none") << Failures{} << QString();
        QTest::newRow("one") << Failures{{3, 0}} << "1 de 5 instruções do script falhou (linha 3).\r\nPrimeiro erro: x";
        QTest::newRow("two") << Failures{{2, 0}, {4, 0}}
                             << "2 de 5 instruções do script falharam (linhas 2, 4).\r\nPrimeiro erro: x";
        QTest::newRow("one of a line's statements")
            << Failures{{3, 2}} << "1 de 5 instruções do script falhou (linha 3, 2.ª instrução).\r\nPrimeiro erro: x";
        QTest::newRow("mixed") << Failures{{1, 0}, {3, 1}, {3, 3}}
                               << "3 de 5 instruções do script falharam (linha 1; linha 3, 1.ª instrução; "
                                  "linha 3, 3.ª instrução).\r\nPrimeiro erro: x";
    }

    void failureText()
    {
        QFETCH(Failures, failed);
        QFETCH(QString, text);
        ScriptRunResult r;
        r.executed = 5;
        r.failures = failed;
        if (!failed.isEmpty())
            r.firstError = "x";
        QCOMPARE(ScriptFailureText(r), text);
        QList<int> lines;
        for (const ScriptFailure &f : failed)
            if (!lines.contains(f.line))
                lines << f.line;
        QCOMPARE(r.failedLines(), lines);
    }

    // Each row gives the file's bytes, the lines ReadScriptLines must return and the encoding name
    // it must report through its second argument.
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("encoding");
        // CRLF and LF both end lines. An empty line in the middle is kept, but the final line end
        // does not add an empty last line.
        QTest::newRow("crlf") << QByteArray("A\r\n\r\nB\r\n") << QStringList{"A", "", "B"} << "UTF-8";
        QTest::newRow("lf, no final end") << QByteArray("A\nB") << QStringList{"A", "B"} << "UTF-8";
        QTest::newRow("empty") << QByteArray() << QStringList{} << "UTF-8";
        QTest::newRow("utf-8") << QByteArray("UPDATE t SET n='ção'\n") << QStringList{"UPDATE t SET n='ção'"}
                               << "UTF-8";
        // A UTF-8 byte-order mark at the start is dropped and does not reach the first statement.
        QTest::newRow("utf-8 with its mark")
            << QByteArray("\xEF\xBB\xBFUPDATE t SET n='ção €'\r\n") << QStringList{"UPDATE t SET n='ção €'"} << "UTF-8";
        // Content that is not valid UTF-8 is read as Windows-1252, and "Windows-1252" is reported
        // as the encoding used.
        QTest::newRow("windows-1252") << QByteArray("UPDATE t SET n='\xE7\xE3o \x80'\r\nSELECT 1\r\n")
                                      << QStringList{"UPDATE t SET n='ção €'", "SELECT 1"} << "Windows-1252";
    }

    void readsLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(QString, encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath("Tesselmar.sql");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QString used;
        QCOMPARE(ReadScriptLines(path, &used), lines);
        QCOMPARE(used, encoding);
        // A missing file gives no lines instead of an error, and the encoding argument may be left
        // out.
        QCOMPARE(ReadScriptLines(dir.filePath("missing.sql")), QStringList{});
    }
};

// The runner needs no GUI, so QTEST_GUILESS_MAIN starts the tests with only a core application.
QTEST_GUILESS_MAIN(TestSqlScript)
#include "tst_sql_script.moc"
