#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class RuntimeError;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the connection's own SQLite handle. Record sets read through it
// directly: a row's values are converted only when a field is read, which keeps a refresh of a
// large event log close to the speed of SQLite itself. Every failure throws RuntimeError with
// SQLite's extended code and message.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql, const QVariantList &params);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Moves to the next row; false at the end.
    bool step();
    // Runs the statement again from its first row (the next step() returns it).
    void reset();
    // Releases the statement; afterwards every call throws (the connection was closed).
    void finalize();
    bool isFinalized() const { return m_stmt == nullptr; }

    int columnCount() const;
    QString columnName(int column) const;
    QMetaType::Type columnType(int column) const;
    QVariant value(int column) const;

private:
    RuntimeError error(int code) const;
    [[noreturn]] void raise(int code) const;
    void requireOpen() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};
