/*
 * Parses a whole number digit by digit and checks it against an inclusive range, returning either
 * the value or a German message naming the field.
 */
#include "WholeNumber.h"

namespace {
QString rangeMessage(const QString &caption, qint64 minimum, qint64 maximum)
{
    return QStringLiteral("\"%1\" muss eine ganze Zahl von %2 bis %3 sein.").arg(caption).arg(minimum).arg(maximum);
}
}

WholeNumber WholeNumber::parse(const QString &text, const QString &caption, qint64 minimum, qint64 maximum)
{
    WholeNumber result;
    if (text.isEmpty()) {
        result.message = QStringLiteral("Bitte geben Sie bei \"%1\" einen Wert ein.").arg(caption) + QLatin1Char(' ')
            + rangeMessage(caption, minimum, maximum);
        return result;
    }
    qint64 value = 0;
    for (const QChar c : text) {
        // Signs, spaces and decimal separators are refused too, so "-5" and " 5" both fail.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            result.message = rangeMessage(caption, minimum, maximum);
            return result;
        }
        // With a maximum of 99999, "100000" stands at 10000 after five digits and is refused at
        // the sixth. The maximum must leave room in a qint64 for one more digit.
        value = value * 10 + (c.unicode() - '0');
        // Past the maximum no further digit can bring it back; stop before qint64 could overflow.
        if (value > maximum) {
            result.message = rangeMessage(caption, minimum, maximum);
            return result;
        }
    }
    // Tested after the loop, since a number may still grow: "10" begins with 1.
    if (value < minimum) {
        result.message = rangeMessage(caption, minimum, maximum);
        return result;
    }
    result.ok = true;
    result.value = value;
    return result;
}
