#pragma once

#include "DbConnection.h"

#include <QString>
#include <QVariantList>

#include <functional>

// Runs one update of a settings row in a transaction of its own and commits it only when it
// changed exactly `expectedRows` rows: an update that finds no row is a failure like any
// other, never a quiet success. A failure is rolled back and reported the way SQLExecute
// reports it ("Error during <action> : '<item>' !"); returns false then.
bool ExecuteCheckedUpdate(DbConnection &connection, const QString &sql, const QVariantList &params,
                          const QString &item, const QString &action, int expectedRows = 1);

// The same for a statement run by someone else's helper; `statement` returns the rows changed.
bool ExecuteCheckedUpdate(DbConnection &connection, const std::function<int()> &statement, const QString &item,
                          const QString &action, int expectedRows = 1);

// The description a wrong row count is reported with.
QString RowCountProblem(int changed, int expected);
