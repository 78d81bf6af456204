// The error report beside a database error: the server's own words stay in
// the report, and plain Portuguese words above it say what went wrong and
// what to do. Errors from the real private server where one can be made
// here (a repeated key, a refused access); the others by their number.
#include "mail/database_error_explanation.h"
#include "mail/error_report_window.h"
#include "platform/dataset/connection.h"
#include "platform/prompt/prompt.h"
#include "support/test_installation.h"
#include "ui/main/report_exception.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// What the report window showed.
struct Shown {
    QString explanation;
    bool explanationVisible = false;
    QString report;
    bool laidOut = false; // explanation, report and buttons inside the window, apart
};

Shown reportOf(const std::exception &error)
{
    Shown shown;
    prompt::SetDialogRunner([&shown](QDialog &d) {
        auto &window = static_cast<TfmMessageErrorReport &>(d);
        window.show();
        auto *label = window.findChild<QLabel *>("lblExplanation");
        shown.explanation = window.explanation();
        shown.explanationVisible = label->isVisible();
        shown.report = window.message()->toPlainText();
        const QRect memo = window.message()->geometry();
        const QRect send = window.findChild<QPushButton *>("btnSend")->geometry();
        shown.laidOut = window.rect().contains(send) && memo.bottom() < send.top() &&
                        (!label->isVisible() || (label->geometry().bottom() < memo.top() &&
                                                 label->height() >= label->heightForWidth(label->width())));
        return int(QDialog::Rejected);
    });
    ReportException(error);
    prompt::SetDialogRunner({});
    return shown;
}

ds::DbError serverError(const QString &sql)
{
    try {
        TestInstallation::instance().db().exec(sql);
    } catch (const ds::DbError &e) {
        return e;
    }
    return ds::DbError("no error");
}

} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }
    void init() { TestInstallation::instance().reset(); }

    void serverErrorsAreExplained_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("repeated key") << "INSERT INTO utilizadores (id, login, password, nivel_acesso)"
                                         " SELECT id, 'outro', 'x', 1 FROM utilizadores"
                                      << 1062 << "Já existe outro registo com este valor";
        QTest::newRow("access denied") << "SELECT * FROM mysql.user" << 1142
                                       << "O servidor de base de dados recusou o acesso";
    }

    void serverErrorsAreExplained()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, says);
        const ds::DbError error = serverError(sql);
        QCOMPARE(error.code(), code);
        const Shown shown = reportOf(error);
        QVERIFY2(shown.explanation.startsWith(says), qPrintable(shown.explanation));
        QVERIFY(shown.explanationVisible);
        QVERIFY(shown.laidOut);
        // The server's words stay in the report.
        QVERIFY2(shown.report.contains("Exception (Message): " + error.message()), qPrintable(shown.report));
    }

    // Each error people meet has words saying what to do; a number without
    // them shows the report alone, as before.
    void explanationsByNumber_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("lost during a query") << 2013 << "A ligação ao servidor de base de dados perdeu-se";
        QTest::newRow("server gone away") << 2006 << "A ligação ao servidor de base de dados perdeu-se";
        QTest::newRow("disk full") << 1021 << "O disco onde estão os dados do Tesselmar está cheio";
        QTest::newRow("table full") << 1114 << "O disco onde estão os dados do Tesselmar está cheio";
        QTest::newRow("access denied") << 1045 << "O servidor de base de dados recusou o acesso";
        QTest::newRow("still referred to") << 1451 << "Este registo não pode ser apagado";
        QTest::newRow("deadlock") << 1213 << "Outro trabalho estava a usar os mesmos dados";
        QTest::newRow("text too long") << 1406 << "Um dos textos é mais comprido";
        QTest::newRow("unknown number") << 9999 << QString();
    }

    void explanationsByNumber()
    {
        QFETCH(int, code);
        QFETCH(QString, says);
        const QString explanation = DatabaseErrorExplanation(code);
        if (says.isEmpty()) {
            QCOMPARE(explanation, QString());
            const Shown shown = reportOf(ds::DbError("Unknown error", code));
            QVERIFY(!shown.explanationVisible);
            QVERIFY(shown.laidOut);
            QVERIFY(shown.report.contains("Exception (Message): Unknown error"));
        } else {
            QVERIFY2(explanation.startsWith(says), qPrintable(explanation));
            // What to do, not only what happened.
            QVERIFY2(explanation.contains(QRegularExpression("Liberte|Repita|repita|reponha|Trate|Encurte|"
                                                             "feche|Feche|Confirme")),
                     qPrintable(explanation));
        }
    }

    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestErrorReport)
#include "tst_error_report.moc"
