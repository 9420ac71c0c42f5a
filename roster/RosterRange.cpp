/*
 * Turns a range of dates and times into slot spans per day, and writes an operator into them.
 * PlanRange returns either a message or the spans and does not touch the database. AnyOccupied
 * tells whether somebody is already entered in such spans, and WriteRange creates the months they
 * touch before updating all spans in one transaction. A span includes both its first and its last
 * slot.
 */
#include "RosterRange.h"

#include "DbConnection.h"
#include "Functions.h"
#include "RosterTypes.h"
#include "RuntimeError.h"
#include "SlotTime.h"
#include "modPlanGlobal.h"

namespace RosterText {
// These are plain bytes, and OverwriteQuestion contains an umlaut, so convert them with
// QString::fromUtf8, as PlanRange does.
const char *const StartDateAfterEnd = "Das Anfangsdatum liegt hinter dem Enddatum!";
const char *const TimeMissing = "Eine der Uhrzeiten ist noch nicht angegeben!";
const char *const OverwriteQuestion = "Wollen Sie die bestehenden Eintragungen überschreiben?";

QString startTimeAfterEnd()
{
    return QStringLiteral("Die Anfangszeit liegt hinter der Endzeit!\r\nNur im Wiederholungsmodus erlaubt.");
}

QString invalidTime(const QString &typed)
{
    return QStringLiteral("Die Uhrzeit \"%1\" ist keine gültige Uhrzeit (H:MM, 0:00 bis 23:59)!").arg(typed);
}

QString invalidDate(const QString &typed)
{
    return QStringLiteral("Das Datum \"%1\" ist kein gültiges Datum!").arg(typed);
}

QString noPerson()
{
    return QStringLiteral("Es ist noch keine Person ausgewählt!");
}
}

namespace {
// The limits of a full day in half-hour slots; the last one starts at 23:30.
const QString FirstSlot = QStringLiteral("00:00");
const QString LastSlot = QStringLiteral("23:30");

RangePlan refused(const QString &message)
{
    RangePlan plan;
    plan.message = message;
    return plan;
}
}

RangePlan PlanRange(const RosterRangeInput &input, bool assigning, const QString &person)
{
    // The checks run in a fixed order and the first that fails supplies the message, so the user
    // sees one problem at a time.
    if (input.from > input.to)
        return refused(QString::fromUtf8(RosterText::StartDateAfterEnd));
    // Both times are needed on every kind of range: the first day starts at one, the last
    // ends at the other. Checked before anything is written.
    if (input.timeFrom.trimmed().isEmpty() || input.timeTo.trimmed().isEmpty())
        return refused(QString::fromUtf8(RosterText::TimeMissing));
    const std::optional<QTime> start = ReadSlotTime(input.timeFrom);
    if (!start)
        return refused(RosterText::invalidTime(input.timeFrom));
    const std::optional<QTime> end = ReadSlotTime(input.timeTo);
    if (!end)
        return refused(RosterText::invalidTime(input.timeTo));
    // Equal times are not overnight: they give a span of that single slot.
    const bool overnight = *start > *end;
    // Refused only within one day, where the span would be empty. Over several days a late start
    // and an early end fit together, because they apply to different days.
    if (input.from == input.to && overnight && !input.repetition)
        return refused(RosterText::startTimeAfterEnd());
    // Clearing a range needs no person, so the test applies only when assigning.
    if (assigning && person.trimmed().isEmpty())
        return refused(RosterText::noPerson());

    RangePlan plan;
    const QString t1 = SlotText(*start);
    const QString t2 = SlotText(*end);
    // The loops below include both ends, so n = 0 still yields one day.
    const qint64 n = input.from.daysTo(input.to);
    if (!input.repetition) {
        // One unbroken stretch: Monday 22:00 to Wednesday 06:00 becomes Monday 22:00-23:30,
        // Tuesday 00:00-23:30 and Wednesday 00:00-06:00.
        for (qint64 i = 0; i <= n; ++i) {
            const QDate day = input.from.addDays(i);
            const QString first = i == 0 ? t1 : FirstSlot;
            const QString last = i == n ? t2 : LastSlot;
            plan.spans.push_back({day, first, last});
        }
        return plan;
    }
    plan.continuous = false;
    for (qint64 i = 0; i <= n; ++i) {
        const QDate day = input.from.addDays(i);
        // Qt counts Monday as 1, so weekdays[0] is Monday. With `daily` set, the weekday choice is
        // ignored.
        if (!input.daily && !input.weekdays[size_t(day.dayOfWeek() - 1)])
            continue;
        // 22:00 to 06:00 on 31 January gives 31 January 22:00-23:30 and 1 February 00:00-06:00.
        // The weekday filter looks only at the day the shift starts.
        if (overnight) {
            plan.spans.push_back({day, t1, LastSlot});
            // The part after midnight belongs to the next calendar day, also after the last day.
            plan.spans.push_back({day.addDays(1), FirstSlot, t2});
        } else {
            plan.spans.push_back({day, t1, t2});
        }
    }
    return plan;
}

