/*
 * Turns saved property values into a 32-bit integer or a flag and reports what does not convert as
 * a RuntimeError with the source ovTimer. Integers are left to ValueConversion, while flags are
 * decided here by the type the value holds.
 */
#include "VariantConversion.h"

#include "RuntimeError.h"
#include "ValueConversion.h"

namespace {

const QString source = QStringLiteral("ovTimer");

[[noreturn]] void typeMismatch()
{
    throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), source);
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
    try {
        return ValueConversion::toLong(value, ValueConversion::Null::IsZero);
    } catch (const RuntimeError &e) {
        // Number and description are kept; only the source is replaced.
        throw RuntimeError(e.number(), e.description(), source);
    }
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
        // Other text is read as a number: " 0.5 " gives true, "0" false, and "abc" ends in the
        // type mismatch.
        return numberOf(text) != 0.0;
    }
    if (ValueConversion::isNumber(value))
        return value.toDouble() != 0.0;
    typeMismatch();
}
