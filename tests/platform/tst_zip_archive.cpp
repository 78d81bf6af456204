// Zip archives: names, replacing an archive only when the new one is
// complete, extraction that stays inside its folder, and archives encrypted
// with a passphrase.
#include "platform/archive/zip_archive.h"
#include "support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test fixture: each private slot runs as a test, and a slot ending in `_data` supplies the
// rows for the slot of the same name without that suffix, read back with QFETCH and QTEST.
class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void archiveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("archive");
        // The rows expect ".zip" added only when the name does not already end in it, compared
        // without case ("B.ZIP" is kept), and any other extension kept in front of it ("b.sql"
        // gives "b.sql.zip").
        QTest::newRow("plain") << "backup_01-02-2024" << "backup_01-02-2024.zip";
        QTest::newRow("already zip") << "a/b.zip" << "a/b.zip";
        QTest::newRow("capitals") << "B.ZIP" << "B.ZIP";
        QTest::newRow("other extension") << "b.sql" << "b.sql.zip";
    }

    void archiveNames()
    {
        QFETCH(QString, name);
        // The free function and PrepareNewZip must both give the row's "archive" value for the
        // same name.
        QTEST(ZipArchiveName(name), "archive");
        ZipWriter zip;
        QTEST(zip.PrepareNewZip(name), "archive");
    }

    void anArchiveIsReplacedOnlyByACompleteOne()
    {
        QTemporaryDir dir;
        const QString dump = dir.filePath("dump.sql");
        QVERIFY(WriteFile(dump, "first"));
        ZipWriter zip;
        zip.PrepareNewZip(dir.filePath("day"));
        zip.AddToZip(dump);
        QVERIFY2(zip.commit(), qPrintable(zip.errorString()));
        const QByteArray first = ReadFile(dir.filePath("day.zip"));

        // Second round on the same archive with a file that does not exist: commit fails, and the
        // earlier day.zip must still hold exactly the bytes read after the first commit.
        zip.PrepareNewZip(dir.filePath("day"));
        zip.AddToZip(dir.filePath("missing.sql"));
        QVERIFY(!zip.commit());
        QCOMPARE(ReadFile(dir.filePath("day.zip")), first);

        QVERIFY(WriteFile(dump, "second"));
        // Giving "day.zip" instead of "day" names the same archive, so this commit replaces it.
        zip.PrepareNewZip(dir.filePath("day.zip"));
        zip.AddToZip(dump);
        QVERIFY(zip.commit());
        // Only day.zip may match "day*" afterwards, so no other file starting with "day" is left
        // beside the archive.
        QCOMPARE(QDir(dir.path()).entryList({"day*"}, QDir::Files), QStringList{"day.zip"});

        QTemporaryDir out;
        QStringList extracted;
        QVERIFY(ExtractZip(out.path(), dir.filePath("day.zip"), &extracted));
        // Extraction reports each written file by its full path under the target folder.
        QCOMPARE(extracted, QStringList{out.filePath("dump.sql")});
        QCOMPARE(ReadFile(out.filePath("dump.sql")), QByteArray("second"));
    }

    void entriesThatWouldLeaveTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("parent") << "../evil.sql";
        QTest::newRow("nested parent") << "a/../../evil.sql";
        QTest::newRow("absolute") << "/tmp/evil.sql";
    }

    void entriesThatWouldLeaveTheFolderAreRefused()
    {
        QFETCH(QString, entry);
        QTemporaryDir dir;
        const QString zip = dir.filePath("evil.zip");
        // Written by an independent program, as a hostile archive would be.
        QVERIFY(MakeZip(zip, {{entry, "DROP"}}));
        QDir().mkpath(dir.filePath("in/a"));

        QString error;
        QVERIFY(!ExtractZip(dir.filePath("in"), zip, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("evil.sql")));
        QVERIFY(!QFileInfo::exists(dir.filePath("in/evil.sql")));
        // For the absolute row a file may already exist at that path; it only must not hold the
        // archive's content.
        if (entry.startsWith('/'))
            QVERIFY(!QFileInfo::exists(entry) || ReadFile(entry) != "DROP");
    }

    // Single entries read in place, never more than their bound: an entry
    // declared larger is refused before a byte is inflated (the spreadsheet
    // import's tests add entries that state a smaller size than they hold).
    void entriesAreReadWithinTheirBound()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("parts.zip");
        QVERIFY(MakeZip(zip, {{"xl/Small.xml", "<a/>"}, {"big.xml", QByteArray(1000, 'x')}}));
        ZipReader reader(zip);
        QVERIFY(reader.isOpen());
        QByteArray data;
        // The bound of 4 equals the entry's exact size, so a bound equal to the size is accepted.
        QCOMPARE(reader.read("xl/small.XML", 4, &data), ZipReader::Result::Read); // names compared without case
        QCOMPARE(data, QByteArray("<a/>"));
        QCOMPARE(reader.read("missing.xml", 100, &data), ZipReader::Result::Missing);
        int pieces = 0;
        // A bound of 999 against the 1000-byte entry gives TooLarge, and the callback is never
        // called (pieces stays 0).
        QCOMPARE(reader.read("big.xml", 999,
                             [&pieces](const char *, qint64) {
                                 ++pieces;
                                 return true;
                             }),
                 ZipReader::Result::TooLarge);
        QCOMPARE(pieces, 0);
        // A callback that returns false stops the read with Stopped; the next line shows the same
        // reader can still read the entry in full afterwards.
        QCOMPARE(reader.read("big.xml", 1000, [](const char *, qint64) { return false; }), ZipReader::Result::Stopped);
        QCOMPARE(reader.read("big.xml", 1000, &data), ZipReader::Result::Read);
        QCOMPARE(data.size(), 1000);

        // Opening a file that does not exist leaves the reader closed with an error text, and any
        // read on it gives Failed.
        ZipReader none(dir.filePath("none.zip"));
        QVERIFY(!none.isOpen());
        QVERIFY(!none.errorString().isEmpty());
        QCOMPARE(none.read("a", 1, &data), ZipReader::Result::Failed);
    }

    // Every entry of an archive written with a passphrase is encrypted:
    // its names and dates stay readable, its content only with that
    // passphrase; a missing and a wrong one are told apart from a damaged
    // archive. The real unzip extracts nothing of it.
    void anEncryptedArchiveIsReadOnlyWithItsPassphrase_data()
    {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("none") << QByteArray() << int(ZipReader::Result::Failed) << true << false;
        QTest::newRow("wrong") << QByteArray("frase errada") << int(ZipReader::Result::Failed) << false << true;
        // "almost" is the right passphrase without its last character; like "wrong", it must set
        // passphraseWrong and not passphraseMissing.
        QTest::newRow("almost") << QByteArray("frase-passe cert") << int(ZipReader::Result::Failed) << false << true;
        QTest::newRow("its own") << QByteArray("frase-passe certa") << int(ZipReader::Result::Read) << false << false;
    }

    void anEncryptedArchiveIsReadOnlyWithItsPassphrase()
    {
        QFETCH(QByteArray, passphrase);
        QTemporaryDir dir;
        const QByteArray secret = QByteArray("NIF 123456789 da sócia Ana; ").repeated(200);
        QVERIFY(WriteFile(dir.filePath("dados.sql"), secret));
        ZipWriter zip;
        zip.PrepareNewZip(dir.filePath("cifrado"));
        zip.setPassphrase("frase-passe certa");
        zip.AddToZip(dir.filePath("dados.sql"));
        // Stream callback: the mutable lambda keeps `done` between calls, so the first call copies
        // 13 bytes and returns 13, and every later call returns 0, ending the entry.
        zip.AddStream("outro.sql", [done = false](char *data, qint64, QString *) mutable -> qint64 {
            if (done)
                return 0;
            done = true;
            memcpy(data, "NIF 987654321", 13);
            return 13;
        });
        QVERIFY2(zip.commit(), qPrintable(zip.errorString()));
        const QString archive = dir.filePath("cifrado.zip");

        QVERIFY(IsEncryptedZip(archive));
        QList<ZipEntry> entries;
        QVERIFY(ListZipEntries(archive, &entries));
        // Both entries are checked, the streamed one included.
        QCOMPARE(entries.size(), 2);
        for (const ZipEntry &e : std::as_const(entries))
            QVERIFY2(e.encrypted && e.modified.isValid(), qPrintable(e.name));
        QVERIFY(!ReadFile(archive).contains("NIF"));
        QProcess unzip;
        // `-p` sends extracted content to standard output; waitForFinished returns false if the
        // process could not start, so the command-line tool must be installed for this test to
        // pass.
        unzip.start("unzip", {"-P", "frase-passe certa", "-p", archive});
        QVERIFY(unzip.waitForFinished(60000));
        QVERIFY(unzip.exitCode() != 0);
        QVERIFY(!unzip.readAllStandardOutput().contains("NIF"));

        ZipReader reader(archive, passphrase);
        QByteArray data;
        QTEST(int(reader.read("dados.sql", secret.size(), &data)), "result");
        QTEST(reader.passphraseMissing(), "missing");
        QTEST(reader.passphraseWrong(), "wrong");
        // With a missing or wrong passphrase nothing is put into `data`, and the row ends here.
        if (reader.passphraseMissing() || reader.passphraseWrong()) {
            QVERIFY(data.isEmpty());
            return;
        }
        QCOMPARE(data, secret);
        QCOMPARE(reader.read("outro.sql", 100, &data), ZipReader::Result::Read);
        QCOMPARE(data, QByteArray("NIF 987654321"));
    }

    void aPlainArchiveIsNotEncrypted()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("plano.zip");
        QVERIFY(MakeZip(zip, {{"a.sql", "SELECT 1;"}}));
        QVERIFY(!IsEncryptedZip(zip));
        // A file that does not exist is reported as not encrypted.
        QVERIFY(!IsEncryptedZip(dir.filePath("nenhum.zip")));
        // A passphrase given for a plain archive is not needed, nor in the way.
        ZipReader reader(zip, "qualquer");
        QByteArray data;
        QCOMPARE(reader.read("a.sql", 100, &data), ZipReader::Result::Read);
        QCOMPARE(data, QByteArray("SELECT 1;"));
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
