/*
 * Converts between typed times, stored slot texts and grid columns, reading texts through anchored
 * patterns.
 */
#include "SlotTime.h"

#include <QRegularExpression>

std::optional<QTime> ReadSlotTime(const QString &typed)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(typed);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern admits any two digits, so 24:00 or 8:75 is turned away only here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QString SlotText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

int SlotColumn(const QString &stored)
{
    static const QRegularExpression form(QStringLiteral("^([01]\\d|2[0-3]):([03]0)$"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch())
        return 0;
    // Two columns per hour, counted from 1: 08:30 gives 8 * 2 + 1 + 1 = 18.
    return m.captured(1).toInt() * 2 + (m.captured(2) == QLatin1String("30") ? 1 : 0) + 1;
}

QString SlotCaption(int column)
{
    // Reverses SlotColumn without padding the hour: column 18 is slot 17, hence 8:30.
    const int slot = column - 1;
    return QStringLiteral("%1:%2").arg(slot / 2).arg(slot % 2 ? QStringLiteral("30") : QStringLiteral("00"));
}

QString IsoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}
