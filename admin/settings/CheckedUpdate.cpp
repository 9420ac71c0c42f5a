/*
 * Runs an update between beginTrans and commitTrans and treats a wrong row count like a database
 * error. The SQL overload wraps its text in a lambda and passes it to the overload taking a
 * function, so both share one commit and rollback path.
 */
#include "CheckedUpdate.h"

#include "PendingError.h"
#include "RuntimeError.h"
#include "modDatabase.h"
#include "modLibraryBasis.h"

#include <exception>

QString RowCountProblem(int changed, int expected)
{
    return QStringLiteral("The update changed %1 row(s) instead of %2.").arg(changed).arg(expected);
}

bool ExecuteCheckedUpdate(DbConnection &connection, const QString &sql, const QVariantList &params,
                          const QString &item, const QString &action, int expectedRows)
{
    return ExecuteCheckedUpdate(
        connection, [&] { return connection.execute(sql, params); }, item, action, expectedRows);
}

bool ExecuteCheckedUpdate(DbConnection &connection, const std::function<int()> &statement, const QString &item,
                          const QString &action, int expectedRows)
{
    try {
        connection.beginTrans();
        const int changed = statement();
        // With one row expected, a result of 0 or 2 throws here, so the commit is skipped and the
        // handler below undoes the change.
        if (changed != expectedRows)
            throw RuntimeError(ErrorNumber::NoCurrentRecord, RowCountProblem(changed, expectedRows));
        connection.commitTrans();
        return true;
    } catch (...) {
        // Captured before the rollback, so the description is still at hand for the message
        // afterwards.
        const PendingError::Scope pending(PendingError::fromException(std::current_exception()));
        // Rolled back before the message: the box waits for the user and must not hold the
        // write lock the watcher may need meanwhile.
        connection.rollbackIfOpen();
        ShowErrorMessage(SQLFailureMessage(item, action, PendingError::current().description, true));
        return false;
    }
}
