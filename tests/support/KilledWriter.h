#pragma once

#include <QString>

namespace KilledWriter {

// Runs `setup` on the database at `path` and commits it, then `first` and 3,000 times `insert` in
// one transaction in a process killed with SIGKILL once pages of that transaction reached the
// file or its -wal: what a program leaves when it dies in the middle of a write. Call through
// STOP_ON_FAILURE.
void run(const QString &path, const QString &setup, const QString &insert, const QString &first = QString());

// Where the commit of a transaction over several databases (the setup attaches them) dies: with
// its super-journal still there, SQLite rolls every database back; once it is deleted, the
// transaction is committed and the journals beside the databases are no longer hot.
enum class CommitDies { BeforeSuperJournalDeleted, AfterSuperJournalDeleted };

// Runs `setup` on the database at `path` and commits it, then commits `transaction` in a process
// that kills itself with SIGKILL at `dies`. Call through STOP_ON_FAILURE.
void commitKilled(const QString &path, const QString &setup, const QString &transaction, CommitDies dies);

}
