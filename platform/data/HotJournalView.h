#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

// A database file as the rollback of its hot journal leaves it, read without writing a byte:
// the journal's original pages stand over the file's own, and the file ends where it ended
// before the interrupted transaction. SQLite rolls a hot journal back only through a handle that
// may write, and the rollback is then the first write; this tells what that write would restore.
//
// While the view lives, SQLite knows it as the VFS vfsName(); open the file through it with the
// URI parameter immutable=1 (no locks, no journal of its own) and close that handle first.
class HotJournalView
{
public:
    // Reads the journal beside `databasePath` ("-journal") as SQLite's rollback reads it.
    explicit HotJournalView(const QString &databasePath);
    ~HotJournalView();
    HotJournalView(const HotJournalView &) = delete;
    HotJournalView &operator=(const HotJournalView &) = delete;

    const char *vfsName() const { return m_name.constData(); }

private:
    struct File;
    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags);
    static int read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset);
    static int fileSize(sqlite3_file *file, sqlite3_int64 *size);
    static int close(sqlite3_file *file);

    void readJournal(const QString &databasePath);

    qint64 m_pageSize = 0;
    qint64 m_size = -1; // the file's size before the transaction; -1: the file's own
    QHash<quint32, QByteArray> m_pages;
    QByteArray m_name;
    sqlite3_vfs *m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
};
