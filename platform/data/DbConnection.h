#pragma once

#include "Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class SqliteStatement;
struct sqlite3;

// One connection to the alarm database (SQLite), with a connection name of its own.
//
// open() never creates a file: a missing database is an error. Nothing is written to the file
// (the switch to WAL included) before it is known to be an SQLite database with what the caller
// requires; a file that is not is refused exactly as a missing one (error 14, "unable to open
// database file (<path>) Error opening database"), and nothing is created beside it. Every
// connection runs in WAL mode with a busy timeout, so the watcher and the administration program
// never fail on each other's locks. Every failure throws RuntimeError with the driver's code and
// text. Values always enter statements as bound parameters ("?").
class DbConnection
{
public:
    static constexpr int BusyTimeoutMs = 10000;
    // The busy timeout of connections opened from now on; tests shorten it (0: the default).
    static int busyTimeoutMs();
    static void setBusyTimeoutMsForTesting(int milliseconds);

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // What a file must offer before open() touches it.
    struct Requirements
    {
        QStringList tables;    // tables it must hold (names compared as SQLite does, case-blind)
        bool writable = false; // this process may write the file and create files in its folder
    };

    void open(const QString &databasePath);
    void open(const QString &databasePath, const Requirements &requirements);
    void close();
    bool isOpen() const;
    QString databasePath() const { return m_path; }
    QString connectionName() const { return m_name; }

    // Runs one statement; returns the number of rows it changed.
    int execute(const QString &sql, const QVariantList &params = QVariantList());

    Recordset openRecordset(const QString &sql, const QVariantList &params = QVariantList(),
                            Recordset::CursorType cursor = Recordset::CursorType::ForwardOnly);

    // Equal stamps mean the database is as it was: no commit by any connection and no row
    // changed through this one in between (PRAGMA data_version and the connection's total
    // changes). Costs one pragma, not a read of the data.
    struct ChangeStamp
    {
        qint64 dataVersion = -1;
        qint64 ownChanges = -1;
        bool operator==(const ChangeStamp &o) const { return dataVersion == o.dataVersion && ownChanges == o.ownChanges; }
        bool operator!=(const ChangeStamp &o) const { return !(*this == o); }
    };
    ChangeStamp changeStamp();

    // Transactions take the write lock at their start (BEGIN IMMEDIATE), so two writers queue
    // on the busy timeout instead of failing half way.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    // After a failure: rolls back an open transaction and swallows a failing rollback (SQLite may
    // have rolled back on its own), so the first error stays the one to report.
    void rollbackIfOpen() noexcept;
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;

private:
    void requireOpen() const;
    void run(const QString &sql);
    sqlite3 *handle() const;

    QString m_name;
    QString m_path;
    std::vector<std::weak_ptr<SqliteStatement>> m_statements;
    bool m_inTransaction = false;
};
