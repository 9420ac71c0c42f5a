#include "DatabaseFileCheck.h"

#include "HotJournalView.h"
#include "RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <unistd.h>

namespace {

bool passing(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

[[noreturn]] void raise(sqlite3 *db, int code)
{
    throw RuntimeError(code, QString::fromUtf8(sqlite3_errmsg(db)), QStringLiteral("Connection"));
}

// The names of the file's tables in lower case, read through a handle of its own. SQLITE_OK, or
// the (extended) code of why SQLite cannot read them: no database, a hot journal it may not roll
// back, and so on.
int readTableNames(const QString &absolutePath, const QString &query, const char *vfs, int busyTimeoutMs,
                   QSet<QString> &names)
{
    QUrl uri = QUrl::fromLocalFile(absolutePath);
    uri.setQuery(query);
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(uri.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    struct Closer
    {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (opened != SQLITE_OK)
        return opened;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);

    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            names.insert(QString::fromUtf8(text).toLower());
        }
    }
    sqlite3_finalize(statement);
    if (code == SQLITE_DONE)
        return SQLITE_OK;
    if (passing(code))
        raise(db, code);
    return code;
}

}

bool DatabaseFileCheck::mayWrite(const QString &absolutePath)
{
    const QByteArray file = QFile::encodeName(absolutePath);
    const QByteArray folder = QFile::encodeName(QFileInfo(absolutePath).absolutePath());
    return ::access(file.constData(), R_OK | W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

bool DatabaseFileCheck::usable(const QString &absolutePath, const QStringList &requiredTables, bool writable,
                               int busyTimeoutMs)
{
    const QFileInfo info(absolutePath);
    // An empty file is what SQLite takes for a new database: it would write one into it.
    if (!info.isFile() || info.size() == 0)
        return false;
    if (writable && !mayWrite(absolutePath))
        return false;
    // Only the tables need a handle of its own: SQLite tells a file that is no database by its
    // header (SQLITE_NOTADB) before it writes anything to it.
    if (requiredTables.isEmpty())
        return true;

    // A connection of either program keeps -wal and -shm beside the file while it is open: then
    // the file is read as SQLite reads it, under its locks. Without -shm and -journal nobody has it
    // open, and an immutable look takes no lock and makes nothing beside it, where a plain
    // read-only one would make the -shm to read a -wal. The file itself then holds a committed
    // state (a checkpoint copies only committed pages); the system's tables are in it, since the
    // build checkpoints them there and no program changes them.
    const bool inUse = QFileInfo::exists(absolutePath + QStringLiteral("-shm"))
                       || QFileInfo::exists(absolutePath + QStringLiteral("-journal"));
    QSet<QString> names;
    int code = readTableNames(absolutePath, inUse ? QStringLiteral("mode=ro") : QStringLiteral("mode=ro&immutable=1"),
                              nullptr, busyTimeoutMs, names);
    if (code == SQLITE_READONLY_ROLLBACK) {
        // A writer died mid-transaction in rollback mode: the file holds some of its pages, and the
        // journal the pages they replaced. The tables are judged as the rollback, which the
        // caller's open does, will leave them; a file that is no alarm database keeps its journal.
        const HotJournalView view(absolutePath);
        names.clear();
        code = readTableNames(absolutePath, QStringLiteral("mode=ro&immutable=1"), view.vfsName(), busyTimeoutMs, names);
    }
    if (code != SQLITE_OK)
        return false;
    for (const QString &table : requiredTables) {
        if (!names.contains(table.toLower()))
            return false;
    }
    return true;
}
