// killed_writer <database> <setup> <first> <insert> <rows>
// Plays a program killed in the middle of a write: runs `setup` and commits it, then begins a
// transaction of `first` and `rows` times `insert` on a page cache so small that the transaction's
// pages reach the file (rollback mode) or its -wal before any commit, says "ready" once they did,
// and waits to be killed.
#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

sqlite3 *g_db = nullptr;

void run(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(g_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

long long sizeOf(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

}

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: killed_writer <database> <setup> <first> <insert> <rows>\n");
        return 2;
    }
    const std::string path = argv[1];
    if (sqlite3_open_v2(path.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sqlite3_errmsg(g_db));
        return 1;
    }
    run(argv[2]);
    run("PRAGMA cache_size=10");
    const long long before = sizeOf(path) + sizeOf(path + "-wal");
    run("BEGIN");
    run(argv[3]);
    for (int i = std::atoi(argv[5]); i > 0; --i)
        run(argv[4]);
    if (sizeOf(path) + sizeOf(path + "-wal") == before) {
        std::fprintf(stderr, "the transaction's pages stayed in memory\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
