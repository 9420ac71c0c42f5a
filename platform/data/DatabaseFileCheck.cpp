#include "DatabaseFileCheck.h"

#include "FileSizeLimitAsError.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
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

// The file is refused as a missing one is, with why it could not be judged.
[[noreturn]] void raiseUnjudged(const QString &absolutePath, const QString &cause)
{
    throw RuntimeError(SQLITE_CANTOPEN,
                       QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)) + QStringLiteral(" (") + absolutePath
                           + QStringLiteral(") Error opening database: ") + cause,
                       QStringLiteral("Connection"));
}

[[noreturn]] void raiseNoCopy(const QString &absolutePath, const QString &temporaryFolder, const QString &error)
{
    raiseUnjudged(absolutePath, QStringLiteral("its hot journal is judged on a copy in %1, which could not be made: %2")
                                    .arg(temporaryFolder, error));
}

// The temporary folder asked for: $TMPDIR (a relative one below the working folder), else /tmp.
// Not QDir::tempPath(), which is empty when that folder does not exist: the copy would then be
// made at the file system's root.
QString temporaryFolder()
{
    const QString asked = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(QFileInfo(asked.isEmpty() ? QStringLiteral("/tmp") : asked).absoluteFilePath());
}

// The names of the file's tables in lower case, read through a handle of its own. SQLITE_OK, or
// the (extended) code of why SQLite cannot read them: no database, a hot journal it may not roll
// back, and so on; `error` then holds SQLite's text.
int readTableNames(const QString &absolutePath, const QString &query, int flags, int busyTimeoutMs,
                   QSet<QString> &names, QString *error = nullptr)
{
    QUrl uri = QUrl::fromLocalFile(absolutePath);
    uri.setQuery(query);
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(uri.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                                       flags | SQLITE_OPEN_URI, nullptr);
    struct Closer
    {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    const auto failed = [&](int code) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        return code;
    };
    if (opened != SQLITE_OK)
        return failed(opened);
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
    return failed(code);
}

enum class Copied { Yes, NoSource, Failed };

// Copies `from` to the new file `to`; on failure `error` says why.
Copied copyFile(const QString &from, const QString &to, QString &error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(from))
            return Copied::NoSource;
        error = from + QStringLiteral(": ") + source.errorString();
        return Copied::Failed;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        error = target.errorString();
        return Copied::Failed;
    }
    for (;;) {
        const QByteArray block = source.read(1 << 16);
        if (source.error() != QFileDevice::NoError) {
            error = from + QStringLiteral(": ") + source.errorString();
            return Copied::Failed;
        }
        if (block.isEmpty())
            return Copied::Yes;
        // A short write is followed by one that fails with the cause (no room, a size limit).
        for (qint64 written = 0; written < block.size();) {
            const qint64 step = target.write(block.constData() + written, block.size() - written);
            if (step <= 0) {
                error = target.errorString();
                return Copied::Failed;
            }
            written += step;
        }
    }
}

// A writer died in rollback mode and left a hot journal: only a handle that may write rolls it
// back, and how it does (which records count, whether a super-journal still makes the journal
// hot) are SQLite's rules. So SQLite rolls back a copy of the file and its journal in a private
// folder, never beside the file, and the copy's tables are read. A file-size limit the copy or
// its rollback meets refuses the file as a full disk does; either way the folder goes.
int readTableNamesAfterRollback(const QString &absolutePath, int busyTimeoutMs, QSet<QString> &names)
{
    const FileSizeLimitAsError sizeLimit;
    const QString temporary = temporaryFolder();
    QTemporaryDir folder(temporary + QStringLiteral("/alarm-db-check-XXXXXX"));
    if (!folder.isValid())
        raiseNoCopy(absolutePath, temporary, folder.errorString());
    const QString copy = folder.filePath(QFileInfo(absolutePath).fileName());
    QString error;
    // The journal before the file: should another program roll the file back meanwhile, the copy
    // holds a file its journal still rolls back to the same state; without a journal left the file
    // is read as it is. A super-journal is named by its path: the copy's rollback asks the
    // original's whether the transaction is still unfinished.
    switch (copyFile(absolutePath + QStringLiteral("-journal"), copy + QStringLiteral("-journal"), error)) {
    case Copied::NoSource:
        return readTableNames(absolutePath, QStringLiteral("mode=ro"), SQLITE_OPEN_READONLY, busyTimeoutMs, names);
    case Copied::Failed:
        raiseNoCopy(absolutePath, temporary, error);
    case Copied::Yes:
        break;
    }
    if (copyFile(absolutePath + QStringLiteral("-wal"), copy + QStringLiteral("-wal"), error) == Copied::Failed)
        raiseNoCopy(absolutePath, temporary, error);
    switch (copyFile(absolutePath, copy, error)) {
    case Copied::NoSource:
        return SQLITE_CANTOPEN;
    case Copied::Failed:
        raiseNoCopy(absolutePath, temporary, error);
    case Copied::Yes:
        break;
    }

    const int code = readTableNames(copy, QStringLiteral("mode=rw"), SQLITE_OPEN_READWRITE, busyTimeoutMs, names, &error);
    const int primary = code & 0xff;
    // The rollback leaves a database or a file that is none; anything else kept it from running.
    if (code != SQLITE_OK && primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT)
        raiseUnjudged(absolutePath, QStringLiteral("its copy in %1 could not be rolled back: %2 (%3)")
                                        .arg(temporary, error)
                                        .arg(code));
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
                              SQLITE_OPEN_READONLY, busyTimeoutMs, names);
    if (code == SQLITE_READONLY_ROLLBACK) {
        names.clear();
        code = readTableNamesAfterRollback(absolutePath, busyTimeoutMs, names);
    }
    if (code != SQLITE_OK)
        return false;
    for (const QString &table : requiredTables) {
        if (!names.contains(table.toLower()))
            return false;
    }
    return true;
}
