// Password hashes: the PBKDF2-HMAC-SHA256 published vectors, the stored
// text's round trip, and stored texts that are not hashes.
#include "domain/password_hash.h"

#include <QElapsedTimer>
#include <QTest>

// The slots check the derivation against fixed vectors, then the stored text made by HashPassword,
// then texts that must never verify.
class TestPasswordHash : public QObject {
    Q_OBJECT
private slots:
    void pbkdf2Vectors_data();
    void pbkdf2Vectors();
    void roundTrip_data();
    void roundTrip();
    void saltDiffers();
    void malformedStoredTexts_data();
    void malformedStoredTexts();
    void timing();
};

void TestPasswordHash::pbkdf2Vectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");

    // RFC 7914, section 11.
    QTest::newRow("rfc7914 c=1") << QByteArray("passwd") << QByteArray("salt") << 1
                                 << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                               "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("rfc7914 c=80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                     << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                                   "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The RFC 6070 inputs with SHA-256: one block, part of a second block,
    // and NUL bytes inside password and salt.
    QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1
                         << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2
                         << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096
                            << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    QTest::newRow("40 bytes")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
        << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    // The length is passed so the NUL bytes stay inside the arrays instead of ending them.
    QTest::newRow("NUL inside") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                << QByteArray("89b69d0516f829893c696226650a8687");
}

void TestPasswordHash::pbkdf2Vectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);
    // The output length is half the hex length, so each vector sets its own size. The result is
    // compared as hex.
    QCOMPARE(Pbkdf2Sha256(password, salt, iterations, int(expectedHex.size() / 2)).toHex(), expectedHex);
}

void TestPasswordHash::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    // Each wrong password differs only slightly, by case, accents, one character or a shorter
    // text.
    QTest::newRow("plain") << "vorel"
                           << "Vorel";
    QTest::newRow("accents") << QString::fromUtf8("Pão-de-Ló 2€") << QString::fromUtf8("Pao-de-Lo 2€");
    QTest::newRow("one more character") << "segredo"
                                        << "segredo ";
    // The stored text uses '$' between its parts, so dollar signs in the password must not disturb
    // reading it.
    QTest::newRow("dollar signs") << "a$b$c$d"
                                  << "a$b$c";
    QTest::newRow("empty") << ""
                           << " ";
}

void TestPasswordHash::roundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    // 1000 iterations keep the test fast, and the count is carried in the stored text.
    const QString stored = HashPassword(password, 1000);
    QVERIFY2(stored.startsWith("pbkdf2-sha256$1000$"), qPrintable(stored));
    // An empty password is contained in any text, so a control character is looked for instead.
    QVERIFY(!stored.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(VerifyPassword(password, stored));
    QVERIFY(!VerifyPassword(wrong, stored));
}

void TestPasswordHash::saltDiffers()
{
    const QString a = HashPassword("vorel", 1000), b = HashPassword("vorel", 1000);
    QVERIFY(a != b);
    // The third '$' section is the salt. Two hashes of the same password must differ there, and
    // each must still verify.
    QVERIFY(a.section('$', 2, 2) != b.section('$', 2, 2));
    // The salt decodes from base64 to 16 bytes.
    QCOMPARE(QByteArray::fromBase64(a.section('$', 2, 2).toLatin1()).size(), 16);
    QVERIFY(VerifyPassword("vorel", a) && VerifyPassword("vorel", b));
    // The default count is what a new hash carries.
    QCOMPARE(HashPassword("x").section('$', 1, 1).toInt(), PasswordHashIterations);
}

void TestPasswordHash::malformedStoredTexts_data()
{
    // The rows are built from a valid hash, each breaking one part while the others stay valid.
    const QString good = HashPassword("vorel", 1000);
    const QString salt = good.section('$', 2, 2), hash = good.section('$', 3, 3);
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain password equal to the typed one") << "vorel";
    QTest::newRow("empty") << "";
    QTest::newRow("scheme only") << "pbkdf2-sha256";
    QTest::newRow("other scheme") << "pbkdf2-sha1$1000$" + salt + "$" + hash;
    QTest::newRow("missing hash") << "pbkdf2-sha256$1000$" + salt;
    QTest::newRow("extra part") << good + "$x";
    QTest::newRow("zero iterations") << "pbkdf2-sha256$0$" + salt + "$" + hash;
    QTest::newRow("negative iterations") << "pbkdf2-sha256$-5$" + salt + "$" + hash;
    // A leading '+' is refused, even where a plain integer reader would take it.
    QTest::newRow("signed iterations") << "pbkdf2-sha256$+1000$" + salt + "$" + hash;
    QTest::newRow("huge iterations") << "pbkdf2-sha256$999999999999$" + salt + "$" + hash;
    // This count fits an int yet is refused, so the iteration count has an upper bound below it.
    QTest::newRow("iterations past the bound") << "pbkdf2-sha256$2000000000$" + salt + "$" + hash;
    QTest::newRow("salt not base64") << "pbkdf2-sha256$1000$***$" + hash;
    QTest::newRow("empty salt") << "pbkdf2-sha256$1000$$" + hash;
    QTest::newRow("short hash") << "pbkdf2-sha256$1000$" + salt + "$" + hash.left(20);
    QTest::newRow("hash with a blank") << "pbkdf2-sha256$1000$" + salt + "$ " + hash;
}

void TestPasswordHash::malformedStoredTexts()
{
    QFETCH(QString, stored);
    // Every row must fail both as a hash and as a password check. That includes "vorel" stored as
    // is, which gives no plain-text match.
    QVERIFY(!IsPasswordHash(stored));
    QVERIFY(!VerifyPassword("vorel", stored));
    // An empty typed password must fail too, also against empty stored text.
    QVERIFY(!VerifyPassword("", stored));
}

// Only reports how long one check takes at the default count; no time limit is asserted.
void TestPasswordHash::timing()
{
    const QString stored = HashPassword("vorel");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(VerifyPassword("vorel", stored));
    qDebug("One check at %d iterations: %lld ms", PasswordHashIterations, timer.elapsed());
}

QTEST_MAIN(TestPasswordHash)
#include "tst_password_hash.moc"
