// The members' personal data stays with the folder's owner: what the
// program writes (the exit backup, the copy before a restore, the SQL
// trace, exports) is created readable by its owner only, and an older
// installation's folder and backups are made so at start.
#include "maintenance/backup.h"
#include "maintenance/csv_transfer.h"
#include "maintenance/spreadsheet_transfer.h"
#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/server/server_paths.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
const QFile::Permissions OwnerFolder = OwnerFile | QFile::ExeOwner | QFile::ExeUser;

// Nobody but the owner may read, write or enter it.
bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return QFileInfo::exists(path) && !(QFile::permissions(path) & others);
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        KeepNewFilesPrivate();
    }

    void whatTheProgramWritesIsTheOwnersAlone()
    {
        QFile::remove(AppDir() + "AppData/mysql_log.log");
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        QVERIFY(ownerOnly(AppDir() + "AppData/mysql_log.log"));

        QVERIFY(RunDefaultBackup());
        const QString archive = AppDir() + "AppData/db_backup/" + TObj_Backup::DatedBackupBaseName() + ".zip";
        QVERIFY(ownerOnly(archive));

        QTemporaryDir out;
        QVERIFY(ExportToCSV(*f->ztSocio, out.filePath("socios.csv")));
        QVERIFY(ExportToEXCEL(*f->ztSocio, out.filePath("socios.xlsx")));
        QVERIFY(ownerOnly(out.filePath("socios.csv")));
        QVERIFY(ownerOnly(out.filePath("socios.xlsx")));
    }

    // Whoever reaches the server cannot make it read or write files with
    // its owner's rights outside the server's own folder.
    void theServerTouchesNoFileOutsideItsFolder()
    {
        ModuleFixture f;
        QTemporaryDir dir;
        const QString secret = dir.filePath("segredo.txt");
        QVERIFY(WriteFile(secret, "segredo"));
        QVERIFY(f.scalar("SELECT LOAD_FILE('" + secret + "')").isNull());
        const QString written = dir.filePath("escrito.txt");
        QVERIFY_THROWS_EXCEPTION(ds::DbError, f->_db.exec("SELECT 'x' INTO OUTFILE '" + written + "'"));
        QVERIFY(!QFileInfo::exists(written));
        QCOMPARE(QDir(f.scalar("SELECT @@secure_file_priv").toString()).canonicalPath(),
                 QDir(AppDir() + "AppData/mysql/files").canonicalPath());
    }

    // A program folder whose path is too long for a socket address has its
    // socket in the temporary folder, inside a folder only its owner enters.
    void aSocketOutsideTheFolderIsInAPrivateFolder()
    {
        const QString before = AppDir();
        QTemporaryDir dir;
        const QString deep = dir.path() + "/" + QString(120, 'p') + "/";
        QVERIFY(QDir().mkpath(deep + "AppData/mysql"));
        SetAppDir(deep);
        const QString socket = ServerSocketPath();
        QVERIFY(!socket.startsWith(deep));
        QVERIFY(WriteFile(ServerIniPath(), ("[client]\nsocket=" + socket + "\n").toUtf8()));
        const QString folder = QFileInfo(socket).absolutePath();
        QDir(folder).removeRecursively();
        ServerArguments();
        QVERIFY(folder != QDir::tempPath());
        QCOMPARE(QFile::permissions(folder), OwnerFolder);
        QDir(folder).removeRecursively();
        SetAppDir(before);
    }

    void anOlderInstallationIsMadePrivate()
    {
        QTemporaryDir dir;
        const QString appData = dir.filePath("AppData");
        QVERIFY(WriteFile(appData + "/db_backup/backup_01-02-2026.zip", "x"));
        QVERIFY(WriteFile(appData + "/mysql_log.log", "x"));
        QVERIFY(WriteFile(appData + "/fotografias/1.jpg", "x"));
        const QFile::Permissions open = OwnerFile | QFile::ReadGroup | QFile::ReadOther;
        for (const QString &file : {appData + "/db_backup/backup_01-02-2026.zip", appData + "/mysql_log.log"})
            QVERIFY(QFile::setPermissions(file, open));
        for (const QString &folder : {appData, appData + "/db_backup"})
            QVERIFY(QFile::setPermissions(folder, OwnerFolder | QFile::ReadOther | QFile::ExeOther));

        QCOMPARE(MakeInstallationPrivate(appData), 4);
        QCOMPARE(QFile::permissions(appData), OwnerFolder);
        QCOMPARE(QFile::permissions(appData + "/db_backup"), OwnerFolder);
        QCOMPARE(QFile::permissions(appData + "/db_backup/backup_01-02-2026.zip"), OwnerFile);
        QCOMPARE(QFile::permissions(appData + "/mysql_log.log"), OwnerFile);
        QCOMPARE(MakeInstallationPrivate(appData), 0); // once is enough
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
