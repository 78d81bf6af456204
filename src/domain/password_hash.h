#pragma once
// Login passwords kept as salted hashes: PBKDF2-HMAC-SHA256 with a random
// 16-byte salt per password, stored as one text
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". The iteration
// count travels with the hash, so a later version may raise it and the
// hashes stored before still check.
#include <QByteArray>
#include <QString>

// The iterations a new hash gets: one check takes about 150 ms on an
// ordinary desktop, so the login stays well under half a second.
inline constexpr int PasswordHashIterations = 120000;

// PBKDF2 (RFC 8018) with HMAC-SHA256: `length` bytes derived from
// `password` and `salt`. Empty when iterations or length is not positive.
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

// A new stored text for `password` (UTF-8), with a fresh random salt.
QString HashPassword(const QString &password, int iterations = PasswordHashIterations);

// Whether `password` is the one `stored` was made from. A stored text that
// is not a well-formed hash (a plain password, an empty or broken value)
// matches nothing. The hashes are compared in constant time.
bool VerifyPassword(const QString &password, const QString &stored);

// Whether `stored` has the form HashPassword writes (it is not checked
// against any password).
bool IsPasswordHash(const QString &stored);
