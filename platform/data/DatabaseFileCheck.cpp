#include "DatabaseFileCheck.h"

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

// The names of the file's tables in lower case; false when SQLite cannot read them (no database).
bool readTableNames(sqlite3 *db, QSet<QString> &names)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        if (passing(code))
            raise(db, sqlite3_extended_errcode(db));
        return false;
    }
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        names.insert(QString::fromUtf8(text).toLower());
    }
    const int extended = sqlite3_extended_errcode(db);
    sqlite3_finalize(statement);
    if (code == SQLITE_DONE)
        return true;
    if (passing(code))
        raise(db, extended);
    return false;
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

    // A connection of either program keeps -wal and -shm beside the file while it is open. With no
    // journal there everything is in the file itself: an immutable look takes no lock and, unlike
    // a plain read-only one, makes no -wal or -shm for a file in WAL mode. With a journal there,
    // its content counts, and the file is read as SQLite reads it.
    bool journalBeside = false;
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")})
        journalBeside = journalBeside || QFileInfo::exists(absolutePath + suffix);
    QUrl uri = QUrl::fromLocalFile(absolutePath);
    uri.setQuery(journalBeside ? QStringLiteral("mode=ro") : QStringLiteral("mode=ro&immutable=1"));

    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(uri.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    struct Closer
    {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (opened != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db, busyTimeoutMs);

    QSet<QString> names;
    if (!readTableNames(db, names))
        return false;
    for (const QString &table : requiredTables) {
        if (!names.contains(table.toLower()))
            return false;
    }
    return true;
}
