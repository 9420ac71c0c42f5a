// killed_writer <database> <setup> <first> <insert> <rows> [<dies>]
// Plays a program killed in the middle of a write: runs `setup` and commits it, then begins a
// transaction of `first` and `rows` times `insert` on a page cache so small that the transaction's
// pages reach the file (rollback mode) or its -wal before any commit, says "ready" once they did,
// and waits to be killed.
// With `dies` it commits the transaction instead and kills itself inside the commit of a
// transaction over several databases: "before super-journal deleted" once every file holds the
// transaction's pages and only the super-journal still says it is unfinished; "after super-journal
// deleted" once it is gone (the commit point) and the databases' journals are still there.
#include <sqlite3.h>

#include <sys/stat.h>

#include <csignal>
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

// The default VFS, except that deleting the super-journal kills the process.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_dying{};
std::string g_superJournal;
bool g_dieAfterDelete = false;

int dyingOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && name)
        g_superJournal = name;
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}

int dyingDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const bool super = !g_superJournal.empty() && g_superJournal == name;
    if (super && !g_dieAfterDelete)
        std::raise(SIGKILL);
    const int code = g_real->xDelete(g_real, name, syncDir);
    if (super)
        std::raise(SIGKILL);
    return code;
}

}

int main(int argc, char **argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: killed_writer <database> <setup> <first> <insert> <rows> [<dies>]\n");
        return 2;
    }
    const std::string dies = argc == 7 ? argv[6] : "";
    if (!dies.empty()) {
        if (dies != "before super-journal deleted" && dies != "after super-journal deleted") {
            std::fprintf(stderr, "unknown point to die at: %s\n", dies.c_str());
            return 2;
        }
        g_dieAfterDelete = dies == "after super-journal deleted";
        g_real = sqlite3_vfs_find(nullptr);
        g_dying = *g_real; // pAppData included: the real VFS's functions read it
        g_dying.zName = "killed-writer";
        g_dying.xOpen = &dyingOpen;
        g_dying.xDelete = &dyingDelete;
        sqlite3_vfs_register(&g_dying, 1);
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
    if (!dies.empty()) {
        run("COMMIT");
        std::fprintf(stderr, "the commit used no super-journal\n");
        return 1;
    }
    if (sizeOf(path) + sizeOf(path + "-wal") == before) {
        std::fprintf(stderr, "the transaction's pages stayed in memory\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
