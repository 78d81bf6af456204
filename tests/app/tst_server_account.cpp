// An installation made before each had its own database account (root
// with the fixed password, reachable by any local account over TCP) is
// moved to its own account at its first start: afterwards the fixed
// password opens nothing, and the program, its tools and the owner's
// scripts reach the database through my.ini alone.
#include "app/server_account_move.h"
#include "platform/globals.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

ds::ConnectionParams as(const QString &user, const QString &password, bool tcp)
{
    ds::ConnectionParams p = TestInstallation::instance().params();
    p.user = user;
    p.password = password;
    if (tcp)
        p.socket.clear();
    return p;
}

bool opens(const ds::ConnectionParams &p)
{
    ds::Connection c(QStringLiteral("account-attempt"));
    c.setParams(p);
    try {
        c.open();
    } catch (const ds::DbError &) {
        return false;
    }
    return true;
}

} // namespace

class TestServerAccount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void anOlderInstallationGetsItsOwnAccount()
    {
        TestInstallation::instance().activate();
        const QString iniText = QString::fromUtf8(ReadFile(ServerIniPath()));
        const QString admin = ParseAdminAccount(iniText).password;
        // The installation as an earlier version left it.
        {
            ds::Connection root(QStringLiteral("account-admin"));
            root.setParams(as("root", admin, false));
            root.open();
            for (const char *host : {"localhost", "127.0.0.1", "::1"}) {
                root.exec(QString("DROP USER IF EXISTS 'tesselmar'@'%1'").arg(host));
                root.exec(QString("ALTER USER 'root'@'%1' IDENTIFIED BY 'kqzt'").arg(host));
            }
        }
        QString legacy = iniText.section("[tesselmar_admin]", 0, 0);
        legacy.remove(QRegularExpression("\\n(user|password)=[^\\n]*"));
        QVERIFY(WriteFile(ServerIniPath(), legacy.toUtf8()));
        QVERIFY(!PrivateServerAccount().own);
        QCOMPARE(PrivateServerAccount().user, QString("root"));
        QVERIFY(opens(as("root", "kqzt", true)));

        ds::Connection db(QStringLiteral("account-start"));
        db.setParams(as("root", "kqzt", false));
        db.open();
        QString why;
        QVERIFY2(MoveToOwnServerAccount(db, &why), qPrintable(why));

        const ServerAccount own = PrivateServerAccount();
        QVERIFY(own.own);
        QCOMPARE(own.user, QString("tesselmar"));
        QVERIFY(!opens(as("root", "kqzt", true)));
        QVERIFY(!opens(as("root", "kqzt", false)));
        QVERIFY(opens(as(own.user, own.password, true)));
        // Everything else in my.ini stays; it stays the owner's alone.
        const QString now = QString::fromUtf8(ReadFile(ServerIniPath()));
        QVERIFY(now.contains("datadir=") && now.contains("[mysqldump]"));
        QCOMPARE(QFile::permissions(ServerIniPath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Once moved, nothing more happens.
        QVERIFY(MoveToOwnServerAccount(db, &why));
        QCOMPARE(PrivateServerAccount().password, own.password);

        // A script of the folder's owner: the option file and nothing else.
        QProcess client;
        client.start(ServerToolsDir() + "mysql",
                     {"--defaults-file=" + ServerIniPath(), "tesselmar", "-N", "-e", "SELECT CURRENT_USER()"});
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.exitCode(), 0);
        QVERIFY(QString::fromUtf8(client.readAllStandardOutput()).startsWith("tesselmar@"));
    }
};

QTEST_MAIN(TestServerAccount)
#include "tst_server_account.moc"
