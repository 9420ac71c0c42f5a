#pragma once

#include <QString>
#include <QStringList>

// A look at a database file before a connection opens it for writing, which changes nothing in
// it and creates nothing beside it. Opened for writing, SQLite would make a database of an empty
// file, switch another program's database to WAL, and open a file it may not write read-only
// without a word, so that every later write fails.
namespace DatabaseFileCheck {

// The file and its folder may be written by this process: SQLite makes its -wal and -shm files
// beside the database.
bool mayWrite(const QString &absolutePath);

// True when the file is not empty, holds every table of `requiredTables` as last committed
// (compared case-blind, as SQLite names tables; with a hot journal, as SQLite's rollback leaves a
// copy of the file made in the temporary folder; with none asked it is not opened, so whether it
// is an SQLite database at all is left to the caller's open) and, with `writable`, mayWrite() holds.
// Throws RuntimeError when the file could not be judged: SQLite's error for another program's
// lock held past `busyTimeoutMs`; SQLITE_CANTOPEN, with the cause, when that copy could not be
// made or rolled back.
bool usable(const QString &absolutePath, const QStringList &requiredTables, bool writable, int busyTimeoutMs);

}
