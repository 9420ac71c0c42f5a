/*
 * Wraps one SQLite statement from preparation to release. The constructor prepares the SQL and
 * binds the values, step() then moves through the rows, and value() converts a field of the
 * current row when asked. They share m_stmt, which is null once finalize() has run, so the row and
 * column methods call requireOpen() first. SQLite failures go through error(), which reads the
 * message from the connection and so has to run before another SQLite call replaces it.
 */
#include "SqliteStatement.h"

#include "RuntimeError.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql, const QVariantList &params)
    : m_db(db)
    , m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
    // The count must match exactly, because SQLite would treat an unbound parameter as NULL
    // without complaint. A constructor that throws gets no destructor call, so from here on the
    // statement is released by hand before a throw.
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size()) {
        finalize();
        throw RuntimeError(ErrorNumber::InvalidArgument,
                           QStringLiteral("The statement takes %1 values, %2 were given.")
                               .arg(expected)
                               .arg(params.size()),
                           sql);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        // SQLite numbers its parameters from 1, the list counts from 0.
        const int n = i + 1;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, n);
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, n, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // SQLite's integers are signed, so a value above their maximum keeps its bits and goes
            // in as a negative number: 2^64 - 1 is bound as -1.
            rc = sqlite3_bind_int64(m_stmt, n, sqlite3_int64(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, n, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the local
            // buffer is gone before step() runs.
            rc = sqlite3_bind_blob64(m_stmt, n, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = v.toString();
            // The length counts bytes, two for each UTF-16 unit: a text of three units gives 6.
            rc = sqlite3_bind_text16(m_stmt, n, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            // Take the message before finalize(), which may change what the connection reports as
            // its last error.
            const RuntimeError failure = error(rc);
            finalize();
            throw failure;
        }
    }
}

SqliteStatement::~SqliteStatement()
{
    finalize();
}

void SqliteStatement::finalize()
{
    // The null check and the reset below let an explicit call and the destructor both come here
    // without releasing twice.
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

void SqliteStatement::requireOpen() const
{
    if (!m_stmt)
        throw RuntimeError(ErrorNumber::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                           QStringLiteral("Recordset"));
}

RuntimeError SqliteStatement::error(int code) const
{
    // Prefers the connection's extended code, which names the cause more closely; the passed code
    // stands in when the connection reports none.
    const long number = sqlite3_extended_errcode(m_db) ? sqlite3_extended_errcode(m_db) : code;
    return RuntimeError(number, QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
}

void SqliteStatement::raise(int code) const
{
    throw error(code);
}

bool SqliteStatement::step()
{
    requireOpen();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(rc);
}

void SqliteStatement::reset()
{
    requireOpen();
    // The bound values stay in place, so the next step() runs with the same parameters.
    sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    requireOpen();
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    requireOpen();
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QMetaType::Type SqliteStatement::columnType(int column) const
{
    requireOpen();
    // The declared type comes from the table definition and needs no current row. An expression
    // such as COUNT(*) has none.
    const char *declared = sqlite3_column_decltype(m_stmt, column);
    if (!declared)
        return QMetaType::UnknownType;
    const QByteArray type = QByteArray(declared).toUpper();
    // The tests look for parts of the name and the first match wins: BIGINT is a whole number,
    // VARCHAR(20) is text, and DATETIME matches none of them and stays unknown.
    if (type.contains("INT"))
        return QMetaType::LongLong;
    if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB"))
        return QMetaType::QString;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return QMetaType::Double;
    if (type.contains("BLOB"))
        return QMetaType::QByteArray;
    return QMetaType::UnknownType;
}

QVariant SqliteStatement::value(int column) const
{
    requireOpen();
    // SQLite stores a type with each value, so a field may differ from what columnType() says of
    // its column.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // UTF-8 is what the file holds; Qt converts it faster than SQLite's UTF-16 path.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        // The length is asked for after the text, since sqlite3_column_bytes() measures the form
        // the last conversion left behind.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    // NULL becomes an invalid QVariant.
    default:
        return QVariant();
    }
}
