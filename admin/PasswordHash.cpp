/*
 * Turns passwords into salted PBKDF2 text and checks typed passwords against stored values.
 * Writing draws a salt, derives the digest and joins marker, count, salt and digest with dollar
 * signs. Checking first looks for the marker: without it the texts are compared directly, with it
 * the value is parsed strictly and the digest derived again from the stored salt and count.
 * Because count and salt travel with each value, the default count can change without making older
 * values useless.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <optional>

namespace {

// Zero or less means no override. A test's count must lie within MinIterations and MaxIterations,
// or the hashes written with it match nothing.
int g_iterationsOverride = 0;

struct StoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// Used for writing and checking alike; a change to the algorithm, the encoding or the length makes
// the stored hashes stop matching.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, PasswordHash::DigestBytes);
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // toLatin1 replaces characters outside Latin-1 by a question mark, which is not in the base64
    // alphabet and makes the decoder abort.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Round trip: no stray characters the decoder would have skipped.
    if (QString::fromLatin1(decoded.decoded.toBase64()) != text)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<StoredHash> parse(const QString &stored)
{
    const QString marker = QLatin1String(PasswordHash::Marker);
    if (!stored.startsWith(marker))
        return std::nullopt;
    // After the marker "600000$salt$digest" must give exactly three parts. Base64 contains no
    // dollar sign, so a further one means a damaged value.
    const QStringList parts = stored.mid(marker.size()).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    const QString &count = parts.at(0);
    // Digits only, no sign, no leading zero, at most as long as the bound.
    if (count.isEmpty() || count.size() > 10 || count.startsWith(u'0'))
        return std::nullopt;
    for (const QChar c : count) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Ten digits can exceed an int, as 9999999999 does, but fit a 64-bit number. The cast to int
    // below is therefore done only after the range check.
    const qlonglong iterations = count.toLongLong();
    if (iterations < PasswordHash::MinIterations || iterations > PasswordHash::MaxIterations)
        return std::nullopt;
    const auto salt = strictBase64(parts.at(1));
    const auto digest = strictBase64(parts.at(2));
    if (!salt || !digest || salt->size() < PasswordHash::SaltBytes || salt->size() > PasswordHash::MaxSaltBytes
        || digest->size() != PasswordHash::DigestBytes)
        return std::nullopt;
    return StoredHash{static_cast<int>(iterations), *salt, *digest};
}

// Equal lengths compared without an early exit; the length itself is no secret.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of every byte, so the time taken does not tell where the first
    // difference is.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

}

QString PasswordHash::hash(const QString &password)
{
    // Four 32-bit words make the 16 salt bytes; SaltBytes must stay a multiple of four for the
    // array to fill it.
    std::array<quint32, SaltBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char *>(words.data()), SaltBytes);
    return hash(password, salt, writeIterations());
}

// Salt and count are not checked here. check() accepts the result only with a salt of 16 to 64
// bytes and a count from 1 to 2000000.
QString PasswordHash::hash(const QString &password, const QByteArray &salt, int iterations)
{
    return QLatin1String(Marker) + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool PasswordHash::isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1String(Marker));
}

PasswordHash::Match PasswordHash::check(const QString &typed, const QString &stored)
{
    // YesInClear is kept apart from Yes so that the caller can tell that the stored value is not
    // hashed yet.
    if (!isHashed(stored))
        return constantTimeEqual(typed.toUtf8(), stored.toUtf8()) ? Match::YesInClear : Match::No;
    const auto parsed = parse(stored);
    if (!parsed)
        return Match::No;
    return constantTimeEqual(derive(typed, parsed->salt, parsed->iterations), parsed->digest) ? Match::Yes
                                                                                              : Match::No;
}

void PasswordHash::overrideIterationsForTesting(int iterations)
{
    g_iterationsOverride = iterations;
}

int PasswordHash::writeIterations()
{
    return g_iterationsOverride > 0 ? g_iterationsOverride : Iterations;
}
