#include "DbConnection.h"

#include "DatabaseFileCheck.h"
#include "RuntimeError.h"
#include "SqliteStatement.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

QAtomicInteger<quint64> g_connectionCounter;

[[noreturn]] void raiseSql(const QSqlError &error, const QString &source)
{
    bool ok = false;
    long code = error.nativeErrorCode().toLong(&ok);
    if (!ok || code == 0)
        code = ErrorNumber::ConnectionUnusable;
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    throw RuntimeError(code, text, source);
}

// A file that cannot serve as the database is reported as SQLite reports a missing one, with the
// path it was given ("" for none).
[[noreturn]] void raiseCannotOpen(const QString &path)
{
    raiseSql(QSqlError(QStringLiteral("Error opening database"),
                       QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)) + QStringLiteral(" (") + path
                           + QStringLiteral(")"),
                       QSqlError::ConnectionError, QString::number(SQLITE_CANTOPEN)),
             QStringLiteral("Connection"));
}

}

DbConnection::DbConnection()
    : m_name(QStringLiteral("alarm-db-%1").arg(++g_connectionCounter))
{
    // Qt makes its table of named connections on first use and destroys it at exit in reverse
    // order of making. Touched here, it is made before any connection object is complete, so a
    // connection held in a static still finds the table when its destructor runs at exit.
    (void)QSqlDatabase::contains(m_name);
}

DbConnection::~DbConnection()
{
    if (isOpen())
        close();
}

void DbConnection::open(const QString &databasePath)
{
    open(databasePath, Requirements());
}

void DbConnection::open(const QString &databasePath, const Requirements &requirements)
{
    if (isOpen())
        throw RuntimeError(ErrorNumber::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."),
                           QStringLiteral("Connection"));
    // An empty path would become the URI "?mode=rw", which SQLite takes for a file name in the
    // working folder and creates: it names no file, so it is refused as a missing one is.
    if (databasePath.isEmpty())
        raiseCannotOpen(QString());
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    // Looked at before the switch to WAL below, which is the first write.
    if (!DatabaseFileCheck::usable(path, requirements.tables, requirements.writable, busyTimeoutMs()))
        raiseCannotOpen(path);
    // mode=rw: a missing file is an error instead of a new empty database in its place.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=rw"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        if (!db.isValid())
            throw RuntimeError(ErrorNumber::ConnectionUnusable,
                               QStringLiteral("The SQLite driver of Qt is not installed."),
                               QStringLiteral("Connection"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            QSqlError described(error.driverText(),
                                error.databaseText() + QStringLiteral(" (") + path + QStringLiteral(")"),
                                error.type(), error.nativeErrorCode());
            raiseSql(described, QStringLiteral("Connection"));
        }
    }
    m_path = path;
    try {
        // SQLite falls back to reading when it may not write, and says nothing; the modes may
        // also have changed since the look.
        if (requirements.writable && sqlite3_db_readonly(handle(), "main") == 1)
            raiseCannotOpen(path);
        try {
            run(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const RuntimeError &e) {
            // The switch reads the file's header first: a file that is no database fails here,
            // with nothing written, and is refused as the look refuses one.
            if ((e.number() & 0xff) == SQLITE_NOTADB)
                raiseCannotOpen(path);
            throw;
        }
        run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (...) {
        close();
        throw;
    }
}

void DbConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    for (const std::weak_ptr<SqliteStatement> &weak : m_statements)
        if (const auto statement = weak.lock())
            statement->finalize();
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_inTransaction)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    m_inTransaction = false;
    QSqlDatabase::removeDatabase(m_name);
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    requireOpen();
    return QSqlDatabase::database(m_name, false);
}

void DbConnection::requireOpen() const
{
    if (!isOpen())
        throw RuntimeError(ErrorNumber::ConnectionUnusable,
                           QStringLiteral("The connection cannot be used to perform this operation. It is "
                                          "either closed or invalid in this context."),
                           QStringLiteral("Connection"));
}

void DbConnection::run(const QString &sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        raiseSql(query.lastError(), sql);
}

int DbConnection::execute(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raiseSql(query.lastError(), sql);
    for (const QVariant &p : params)
        query.addBindValue(p);
    if (!query.exec())
        raiseSql(query.lastError(), sql);
    return query.numRowsAffected();
}

Recordset DbConnection::openRecordset(const QString &sql, const QVariantList &params, Recordset::CursorType cursor)
{
    auto statement = std::make_shared<SqliteStatement>(handle(), sql, params);
    // Statements still open when the connection closes are released first.
    m_statements.erase(std::remove_if(m_statements.begin(), m_statements.end(),
                                      [](const std::weak_ptr<SqliteStatement> &s) { return s.expired(); }),
                       m_statements.end());
    m_statements.push_back(statement);
    return Recordset::fromStatement(std::move(statement), cursor);
}

namespace {
int g_busyTimeoutMs = DbConnection::BusyTimeoutMs;
}

int DbConnection::busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

void DbConnection::setBusyTimeoutMsForTesting(int milliseconds)
{
    g_busyTimeoutMs = milliseconds > 0 ? milliseconds : BusyTimeoutMs;
}

sqlite3 *DbConnection::handle() const
{
    const QVariant handle = database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.isValid())
        throw RuntimeError(ErrorNumber::ConnectionUnusable, QStringLiteral("The SQLite handle of the connection is not available."),
                           QStringLiteral("Connection"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

DbConnection::ChangeStamp DbConnection::changeStamp()
{
    sqlite3 *const db = handle();
    SqliteStatement version(db, QStringLiteral("PRAGMA data_version"), {});
    ChangeStamp stamp;
    if (version.step())
        stamp.dataVersion = version.value(0).toLongLong();
    stamp.ownChanges = sqlite3_total_changes64(db);
    return stamp;
}

void DbConnection::beginTrans()
{
    run(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void DbConnection::commitTrans()
{
    run(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void DbConnection::rollbackTrans()
{
    m_inTransaction = false;
    run(QStringLiteral("ROLLBACK"));
}

void DbConnection::rollbackIfOpen() noexcept
{
    if (!m_inTransaction)
        return;
    try {
        rollbackTrans();
    } catch (...) {
    }
}
