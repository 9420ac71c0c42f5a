/*
 * Turns a database value into a whole number in two steps: wholeValue rejects what is no number
 * and rounds, then toWhole checks the range before the cast.
 */
#include "ValueConversion.h"

#include "RuntimeError.h"

#include <cmath>
#include <limits>

namespace {

double wholeValue(const QVariant &value)
{
    if (value.isNull())
        throw RuntimeError(ValueConversion::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    // True gives -1, not 1. A Bool leaves ok false, so the next test exempts it.
    const double number = value.typeId() == QMetaType::Bool ? (value.toBool() ? -1.0 : 0.0) : value.toDouble(&ok);
    if (value.typeId() != QMetaType::Bool && (!ok || !std::isfinite(number)))
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return std::nearbyint(number); // the default rounding mode rounds half to even
}

template <typename Int>
Int toWhole(const QVariant &value)
{
    const double number = wholeValue(value);
    // Tested after rounding: for qint16, 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and overflows.
    if (number < double(std::numeric_limits<Int>::min()) || number > double(std::numeric_limits<Int>::max()))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<Int>(number);
}

}

qint32 ValueConversion::toLong(const QVariant &value)
{
    return toWhole<qint32>(value);
}

qint16 ValueConversion::toInteger(const QVariant &value)
{
    return toWhole<qint16>(value);
}
