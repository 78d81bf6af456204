// The start-up inside the splash window, against the test installation:
// connect, log in (or not), open the tables; and how it fails.
#include "app/splash_window.h"
#include "app/startup.h"
#include "data/data_module.h"
#include "data/joining_fees.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "data/user_passwords.h"
#include "domain/password_hash.h"
#include "support/new_password_answer.h"
#include "support/silent_listener.h"
#include "support/test_installation.h"
#include "ui/main/login_window.h"

#include "app/server_switch.h"
#include "platform/process/process.h"
#include "platform/server/server_paths.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

class TestStartUp : public QObject {
    Q_OBJECT

    // Records which modal windows were shown and answers them.
    QStringList dialogs;
    std::function<int(QDialog &)> answer;

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        prompt::SetDialogRunner([this](QDialog &d) {
            dialogs << d.metaObject()->className();
            return answer ? answer(d) : int(QDialog::Rejected);
        });
    }
    void cleanupTestCase() { prompt::SetDialogRunner({}); }
    void init()
    {
        dialogs.clear();
        answer = {};
        TestInstallation::instance().activate();
        TestInstallation::instance().reset();
    }

    // The default account with its default password skips the login but
    // chooses a new password first; the next start asks for the login.
    void defaultAccountChoosesANewPasswordFirst()
    {
        prompt::Script script;
        answer = [](QDialog &d) { return AnswerNewPassword(d); };
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(StartUp(dm, splash).run());
        QCOMPARE(splash.result(), int(QDialog::Accepted));
        QCOMPARE(dialogs, QStringList{"TfmNovaPassword"});
        QVERIFY(script.shown().isEmpty());
        QSqlQuery q = dm._db.exec("SELECT password, mudar_password FROM utilizadores");
        QVERIFY(q.next());
        QVERIFY(VerifyPassword(TestNewPassword, q.value(0).toString()));
        QCOMPARE(q.value(1).toInt(), 0);
        QVERIFY(dm.ztSocio->isActive());
        QVERIFY(!dm.ztEmails->isActive());
        QVERIFY(!dm.ztRecibo->isActive());
        QVERIFY(!dm.DebtRecalcSuspended);
        QVERIFY(dm.FirstActivation);
        QCOMPARE(splash.progressBar()->value(), splash.progressBar()->maximum());
        QCOMPARE(splash.status(), "A ligar base de dados...");
    }

    // The default password kept by choice (the flag cleared, as storing a
    // password in the user window does): the start needs no window.
    void defaultPasswordKeptByChoiceSkipsTheLogin()
    {
        TestInstallation::instance().db().exec("UPDATE utilizadores SET mudar_password = 0");
        prompt::Script script;
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(StartUp(dm, splash).run());
        QVERIFY(dialogs.isEmpty());
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(dm.ztUtilizadores->value("login").toString(), DefaultUserLogin);
    }

    // A database kept by an earlier version holds joining fees under
    // December; the start moves each to the month it is owed from (that of
    // joining in the fee's year, January otherwise) and leaves other rows
    // and fees already in place alone. A second start changes nothing.
    void joiningFeesStoredUnderDecemberMoveAtTheStart()
    {
        // The first start chooses the default user's new password, the
        // next ones log in with it.
        answer = [](QDialog &d) {
            if (auto *login = qobject_cast<TfmLogin *>(&d)) {
                login->loginEdit()->setText(DefaultUserLogin);
                login->passwordEdit()->setText(TestNewPassword);
                login->enter();
                return login->result();
            }
            return AnswerNewPassword(d);
        };
        ds::Connection &db = TestInstallation::instance().db();
        db.exec("INSERT INTO associacao (nome) VALUES ('Clube')");
        db.exec("INSERT INTO modalidade (id_assoc, nome) VALUES (1, 'Natacao')");
        const QList<QPair<QString, QDate>> members{{"Ana", QDate(2024, 3, 10)},
                                                   {"Bruno", QDate(2024, 12, 5)},
                                                   {"Carla", QDate(2021, 7, 1)},
                                                   {"Duarte", QDate(2024, 4, 2)},
                                                   {"Elsa", QDate()}};
        for (const auto &[name, joined] : members) {
            db.exec("INSERT INTO socio (nome, divida, enabled) VALUES (?, 0, 0)", {name});
            db.exec("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, divida,"
                    " total_pago) SELECT 1, 1, id, ?, 0, 0, 0 FROM socio WHERE nome=?",
                    {joined.isValid() ? QVariant(joined) : QVariant(QMetaType(QMetaType::QDate)), name});
        }
        auto due = [&](const QString &name, const QString &mes, int mesNum) {
            db.exec("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo,"
                    " id_pagamento_opcao, ano, mes, mes_num, montante, total_pago, total_divida, desconto, total_total,"
                    " data_pagamento, enabled) SELECT 1, 1, id, 0, 0, 2024, ?, ?, 25, 0, 25, 0, 25, NULL, 0 FROM socio"
                    " WHERE nome=?",
                    {mes, mesNum, name});
        };
        due("Ana", "JOIA", 12);
        due("Ana", "Dezembro", 12);
        due("Bruno", "JOIA", 12);
        due("Carla", "JOIA", 12);
        due("Duarte", "JOIA", 4); // stored by this version
        due("Elsa", "JOIA", 12);
        // Read through the started program's own connection.
        auto months = [](ds::Connection &db) {
            QStringList out;
            QSqlQuery q = db.exec("SELECT s.nome, q.mes, q.mes_num FROM quotas_socios q JOIN socio s ON s.id=q.id_socio"
                                  " ORDER BY s.nome, q.mes");
            while (q.next())
                out << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
            return out;
        };
        const QStringList moved{"Ana Dezembro 12", "Ana JOIA 3", "Bruno JOIA 12", "Carla JOIA 1", "Duarte JOIA 4",
                                "Elsa JOIA 1"};
        {
            TDMDB dm;
            TfmSplash splash;
            QVERIFY(StartUp(dm, splash).run());
            QCOMPARE(months(dm._db), moved);
            QCOMPARE(MoveJoiningFeesToTheirMonth(dm._db), 0);
        }
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(StartUp(dm, splash).run());
        QCOMPARE(months(dm._db), moved);
    }

    // Passwords an earlier version stored plain are hashed at the start
    // and still let their users in.
    void changedPasswordAsksForTheLogin()
    {
        TestInstallation::instance().db().exec("UPDATE utilizadores SET password='segredo', mudar_password=NULL");
        TestInstallation::instance().db().exec(
            "INSERT INTO utilizadores (login, password, nivel_acesso) VALUES ('tesoureiro', 'x', 1)");
        answer = [](QDialog &d) {
            auto &login = static_cast<TfmLogin &>(d);
            login.loginEdit()->setText("vorel");
            login.passwordEdit()->setText("segredo");
            login.enter();
            return d.result();
        };
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(StartUp(dm, splash).run());
        QCOMPARE(dialogs, QStringList{"TfmLogin"});
        QCOMPARE(dm.ztUtilizadores->value("login").toString(), "vorel");
        QVERIFY(dm.ztSocio->isActive());
    }

    void cancelledLoginEndsWithoutTables()
    {
        TestInstallation::instance().db().exec("UPDATE utilizadores SET password='segredo', mudar_password=NULL");
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(!StartUp(dm, splash).run());
        QCOMPARE(dialogs, QStringList{"TfmLogin"});
        QCOMPARE(splash.result(), int(QDialog::Rejected));
        QVERIFY(!dm.ztSocio->isActive());
        QVERIFY(dm.DebtRecalcSuspended);
    }

    // Said once, with what to do; no Windows path, no web page.
    void missingOptionFileNeverReachesTheLogin()
    {
        const QString ini = AppDir() + "AppData/mysql/my.ini";
        QVERIFY(QFile::rename(ini, ini + ".away"));
        struct PutBack {
            QString path;
            ~PutBack() { QFile::rename(path + ".away", path); }
        } putBack{ini};
        prompt::Script script;
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(!StartUp(dm, splash).run());
        QVERIFY(dialogs.isEmpty());
        const QStringList texts = script.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith("A pasta do programa \"" + QDir::cleanPath(AppDir()) +
                                          "\" não tem uma instalação do Tesselmar"),
                 qPrintable(texts.first()));
        QVERIFY(texts.first().contains("tesselmar-setup"));
        QVERIFY(!texts.first().contains('\\') && !texts.first().contains("http"));
        QCOMPARE(script.shown().first().kind, MsgKind::Error);
        QCOMPARE(splash.status(), "Servidor MySQL Desligado!\nReinicie a aplicação.");
        QCOMPARE(splash.result(), int(QDialog::Rejected));
    }

    // A server that never answers: one whose process never listens, or a
    // port where something accepts connections and never says a word (a
    // hung server, another program). Left alone, the user is told within
    // 20 s, while the splash window keeps handling events and repainting;
    // asked to end meanwhile, start-up stops at once, without a box.
    void aServerThatNeverAnswers_data()
    {
        QTest::addColumn<bool>("accepts");   // something accepts on its port
        QTest::addColumn<int>("endAfterMs"); // -1: no request to end
        QTest::addColumn<int>("withinMs");
        QTest::newRow("never listens: told") << false << -1 << 20000;
        QTest::newRow("never listens: asked to end") << false << 1500 << 2500;
        QTest::newRow("accepts, never answers: told") << true << -1 << 20000;
        QTest::newRow("accepts, never answers: asked to end") << true << 1500 << 2500;
    }

    void aServerThatNeverAnswers()
    {
        QFETCH(bool, accepts);
        QFETCH(int, endAfterMs);
        QFETCH(int, withinMs);
        QTemporaryDir scratch;
        MakeSilentInstallation(scratch.path());
        SetAppDir(scratch.path());
        const int port = PrivateServerEndpoint().port;
        std::optional<SilentListener> listener;
        if (accepts) {
            listener.emplace(port);
            QVERIFY(listener->listening());
        }

        prompt::Script script;
        TDMDB dm;
        TfmSplash splash;
        splash.show();
        // The window stays live: timers fire and it repaints while waiting.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } painted;
        splash.installEventFilter(&painted);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            splash.update();
        });
        ticker.start(200);
        if (endAfterMs >= 0)
            QTimer::singleShot(endAfterMs, [] { RequestEnd(); });
        QElapsedTimer clock;
        clock.start();
        const bool ok = StartUp(dm, splash).run();
        const qint64 took = clock.elapsed();
        ticker.stop();
        ClearEndRequest();
        SwitchDatabaseServer(dm._db, false);
        QVERIFY(!ok);
        QVERIFY2(took < withinMs, qPrintable(QString::number(took)));
        QVERIFY2(ticks >= 4, qPrintable(QString::number(ticks)));
        QVERIFY2(painted.paints >= 4, qPrintable(QString::number(painted.paints)));
        QCOMPARE(splash.result(), int(QDialog::Rejected));
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
        if (endAfterMs >= 0) {
            QCOMPARE(script.texts(), QStringList());
        } else if (accepts) {
            QCOMPARE(LastServerStartFailure(), ServerStartFailure::NoAnswer);
            QCOMPARE(script.texts(), QStringList{StartFailureText(ServerStartFailure::NoAnswer)});
            QVERIFY(script.texts().first().contains(QStringLiteral("porta %1").arg(port)));
        } else {
            QCOMPARE(script.texts(), QStringList{ServerStartFailedText()});
            QCOMPARE(splash.status(), "Servidor MySQL Desligado!\nReinicie a aplicação.");
            QCOMPARE(LastErrorPlace, "LigarServidor");
        }
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
