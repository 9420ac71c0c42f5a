#include "WholeNumber.h"

#include "ValueConversion.h"

#include <QLocale>

#include <cmath>

qint32 wholeNumberFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) // the decimal comma of a German entry
        number = QLocale(QLocale::German).toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return ValueConversion::toLong(QVariant(trimmed)); // raises 13 for text that is no number
    return ValueConversion::toLong(QVariant(number));
}
