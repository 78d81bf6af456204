// The line-by-line script run shared by the update and the script runner:
// which lines run, which failures are counted, what the user is told.
#include "maintenance/sql_script.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSqlScript : public QObject {
    Q_OBJECT

private slots:
    void runsEveryLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QList<int>>("failed");
        QTest::addColumn<QString>("firstError");
        // A statement containing "bad" fails with its own text as the reason.
        QTest::newRow("all good") << QStringList{"A", "B"} << QStringList{"A", "B"} << QList<int>{} << QString();
        QTest::newRow("empty and blank lines skipped")
            << QStringList{"A", "", "  ", "B"} << QStringList{"A", "B"} << QList<int>{} << QString();
        QTest::newRow("second fails, third still runs")
            << QStringList{"A", "bad 1", "C"} << QStringList{"A", "bad 1", "C"} << QList<int>{2} << "bad 1";
        QTest::newRow("line numbers count empty lines")
            << QStringList{"", "bad 1", "", "bad 2"} << QStringList{"bad 1", "bad 2"} << QList<int>{2, 4}
            << "bad 1";
        QTest::newRow("trimmed") << QStringList{"  A  "} << QStringList{"A"} << QList<int>{} << QString();
    }

    void runsEveryLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, sent);
        QFETCH(QList<int>, failed);
        QFETCH(QString, firstError);
        QStringList got;
        QList<int> seen;
        const ScriptRunResult r = RunScriptLines(
            lines,
            [&](const QString &s, QString &error) {
                got << s;
                if (s.contains("bad")) {
                    error = s;
                    return false;
                }
                return true;
            },
            [&](int line, int count) {
                QCOMPARE(count, lines.size());
                seen << line;
            });
        QCOMPARE(got, sent);
        QCOMPARE(r.executed, sent.size());
        QCOMPARE(r.failedLines, failed);
        QCOMPARE(r.firstError, firstError);
        QCOMPARE(r.ok(), failed.isEmpty());
        QCOMPARE(seen.size(), lines.size());
    }

    void failureText_data()
    {
        QTest::addColumn<QList<int>>("failed");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << QString();
        QTest::newRow("one") << QList<int>{3} << "1 de 5 instruções do script falhou (linha 3).\r\nPrimeiro erro: x";
        QTest::newRow("two") << QList<int>{2, 4} << "2 de 5 instruções do script falharam (linhas 2, 4).\r\nPrimeiro erro: x";
    }

    void failureText()
    {
        QFETCH(QList<int>, failed);
        QFETCH(QString, text);
        ScriptRunResult r;
        r.executed = 5;
        r.failedLines = failed;
        if (!failed.isEmpty())
            r.firstError = "x";
        QCOMPARE(ScriptFailureText(r), text);
    }

    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("A\r\n\r\nB\r\n") << QStringList{"A", "", "B"};
        QTest::newRow("lf, no final end") << QByteArray("A\nB") << QStringList{"A", "B"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("utf-8") << QByteArray("UPDATE t SET n='ção'\n") << QStringList{"UPDATE t SET n='ção'"};
    }

    void readsLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("Tesselmar.sql");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(ReadScriptLines(path), lines);
        QCOMPARE(ReadScriptLines(dir.filePath("missing.sql")), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestSqlScript)
#include "tst_sql_script.moc"
