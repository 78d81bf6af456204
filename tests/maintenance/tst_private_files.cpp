// The members' personal data stays with the folder's owner: what the
// program writes (the database server's files, the exit backup, the copy
// before a restore, the SQL trace, exports, a backup passphrase) is created
// readable by its owner only, and an older installation's data folder is
// made so at start.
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
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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
    // As the program does, before its server starts.
    void initTestCase()
    {
        KeepNewFilesPrivate();
        TestInstallation::instance();
    }

    // The files the set-up's server made, and those the running server
    // makes for a new table.
    void theDatabaseFilesAreTheOwnersAlone()
    {
        ModuleFixture f;
        f->_db.exec("CREATE TABLE IF NOT EXISTS prova_modos (id INT PRIMARY KEY) ENGINE=InnoDB");
        f->_db.exec("INSERT IGNORE INTO prova_modos VALUES (1)");
        const QString data = AppDir() + "AppData/mysql/data";
        QVERIFY(QFileInfo::exists(data + "/tesselmar/prova_modos.ibd"));
        QStringList open;
        QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            it.next();
            files += it.fileInfo().isFile();
            if (!ownerOnly(it.filePath()))
                open << it.filePath();
        }
        f->_db.exec("DROP TABLE prova_modos");
        QVERIFY(files > 20);
        QCOMPARE(open, QStringList());
        QVERIFY(ownerOnly(data));
    }

    void aSecretIsReadOnlyFromAnOwnerOnlyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("owner only") << QByteArray("frase longa\n") << 0600 << QByteArray("frase longa") << "";
        QTest::newRow("read only") << QByteArray("frase longa\r\n") << 0400 << QByteArray("frase longa") << "";
        QTest::newRow("group reads") << QByteArray("frase longa\n") << 0640 << QByteArray()
                                     << "pode ser lido ou alterado por outros utilizadores";
        QTest::newRow("others write") << QByteArray("frase longa") << 0602 << QByteArray()
                                      << "pode ser lido ou alterado por outros utilizadores";
        QTest::newRow("empty") << QByteArray("\n") << 0600 << QByteArray() << "está vazio";
        QTest::newRow("two lines") << QByteArray("uma\nduas\n") << 0600 << QByteArray() << "uma só linha";
    }

    void aSecretIsReadOnlyFromAnOwnerOnlyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString file = dir.filePath("frase");
        QVERIFY(WriteFile(file, content));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        QString why;
        QTEST(ReadOwnerOnlySecret(file, &why), "secret");
        QFETCH(QString, refusal);
        QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
        QVERIFY(ReadOwnerOnlySecret(dir.filePath("nenhum"), &why).isEmpty());
        QVERIFY(why.contains("não existe"));
    }

    void aSecretIsWrittenOwnerOnly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("pasta/frase");
        ::umask(022); // whatever the mask
        QString why;
        const bool written = WriteOwnerOnlySecret(file, "frase longa", &why);
        KeepNewFilesPrivate();
        QVERIFY2(written, qPrintable(why));
        QCOMPARE(QFile::permissions(file), OwnerFile);
        QCOMPARE(ReadOwnerOnlySecret(file, &why), QByteArray("frase longa"));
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

    // Every file and folder under the data folder, however deep, loses
    // what its group and others may do; nothing gains a permission, and a
    // link (the server's tools are links to the system's) is not followed.
    void anOlderInstallationIsMadePrivate()
    {
        QTemporaryDir dir;
        const QString appData = dir.filePath("AppData");
        const QString outside = dir.filePath("sistema/mysqld");
        QVERIFY(WriteFile(appData + "/db_backup/backup_01-02-2026.zip", "x"));
        QVERIFY(WriteFile(appData + "/mysql_log.log", "x"));
        QVERIFY(WriteFile(appData + "/fotografias/1.jpg", "x"));
        QVERIFY(WriteFile(appData + "/fotografias/2.jpg", "x"));
        QVERIFY(WriteFile(appData + "/mysql/data/tesselmar/socio.ibd", "x"));
        QVERIFY(WriteFile(outside, "x"));
        QVERIFY(QDir().mkpath(appData + "/mysql/bin"));
        QVERIFY(QFile::link(outside, appData + "/mysql/bin/mysqld"));
        const QFile::Permissions open = OwnerFile | QFile::ReadGroup | QFile::ReadOther;
        for (const QString &file : {appData + "/db_backup/backup_01-02-2026.zip", appData + "/mysql_log.log",
                                    appData + "/fotografias/1.jpg", appData + "/mysql/data/tesselmar/socio.ibd",
                                    outside})
            QVERIFY(QFile::setPermissions(file, open));
        for (const QString &folder : {appData, appData + "/db_backup", appData + "/mysql/data"})
            QVERIFY(QFile::setPermissions(folder, OwnerFolder | QFile::ReadOther | QFile::ExeOther));
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(appData + "/fotografias/2.jpg", readOnly));

        QCOMPARE(MakeInstallationPrivate(appData), 8);
        for (const QString &folder : {appData, appData + "/db_backup", appData + "/mysql/data"})
            QCOMPARE(QFile::permissions(folder), OwnerFolder);
        for (const QString &file : {appData + "/db_backup/backup_01-02-2026.zip", appData + "/mysql_log.log",
                                    appData + "/fotografias/1.jpg", appData + "/mysql/data/tesselmar/socio.ibd"})
            QCOMPARE(QFile::permissions(file), OwnerFile);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(appData + "/fotografias/2.jpg").constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0400)); // not made writable
        QCOMPARE(QFile::permissions(outside), open);
        QCOMPARE(MakeInstallationPrivate(appData), 0); // once is enough
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