std::set<std::pair<int, int>> MonthsOf(const std::vector<SlotSpan> &spans)
{
    std::set<std::pair<int, int>> months;
    // The set drops repeats and sorts by year and month. Because it goes by the spans and not by
    // the chosen dates, it includes a month reached only after midnight.
    for (const SlotSpan &s : spans)
        months.insert({s.date.year(), s.date.month()});
    return months;
}

bool AnyOccupied(DbConnection &cn, const std::vector<SlotSpan> &spans)
{
    for (const SlotSpan &s : spans) {
        // Only the operator column counts; an entry for another role does not make a slot
        // occupied. The loop stops at the first span with a hit.
        Recordset rs = cn.openRecordset(
            QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE Datum = ? AND Uhrzeit >= ? AND Uhrzeit <= ? "
                           "AND Bediener <> ?"),
            {IsoDate(s.date), s.first, s.last, QString(RosterNobody)});
        const qlonglong count = rs.value(0).toLongLong();
        rs.close();
        if (count != 0)
            return true;
    }
    return false;
}

namespace {
bool monthExists(DbConnection &cn, int year, int month)
{
    // Probes the same row as AppendMonth, day 1 at 12:00, so both agree on whether a month exists.
    Recordset rs = cn.openRecordset(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE Datum = ? AND Uhrzeit = ?"),
                                    {RosterDate(year, month, 1), RosterTime(12, 0)});
    const bool exists = rs.value(0).toLongLong() != 0;
    rs.close();
    return exists;
}
}

int WriteRange(const std::vector<SlotSpan> &spans, const QString &operatorNumber, bool freeOnly)
{
    DbConnection &cn = gcnPlan();
    // A range never stops short at a month nobody has shown yet: the watcher would find nobody
    // on duty in slots the administrator assigned.
    for (const auto &[year, month] : MonthsOf(spans)) {
        // Has no effect on the rows of a month that already exists.
        AppendMonth(qint16(month), qint16(year));
        // The database is asked again because an UPDATE on missing rows would simply match
        // nothing, and the assignment would be lost without an error.
        if (!monthExists(cn, year, month))
            throw RuntimeError(ErrorNumber::InternalError,
                               QStringLiteral("Die Einsatzzeiten für %1/%2 konnten nicht angelegt werden.")
                                   .arg(month)
                                   .arg(year),
                               QStringLiteral("WriteRange"));
    }
    QString sql = QStringLiteral("UPDATE Einsatz SET Bediener = ? WHERE Datum = ? AND Uhrzeit >= ? AND Uhrzeit <= ?");
    // Adds a fifth placeholder, so the matching value has to be appended last in the loop below.
    if (freeOnly)
        sql += QStringLiteral(" AND Bediener = ?");
    int changed = 0;
    // Starts only after the months are made, since AppendMonth runs its own transaction for each.
    // If an update fails, newly created months therefore stay, with empty slots.
    cn.beginTrans();
    try {
        for (const SlotSpan &s : spans) {
            QVariantList values = {operatorNumber, IsoDate(s.date), s.first, s.last};
            if (freeOnly)
                values << QString(RosterNobody);
            changed += cn.execute(sql, values);
        }
        cn.commitTrans();
    } catch (...) {
        // Takes back the spans already updated, so a range is written whole or not at all, and
        // then passes the error on.
        cn.rollbackIfOpen();
        throw;
    }
    return changed;
}
