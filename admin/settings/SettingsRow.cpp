/*
 * Keeps the recordset open just while `read` runs, so the callback must copy what it needs.
 */
#include "SettingsRow.h"

bool ReadSettingsRow(DbConnection &connection, const QString &sql, const std::function<void(const Recordset &)> &read)
{
    Recordset rs = connection.openRecordset(sql);
    const bool hasRow = rs.isOpen() && !rs.isEOF();
    if (hasRow)
        read(rs);
    rs.close();
    return hasRow;
}
