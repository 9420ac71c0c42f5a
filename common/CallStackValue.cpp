/*
 * Turns a parameter value into the short text shown on the call stack. Both render overloads share
 * one template and differ only in the locale getter they pass, which is called in the number and
 * date branches alone.
 */
#include "CallStackValue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTime>

namespace {

// Goes by the type alone, so an empty or null list still counts as an array.
bool isArray(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QByteArrayList:
        return true;
    default:
        return false;
    }
}

bool isObjectReference(const QVariant &value)
{
    return value.isValid() && value.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QString timeText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// The system locale is looked up only for the few values that need it: entries are frequent.
template <typename LocaleOf>
QString renderWith(const QVariant &value, LocaleOf localeOf)
{
    // Arrays and object pointers are tested before isNull(), or a null byte array or null pointer
    // would end as "[NULL]".
    if (isArray(value))
        return QStringLiteral("[ARRAY]");
    if (isObjectReference(value)) {
        const QObject *object = value.value<QObject *>();
        if (!object)
            return QStringLiteral("[NOTHING]");
        return QStringLiteral("[OBJECT:") + QString::fromLatin1(object->metaObject()->className()) + u']';
    }
    // Must come before the isNull() test, which is also true for an invalid QVariant.
    if (!value.isValid())
        return QStringLiteral("[EMPTY]");
    if (value.isNull())
        return QStringLiteral("[NULL]");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale numbers = localeOf();
        numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        // Seven digits are what a float can hold: 0.1f widened to double is 0.100000001..., yet it
        // prints as 0.1 with the locale's decimal sign.
        return numbers.toString(value.toDouble(), 'g', value.typeId() == QMetaType::Float ? 7 : 15);
    }
    case QMetaType::QDate:
        return localeOf().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return localeOf().toString(when.date(), QLocale::ShortFormat) + u' ' + timeText(when.time());
    }
    default:
        return value.toString();
    }
}

}

QString CallStackValue::render(const QVariant &value)
{
    return renderWith(value, [] { return QLocale::system(); });
}

QString CallStackValue::render(const QVariant &value, const QLocale &locale)
{
    // Capturing by reference is enough, as the getter is called only before renderWith returns.
    return renderWith(value, [&locale] { return locale; });
}
