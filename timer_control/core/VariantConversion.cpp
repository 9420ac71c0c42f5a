#include "VariantConversion.h"

#include "RuntimeError.h"

#include <cmath>
#include <limits>

namespace {

const QString source = QStringLiteral("ovTimer");

[[noreturn]] void typeMismatch()
{
    throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), source);
}

std::int32_t fromDouble(double d)
{
    if (!std::isfinite(d))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), source);
    // Halves go to the even neighbour, as for every conversion to a whole number here.
    const double rounded = std::nearbyint(d);
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), source);
    return static_cast<std::int32_t>(rounded);
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

double numberOf(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        typeMismatch();
    return d;
}

}

std::int32_t VariantConversion::toLong(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    if (value.typeId() == QMetaType::QString)
        return fromDouble(numberOf(value.toString()));
    if (isNumber(value)) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return fromDouble(value.toDouble());
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const qulonglong u = value.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max()))
                throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), source);
            return static_cast<std::int32_t>(u);
        }
        const qlonglong l = value.toLongLong();
        if (l < std::numeric_limits<std::int32_t>::min() || l > std::numeric_limits<std::int32_t>::max())
            throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), source);
        return static_cast<std::int32_t>(l);
    }
    typeMismatch();
}

bool VariantConversion::toBoolean(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return numberOf(text) != 0.0;
    }
    if (isNumber(value))
        return value.toDouble() != 0.0;
    typeMismatch();
}
