// Users' passwords on the real server: a database of the previous version
// (plain passwords in a 20-character column) upgraded at start keeps every
// login working with its old password, holds no plain password afterwards
// (searched in the server's own dump), and flags the default user while its
// password is still the default one. The login window then asks that user
// for a new password before letting it in.
#include "data/data_module.h"
#include "data/schema_upgrade.h"
#include "data/user_passwords.h"
#include "domain/password_hash.h"
#include "maintenance/csv_transfer.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/main/login_window.h"
#include "ui/main/new_password_window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct User {
    QString login, password;
};

// The users of the old database; "rui" never had a password.
const QList<User> OldUsers{{"Maria", "Segredo1"}, {"rui", ""}, {"ana", QString::fromUtf8("pão€1")}, {"jo", "x"}};

// utilizadores as the previous version made it, holding `users`.
void makePreviousUsers(ModuleFixture &f, const QList<User> &users)
{
    f->_db.exec("DELETE FROM utilizadores");
    f->_db.exec("ALTER TABLE utilizadores DROP COLUMN mudar_password, MODIFY COLUMN password VARCHAR(20) NOT NULL");
    for (const User &u : users)
        f->_db.exec("INSERT INTO utilizadores (login, password, nivel_acesso) VALUES (?, ?, 1)", {u.login, u.password});
}

