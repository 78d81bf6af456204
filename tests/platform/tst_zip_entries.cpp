// The entry listing of zip archives and the check that keeps extraction
// inside its folder: archives written by an independent program (python's
// zipfile), hostile entries placed after harmless ones.
#include "platform/archive/zip_archive.h"
#include "support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes `zip`: each entry "name", "name/" (a folder) or "@name" (a
// symbolic link to /etc).
bool makeZip(const QString &zip, const QStringList &entries)
{
    // Each name becomes an ArchivedFile: '@' names lose the '@', take "/etc" as content and set
    // the third field; all others hold "conteudo".
    QList<ArchivedFile> written;
    for (const QString &name : entries)
        written << (name.startsWith('@') ? ArchivedFile{name.mid(1), "/etc", true}
                                         : ArchivedFile{name, "conteudo", false});
    return MakeZip(zip, written);
}

} // namespace

class TestZipEntries : public QObject {
    Q_OBJECT

private slots:
    void entriesAreListedWithWhatTheyAre()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        // The listing keeps the order the entries were written in: folder, file, link.
        QVERIFY(makeZip(zip, {"pasta/", "pasta/dump.sql", "@ligacao"}));
        QList<ZipEntry> entries;
        QVERIFY(ListZipEntries(zip, &entries));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, QString("pasta/"));
        QVERIFY(entries[0].isFolder && !entries[0].isLink);
        QCOMPARE(entries[1].name, QString("pasta/dump.sql"));
        QVERIFY(!entries[1].isFolder && !entries[1].isLink);
        QVERIFY(entries[2].isLink);

        QString error;
        QVERIFY(!ListZipEntries(dir.filePath("nao-existe.zip"), &entries, &error));
        QVERIFY(!error.isEmpty());
    }

    void safeEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "dump.sql" << false << true;
        QTest::newRow("in a folder") << "a/b/dump.sql" << false << true;
        // Two dots inside a name are not a parent step and stay accepted.
        QTest::newRow("dots in a name") << "a..b.sql" << false << true;
        QTest::newRow("parent") << "../dump.sql" << false << false;
        QTest::newRow("nested parent") << "a/../../dump.sql" << false << false;
        QTest::newRow("absolute") << "/tmp/dump.sql" << false << false;
        // A backslash counts as a separator, so "..\\" is refused like "../".
        QTest::newRow("backslash") << "..\\dump.sql" << false << false;
        QTest::newRow("drive") << "C:dump.sql" << false << false;
        // A link is refused whatever its name.
        QTest::newRow("link") << "dump.sql" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void safeEntries()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QFETCH(bool, safe);
        // Only the name and isLink are set; the other fields keep their defaults.
        ZipEntry e;
        e.name = name;
        e.isLink = link;
        QCOMPARE(IsSafeZipEntry(e), safe);
    }

    void aHostileEntryAfterHarmlessOnesExtractsNothing_data()
    {
        QTest::addColumn<QString>("hostile");
        QTest::newRow("parent") << "../fora.sql";
        QTest::newRow("link") << "@ligacao";
    }

    void aHostileEntryAfterHarmlessOnesExtractsNothing()
    {
        QFETCH(QString, hostile);
        QTemporaryDir dir;
        const QString zip = dir.filePath("a.zip");
        // The hostile entry comes last, yet nothing at all may be written: the extracted list and
        // the target folder stay empty.
        QVERIFY(makeZip(zip, {"primeiro.sql", "pasta/segundo.sql", hostile}));
        QDir().mkpath(dir.filePath("destino"));
        QStringList extracted;
        QString error;
        QVERIFY(!ExtractZip(dir.filePath("destino"), zip, &extracted, &error));
        QVERIFY(error.contains("entrada recusada"));
        QCOMPARE(extracted, QStringList());
        QCOMPARE(QDir(dir.filePath("destino")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFileInfo::exists(dir.filePath("fora.sql")));
    }

    void aLinkAlreadyInTheFolderIsNotFollowed_data()
    {
        QTest::addColumn<QString>("link");  // made in the target folder, pointing outside
        QTest::addColumn<QString>("entry"); // written through it
        QTest::newRow("a folder on the way") << "pasta" << "pasta/dump.sql";
        QTest::newRow("the file itself") << "dump.sql" << "dump.sql";
    }

    void aLinkAlreadyInTheFolderIsNotFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("destino"));
        QDir().mkpath(dir.filePath("fora"));
        // For the folder row the link points at the fora folder, so "pasta/dump.sql" would land in
        // fora/dump.sql; for the file row it points at fora/dump.sql, first filled with
        // "original".
        const QString outside = entry.contains('/') ? dir.filePath("fora") : dir.filePath("fora/dump.sql");
        if (!entry.contains('/')) {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("original");
        }
        QVERIFY(QFile::link(outside, dir.filePath("destino/" + link)));
        const QString zip = dir.filePath("a.zip");
        QVERIFY(makeZip(zip, {"primeiro.sql", entry}));

        QString error;
        QVERIFY(!ExtractZip(dir.filePath("destino"), zip, nullptr, &error));
        QVERIFY(error.contains("entrada recusada"));
        // QDir::System lists the link even when its target does not exist, as in the folder row,
        // where fora/dump.sql is never created.
        QCOMPARE(QDir(dir.filePath("destino")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{link});
        QFile f(dir.filePath("fora/dump.sql"));
        // Folder row: nothing was written through the link. File row: the target still holds
        // "original".
        if (entry.contains('/'))
            QVERIFY(!f.exists());
        else
            QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll() == "original");
    }
};

QTEST_GUILESS_MAIN(TestZipEntries)
#include "tst_zip_entries.moc"
