#pragma once

#include <QDateTime>
#include <QString>

class DbConnection;

// Roster slots of a person, for the staff editor's warnings.
namespace RosterSlots {
// Half-hour slots from the one running at `now` on in which the person with this number holds
// any role; none for RosterNobody, which marks an empty role. Throws RuntimeError when the roster cannot
// be read.
int futureSlots(DbConnection &cn, const QString &lfdNr, const QDateTime &now);
}
