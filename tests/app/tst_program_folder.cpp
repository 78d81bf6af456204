// The program folder a run works in: TESSELMAR_HOME or the program file's
// folder; a folder without an installation, or one the program cannot
// write in, is told as such (never as a second instance).
#include "app/instance_lock.h"
#include "platform/globals.h"
#include "platform/program_folder.h"
#include "platform/prompt/prompt.h"
#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramFolder : public QObject {
    Q_OBJECT

private slots:
    // Unset, empty and whitespace-only values all fall back to the folder passed in ("/opt/bin");
    // any other value is used as given, accents included.
    void chosenFolder_data()
    {
        QTest::addColumn<QByteArray>("home"); // "-": not set
        QTest::addColumn<QString>("chosen");
        QTest::newRow("not set") << QByteArray("-") << "/opt/bin";
        QTest::newRow("empty") << QByteArray("") << "/opt/bin";
        QTest::newRow("blank") << QByteArray("  ") << "/opt/bin";
        QTest::newRow("set") << QByteArray("/srv/clube") << "/srv/clube";
        QTest::newRow("with accents") << QByteArray("/srv/Associação") << "/srv/Associação";
    }

    void chosenFolder()
    {
        QFETCH(QByteArray, home);
        // The "-" sentinel stands for the variable being absent, which differs from it being set
        // to an empty string.
        if (home == "-")
            qunsetenv("TESSELMAR_HOME");
        else
            qputenv("TESSELMAR_HOME", home);
        QTEST(ChosenProgramFolder("/opt/bin"), "chosen");
        // Cleared so later rows and tests start without TESSELMAR_HOME.
        qunsetenv("TESSELMAR_HOME");
    }

    // One clear text per case, naming the folder and what to do; nothing
    // is made in the folder by the check.
    void folderProblems_data()
    {
        QTest::addColumn<QString>("kind"); // missing, empty, no ini, installed, read-only
        QTest::addColumn<QString>("starts");
        const QString notInstalled = "A pasta do programa \"%1\" não tem uma instalação do Tesselmar";
        QTest::newRow("folder missing") << "missing" << notInstalled;
        QTest::newRow("empty folder") << "empty" << notInstalled;
        QTest::newRow("AppData without my.ini") << "no ini" << notInstalled;
        // An empty expected text means the check must report no problem at all.
        QTest::newRow("installed") << "installed" << QString();
        // The trailing "(" requires the reason to follow in parentheses; its two accepted wordings
        // are checked further down.
        QTest::newRow("read-only") << "read-only"
                                   << "O Tesselmar não consegue escrever na pasta do programa \"%1\" (";
    }

    void folderProblems()
    {
        QFETCH(QString, kind);
        QFETCH(QString, starts);
        QTemporaryDir scratch;
        // The "missing" case uses a path under the scratch folder that is never created.
        const QString folder = scratch.path() + (kind == "missing" ? "/nada" : "/clube");
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (kind == "no ini")
            QVERIFY(QDir().mkpath(folder + "/AppData/mysql/data"));
        else if (kind == "empty")
            QVERIFY(QDir().mkpath(folder));
        else if (kind == "installed") {
            QVERIFY(QDir().mkpath(folder + "/AppData/mysql"));
            // Opening for writing creates an empty my.ini, which is all the "installed" case
            // needs.
            QFile ini(folder + "/AppData/mysql/my.ini");
            QVERIFY(ini.open(QIODevice::WriteOnly));
        } else if (kind == "read-only") {
            readOnly = std::make_unique<ReadOnlyFolder>(
                folder, QHash<QString, QByteArray>{{"AppData/mysql/my.ini", "[client]\n"}});
            // When the read-only folder cannot be made on this system, the row is skipped with the
            // reason from why().
            if (!readOnly->ok())
                QSKIP(qPrintable(readOnly->why()));
        }
        // Hidden entries are listed too; the same listing after the check proves it made nothing,
        // and for the missing folder both listings are empty.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString problem = ProgramFolderProblem(folder);
        if (starts.isEmpty()) {
            QCOMPARE(problem, QString());
        } else {
            QVERIFY2(problem.startsWith(starts.arg(folder)), qPrintable(problem));
            QVERIFY(!problem.contains("já está aberto"));
            QVERIFY(!problem.contains('\\'));
            QVERIFY(!problem.contains("http"));
        }
        // Outside the read-only case the setup command naming the folder appears exactly when the
        // folder is not installed, e.g. "empty" must name tesselmar-setup "<folder>" while
        // "installed" must not.
        if (kind != "read-only")
            QVERIFY(problem.contains("tesselmar-setup \"" + folder + "\"") == (kind != "installed"));
        else
            QVERIFY2(problem.contains("o disco é só de leitura") || problem.contains("não tem permissão de escrita"),
                     qPrintable(problem));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // The lock file that cannot be made says the folder cannot be written.
    void lockInAReadOnlyFolderIsNoSecondInstance()
    {
        QTemporaryDir scratch;
        const QString folder = scratch.path() + "/clube";
        ReadOnlyFolder readOnly(folder, {{"AppData/mysql/my.ini", "[client]\n"}});
        if (!readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        // Points the program folder, and so the lock file, at the read-only folder.
        SetAppDir(folder);
        // Records the messages shown while it lives, read back by texts() and shown().
        prompt::Script script;
        InstanceLock lock;
        // The lock fails with a nonzero open error and exactly one message, an error about
        // writing, never the second-instance text.
        QVERIFY(!AcquireInstanceLock(lock));
        QVERIFY(lock.openError() != 0);
        QCOMPARE(script.texts().size(), 1);
        const QString text = script.texts().first();
        QVERIFY2(text.startsWith("O Tesselmar não consegue escrever na pasta do programa \"" + folder + "\""),
                 qPrintable(text));
        QVERIFY(text != SecondInstanceMessage());
        QCOMPARE(script.shown().first().kind, MsgKind::Error);
    }
};

QTEST_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
