#include "WholeNumber.h"

#include "RuntimeError.h"

#include <QLocale>

#include <cmath>
#include <limits>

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
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(number); // the default rounding mode rounds half to even
    if (rounded < double(std::numeric_limits<qint32>::min()) || rounded > double(std::numeric_limits<qint32>::max()))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(rounded);
}
