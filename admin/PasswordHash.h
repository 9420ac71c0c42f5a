#pragma once

#include <QByteArray>
#include <QString>

// The stored form of every password the system writes, and the one comparison rule.
//
// Stored form: "$pbkdf2-sha256$<iterations>$<base64 salt>$<base64 digest>", PBKDF2 with
// HMAC-SHA-256 over the password's UTF-8 bytes, standard base64 with padding. Any other value
// is a password in clear as delivered with the database; it matches only itself, exactly.
//
// A value that begins with the marker is always taken as hashed: when it is damaged (bad base64,
// wrong lengths, an iteration count out of bounds) nothing matches it, so a damaged hash can
// neither be logged into with its own text nor keep the login busy for long.
namespace PasswordHash {
inline constexpr char Marker[] = "$pbkdf2-sha256$";
inline constexpr int Iterations = 600000;
inline constexpr int SaltBytes = 16;
inline constexpr int DigestBytes = 32;
// Bounds a stored value must keep to be checked at all.
inline constexpr int MinIterations = 1;
inline constexpr int MaxIterations = 2000000;
inline constexpr int MaxSaltBytes = 64;

enum class Match { No, Yes, YesInClear };

// The stored form of `password` with a fresh salt from the system's random source.
QString hash(const QString &password);
// The stored form with the given salt and count (tests, and values made elsewhere).
QString hash(const QString &password, const QByteArray &salt, int iterations);
// True when `stored` begins with the marker, i.e. is not a value in clear.
bool isHashed(const QString &stored);
// Checks `typed` against `stored`; digests and clear values are compared in constant time.
Match check(const QString &typed, const QString &stored);

// The count that hash(password) uses; tests lower it to keep their logins fast. 0 restores it.
void overrideIterationsForTesting(int iterations);
int writeIterations();
}
