/*
 * Derives PBKDF2-HMAC-SHA256 bytes and keeps each password as one "$"-separated text of scheme,
 * iteration count, base64 salt and base64 hash. HashPassword draws the salt and writes that text.
 * VerifyPassword and IsPasswordHash both go through parse, which refuses any text HashPassword
 * would not write. VerifyPassword then derives again with the stored salt and count and compares
 * through sameBytes.
 */
#include "domain/password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// Above any count this program writes; keeps a forged stored text from
// making one check run for minutes.
constexpr int MaxIterations = 10000000;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// The parts of a stored text; false when it is not one HashPassword writes.
bool parse(const QString &stored, StoredHash &out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    // Only ASCII digits pass, so no sign or other character reaches toInt; isDigit alone would
    // also take digits of other scripts.
    for (QChar c : parts[1])
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > MaxIterations)
        return false;
    const auto decode = [](const QString &text, QByteArray &bytes) {
        const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Encoding the decoded bytes again must give back the very text, so only the form toBase64
        // writes is taken; an empty part is refused.
        if (!result || text.isEmpty() || text.toLatin1() != result.decoded.toBase64())
            return false;
        bytes = result.decoded;
        return true;
    };
    // The hash must be exactly HashBytes long, the size VerifyPassword derives, while any salt of
    // 8 bytes or more passes.
    return decode(parts[2], out.salt) && decode(parts[3], out.hash) && out.salt.size() >= 8 &&
           out.hash.size() == HashBytes;
}

// Equal without telling, by the time taken, where two hashes first differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Every byte pair is XORed into diff, so the loop runs to the end whatever the contents; only
    // a size difference returns early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    if (iterations < 1 || length < 1)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    out.reserve(length);
    // Each HMAC output is one 32-byte block, numbered from 1; blocks are added until length is
    // reached, so 40 bytes take two blocks and truncate keeps 40.
    for (quint32 block = 1; out.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each further round hashes the last output and XORs it into t; with iterations 1, t is
        // the first output alone.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    out.truncate(length);
    return out;
}

QString HashPassword(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // generate fills the salt as 32-bit words, four of them for 16 bytes.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + SaltBytes));
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, iterations, HashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    StoredHash parts;
    if (!parse(stored, parts))
        return false;
    return sameBytes(Pbkdf2Sha256(password.toUtf8(), parts.salt, parts.iterations, HashBytes), parts.hash);
}

bool IsPasswordHash(const QString &stored)
{
    StoredHash parts;
    return parse(stored, parts);
}