// The table as the server's own dump tool writes it.
QString dumpUsers()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", PrivateServerAccount().password);
    p.setProcessEnvironment(env);
    p.start(AppDir() + "AppData/mysql/bin/mysqldump",
            {"--defaults-file=" + ServerIniPath(), "-h", "localhost", "-u", PrivateServerAccount().user,
             "--skip-extended-insert", "tesselmar", "utilizadores"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestUserPasswords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestInstallation::instance(); }
    void cleanup() { prompt::SetDialogRunner({}); }

    void upgradeHashesEveryPlainPassword_data()
    {
        QTest::addColumn<QString>("defaultPassword");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("default password kept") << DefaultUserPassword << true;
        QTest::newRow("default password changed") << QString("Outra-77") << false;
    }
    void upgradeHashesEveryPlainPassword()
    {
        QFETCH(QString, defaultPassword);
        QFETCH(bool, flagged);
        ModuleFixture f;
        const QList<User> users = QList<User>{{DefaultUserLogin, defaultPassword}} + OldUsers;
        makePreviousUsers(f, users);
        QVERIFY(dumpUsers().contains("'Segredo1'")); // the search below finds a plain password

        QElapsedTimer timer;
        timer.start();
        UpgradeDatabase(f->_db);
        qDebug("Upgrade with %lld users: %lld ms", qint64(users.size()), timer.elapsed());

        QCOMPARE(f.scalar("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                          "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='utilizadores' AND COLUMN_NAME='password'")
                     .toInt(),
                 255);
        const QString dump = dumpUsers();
        QVERIFY(dump.contains("INSERT INTO `utilizadores`"));
        // A password found only where it is a login ("vorel").
        for (const User &u : users)
            if (!u.password.isEmpty())
                QVERIFY2(
                    dump.count("'" + u.password + "'") ==
                        std::count_if(users.begin(), users.end(), [&](const User &o) { return o.login == u.password; }),
                    qPrintable(u.login));
        QCOMPARE(dump.count("'pbkdf2-sha256$"), users.size() - 1);

        f->ztUtilizadores->refresh();
        for (const User &u : users) {
            timer.restart();
            const LoginResult r = VerifyUserLogin(f.dm(), u.login, u.password);
            if (u.password.isEmpty())
                QCOMPARE(r, LoginResult::WrongPassword); // opened nothing before either
            else if (u.login == DefaultUserLogin && flagged)
                QCOMPARE(r, LoginResult::MustChangePassword);
            else
                QCOMPARE(r, LoginResult::LoggedIn);
            qDebug("Login of %s: %lld ms", qPrintable(u.login), timer.elapsed());
            QCOMPARE(VerifyUserLogin(f.dm(), u.login, u.password + "x"), LoginResult::WrongPassword);
        }
        QCOMPARE(VerifyUserLogin(f.dm(), "maria", "Segredo1"), LoginResult::UnknownLogin);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM utilizadores WHERE mudar_password = 1").toInt(), flagged ? 1 : 0);
        QCOMPARE(DefaultUserHasDefaultPassword(*f->ztUtilizadores), flagged);

        // A second start finds nothing to do and changes nothing.
        const auto rows = [] { return dumpUsers().split('\n').filter(QRegularExpression("^INSERT INTO")); };
        const QStringList before = rows();
        QCOMPARE(before.size(), users.size());
        QCOMPARE(HashPlainPasswords(f->_db), 0);
        UpgradeDatabase(f->_db);
        QCOMPARE(rows(), before);
    }

    // The trace of the upgrade and of a password stored by an import
    // names neither the passwords nor their hashes; the import stores the
    // hash of a password a file brings.
    void traceAndImportHideThePasswords()
    {
        ModuleFixture f;
        makePreviousUsers(f, {{"Maria", "Segredo1"}});
        const qsizetype traced = f->_db.trace().entries().size();
        UpgradeDatabase(f->_db);
        f->ztUtilizadores->refresh();

        QTemporaryDir dir;
        const QString file = dir.filePath("utilizadores.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("id;login;password;nivel_acesso\r\n50;Bruno;Importada-9;1\r\n");
        csv.close();
        prompt::Script script;
        QVERIFY(ImportFromCSV(*f->ztUtilizadores, file));
        const QString bruno = f.scalar("SELECT password FROM utilizadores WHERE login='Bruno'").toString();
        QVERIFY(VerifyPassword("Importada-9", bruno));

        const QString trace = f->_db.trace().entries().mid(traced).join('\n');
        QVERIFY(trace.contains("UPDATE utilizadores SET password = ?"));
        for (const QString &secret : {QString("Segredo1"), QString("Importada-9"), QString("pbkdf2-sha256$")})
            QVERIFY2(!trace.contains(secret), qPrintable(secret));
    }

    // A password stored through the users' table object (the user window)
    // is stored as its hash and takes the flag away; a hash is kept as is.
    void savedPasswordIsHashed()
    {
        ModuleFixture f;
        f->_db.exec("UPDATE utilizadores SET mudar_password = 1");
        f->ztUtilizadores->refresh();
        ds::DataSet &users = *f->ztUtilizadores;
        QVERIFY(users.locate("login", DefaultUserLogin));
        users.edit();
        users.setValue("password", "Nova-Senha");
        QVERIFY(users.post());
        const QString stored = f.scalar("SELECT password FROM utilizadores").toString();
        QVERIFY(VerifyPassword("Nova-Senha", stored));
        QCOMPARE(f.scalar("SELECT mudar_password FROM utilizadores").toInt(), 0);
        users.edit();
        users.setValue("login", "gestor");
        QVERIFY(users.post());
        QCOMPARE(f.scalar("SELECT password FROM utilizadores").toString(), stored);

        QVERIFY(SetUserPassword(f.dm(), users.value("id"), "Terceira"));
        QCOMPARE(VerifyUserLogin(f.dm(), "gestor", "Terceira"), LoginResult::LoggedIn);
        QVERIFY(!SetUserPassword(f.dm(), 999, "Terceira"));
        QVERIFY(!SetUserPassword(f.dm(), users.value("id"), ""));
    }

    // The default user of an upgraded database logs in with its old
    // password, is asked for a new one (refusals first), and afterwards
    // logs in with the new one only, without being asked.
    void loginAsksTheFlaggedUserForANewPassword()
    {
        ModuleFixture f;
        makePreviousUsers(f, {{DefaultUserLogin, DefaultUserPassword}, {"Maria", "Segredo1"}});
        UpgradeDatabase(f->_db);
        f->ztUtilizadores->refresh();

        struct Typed {
            QString password, repeated;
        };
        QList<Typed> typed{
            {"", ""}, {"Nova-1", "Nova-2"}, {DefaultUserPassword, DefaultUserPassword}, {"Nova-1", "Nova-1"}};
        QStringList asked;
        bool hidden = false;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *window = qobject_cast<TfmNovaPassword *>(&d);
            if (!window)
                return int(QDialog::Rejected);
            asked << window->findChild<QWidget *>("lblInformation")->property("text").toString();
            hidden = window->passwordEdit()->echoMode() == QLineEdit::Password &&
                     window->repeatEdit()->echoMode() == QLineEdit::Password;
            while (!typed.isEmpty() && window->result() != QDialog::Accepted) {
                const Typed t = typed.takeFirst();
                window->passwordEdit()->setText(t.password);
                window->repeatEdit()->setText(t.repeated);
                window->save();
            }
            return window->result();
        });
        prompt::Script script;
        TfmLogin login(*f->ztUtilizadores);
        login.loginEdit()->setText(DefaultUserLogin);
        login.passwordEdit()->setText(DefaultUserPassword);
        login.enter();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(asked.size(), 1);
        QVERIFY(hidden);
        QVERIFY(asked[0].contains("\"vorel\""));
        QCOMPARE(script.texts(),
                 QStringList({"A nova password não pode ficar vazia!",
                              "As duas passwords escritas não são iguais!\r\nEscreva a nova password duas vezes.",
                              "A nova password tem de ser diferente da anterior!"}));
        QCOMPARE(f->ztUtilizadores->value("login").toString(), DefaultUserLogin);
        QCOMPARE(f.scalar("SELECT mudar_password FROM utilizadores WHERE login='vorel'").toInt(), 0);
        QVERIFY(VerifyPassword("Nova-1", f.scalar("SELECT password FROM utilizadores WHERE login='vorel'").toString()));

        // Next time: the old password is refused, the new one gets in at once.
        script.clear();
        asked.clear();
        f->ztUtilizadores->refresh();
        TfmLogin again(*f->ztUtilizadores);
        again.loginEdit()->setText(DefaultUserLogin);
        again.passwordEdit()->setText(DefaultUserPassword);
        again.enter();
        QCOMPARE(script.texts(),
                 QStringList{"Password não encontrada!\r\nVerifique se escreveu correctamente a sua Password."});
        again.passwordEdit()->setText("Nova-1");
        again.enter();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QVERIFY(asked.isEmpty());
    }

    // What assistive technology finds in the window "Nova Password".
    void windowsAreNamed()
    {
        TfmNovaPassword window("vorel", "vorel");
        QCOMPARE(AccessibilityFaults(&window), QStringList());
    }

    // Giving up the new password leaves the user outside, its password and
    // flag as they were.
    void cancellingTheNewPasswordKeepsTheUserOut()
    {
        ModuleFixture f;
        f->ztUtilizadores->refresh();
        const QString stored = f.scalar("SELECT password FROM utilizadores").toString();
        QVERIFY(IsPasswordHash(stored));
        QCOMPARE(f.scalar("SELECT mudar_password FROM utilizadores").toInt(), 1);
        prompt::SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
        prompt::Script script;
        TfmLogin login(*f->ztUtilizadores);
        login.show();
        login.loginEdit()->setText(DefaultUserLogin);
        login.passwordEdit()->setText(DefaultUserPassword);
        login.enter();
        QVERIFY(login.isVisible());
        QVERIFY(login.passwordEdit()->text().isEmpty());
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(f.scalar("SELECT password FROM utilizadores").toString(), stored);
        QCOMPARE(f.scalar("SELECT mudar_password FROM utilizadores").toInt(), 1);
    }
};

QTEST_MAIN(TestUserPasswords)
#include "tst_user_passwords.moc"
