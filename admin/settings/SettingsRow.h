#pragma once

#include "DbConnection.h"

#include <QString>

#include <functional>

// Opens `sql`, hands its first row to `read` and closes it again; false (and `read` not
// called) when there is no row.
bool ReadSettingsRow(DbConnection &connection, const QString &sql, const std::function<void(const Recordset &)> &read);
