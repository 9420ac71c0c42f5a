// Prints what opening and closing a connection to a copy of the delivered database costs: as every
// window opens it, and as a program's start opens it (with the system's tables and leave to write
// looked at first), each beside a bare sqlite3_open_v2/sqlite3_close pair.
#include "AlarmDatabase.h"
#include "DbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

double microsecondsEach(int rounds, const std::function<void()> &once)
{
    once(); // warm
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        once();
    return double(clock.nsecsElapsed()) / 1000.0 / rounds;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ALARM_BUILT_DATABASE);
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 500;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alarm.db"));
    if (!dir.isValid() || !QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    // Another connection held open, as the other program's: -wal and -shm stay beside the file.
    DbConnection other;
    other.open(path);

    const QByteArray name = QFile::encodeName(path);
    const double bare = microsecondsEach(rounds, [&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    const double plain = microsecondsEach(rounds, [&] {
        DbConnection cn;
        cn.open(path);
    });
    const DbConnection::Requirements start = AlarmDatabase::startRequirements();
    const double checked = microsecondsEach(rounds, [&] {
        DbConnection cn;
        cn.open(path, start);
    });
    std::printf("open + close, %d rounds: bare sqlite3 %.0f us, open(path) %.0f us, open(path, start "
                "requirements) %.0f us\n",
                rounds, bare, plain, checked);
    return 0;
}
