/*
 * Counts the roster entries a person still has ahead, with a single query on Einsatz over its
 * three role columns. An entry in which the person holds two roles counts once.
 */
#include "RosterSlots.h"

#include "DbConnection.h"
#include "RosterTypes.h"

namespace RosterSlots {

int futureSlots(DbConnection &cn, const QString &lfdNr, const QDateTime &now)
{
    if (lfdNr == RosterNobody)
        return 0; // the roster's "nobody": its slots are empty, not a person's
    const QString today = now.date().toString(Qt::ISODate);
    const QTime t = now.time();
    // Rounds down to the running half hour: 14:47 gives "14:30" and 9:05 gives "09:00". The
    // leading zeros make the order of the texts the order of the times.
    const QString slot = QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute() < 30 ? 0 : 30, 2, 10, QLatin1Char('0'));
    // Later days count whole, today only from the running slot on.
    Recordset rs = cn.openRecordset(
        QStringLiteral("SELECT COUNT(*) AS Slots FROM Einsatz WHERE (Bediener = ? OR Elektriker = ? OR Schlosser = ?) "
                       "AND (Datum > ? OR (Datum = ? AND Uhrzeit >= ?))"),
        {lfdNr, lfdNr, lfdNr, today, today, slot});
    const int count = rs.isEOF() ? 0 : rs.value(0).toInt();
    rs.close();
    return count;
}

}
