/*
 * Pads numbers with zeros to fixed widths, so 2024, 3, 7 becomes 2024-03-07 and text order matches
 * date order; ranges are not checked.
 */
#include "RosterTypes.h"

QString RosterDate(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString RosterTime(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}
