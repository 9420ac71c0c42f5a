/*
 * Converts a QVariant to a 32-bit or 16-bit whole number or throws. Both public conversions run
 * through toWhole(), which deals with null first, then picks a path by the stored type. Fractions
 * and text are rounded before inRange() checks them, while the other numbers are compared as
 * 64-bit integers.
 */
#include "ValueConversion.h"

#include "RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

[[noreturn]] void typeMismatch()
{
    throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
}

[[noreturn]] void overflow()
{
    throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

// ULongLong is left out because toWhole() handles it in a case of its own.
bool isWholeType(const QVariant &value)
{
    static constexpr int types[] = {QMetaType::Int,   QMetaType::UInt,   QMetaType::Long,   QMetaType::ULong,
                                    QMetaType::LongLong, QMetaType::Short, QMetaType::UShort, QMetaType::Char,
                                    QMetaType::SChar, QMetaType::UChar};
    return std::find(std::begin(types), std::end(types), value.typeId()) != std::end(types);
}

template <typename Int>
Int inRange(double number)
{
    // NaN would pass both comparisons, hence the separate test. The check must precede the cast,
    // which is undefined for a value outside the target type.
    if (!std::isfinite(number) || number < double(std::numeric_limits<Int>::min())
        || number > double(std::numeric_limits<Int>::max()))
        overflow();
    return static_cast<Int>(number);
}

template <typename Int>
Int toWhole(const QVariant &value, ValueConversion::Null null)
{
    if (!value.isValid() || value.isNull()) {
        if (null == ValueConversion::Null::IsZero)
            return 0;
        throw RuntimeError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True has all bits set, so it is -1 and not 1.
        return value.toBool() ? Int(-1) : Int(0);
    case QMetaType::ULongLong: {
        // Compared while still unsigned, since a conversion to signed could turn a huge value
        // negative.
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<Int>::max()))
            overflow();
        return static_cast<Int>(u);
    }
    case QMetaType::Double:
    // Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4, while 32767.5 becomes
    // 32768 and overflows a 16-bit result.
    case QMetaType::Float:
        // The default rounding mode rounds half to even.
        return inRange<Int>(std::nearbyint(value.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // Text that reads as infinity counts as a type mismatch, whereas an infinite Double ends
        // in an overflow.
        if (!ok || !std::isfinite(number))
            typeMismatch();
        return inRange<Int>(std::nearbyint(number));
    }
    default:
        break;
    }
    // Types without a case above, such as dates or byte arrays, stop here.
    if (!ValueConversion::isNumber(value))
        typeMismatch();
    const qlonglong whole = value.toLongLong();
    if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max())
        overflow();
    return static_cast<Int>(whole);
}

}

bool ValueConversion::isNumber(const QVariant &value)
{
    return isWholeType(value) || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::Double
        || value.typeId() == QMetaType::Float;
}

qint32 ValueConversion::toLong(const QVariant &value, Null null)
{
    return toWhole<qint32>(value, null);
}

qint16 ValueConversion::toInteger(const QVariant &value, Null null)
{
    return toWhole<qint16>(value, null);
}
