// Prints what one stored-password hash and one check cost at the write iteration count, and
// the bound a damaged value may ask for.
#include "PasswordHash.h"

#include <QElapsedTimer>

#include <cstdio>

int main()
{
    QElapsedTimer clock;
    clock.start();
    const QString stored = PasswordHash::hash(QStringLiteral("alarm"));
    const qint64 hashMs = clock.restart();
    const bool ok = PasswordHash::check(QStringLiteral("alarm"), stored) == PasswordHash::Match::Yes;
    const qint64 checkMs = clock.elapsed();
    std::printf("iterations %d: hash %lld ms, check %lld ms (%s); longest check allowed: about %lld ms\n",
                PasswordHash::Iterations, static_cast<long long>(hashMs), static_cast<long long>(checkMs),
                ok ? "match" : "NO MATCH",
                static_cast<long long>(checkMs * PasswordHash::MaxIterations / PasswordHash::Iterations));
    return ok ? 0 : 1;
}
