#include "DeliveryStatusText.h"

#include <cmath>
#include <optional>

namespace {

// A stored status as a whole number, when it is one (an INTEGER column, or a number that was
// written as REAL or text).
std::optional<qint64> wholeNumber(const QVariant &status)
{
    if (status.isNull())
        return std::nullopt;
    switch (status.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return status.toLongLong();
    default:
        break;
    }
    bool ok = false;
    const double value = status.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e15)
        return std::nullopt;
    return static_cast<qint64>(value);
}

QString repeatText(const QVariant &status, std::optional<qint64> number)
{
    static const QString prefix = QStringLiteral("Wiederhlg. ");
    if (number)
        return prefix + QString::number(*number);
    return prefix + status.toString();
}

}

QString DeliveryStatus::smsText(const QVariant &status)
{
    const std::optional<qint64> number = wholeNumber(status);
    if (number) {
        switch (*number) {
        case New:
            return QStringLiteral("neu");
        case Sent:
            return QStringLiteral("gesendet");
        case NotWanted:
            return QStringLiteral("keine SMS");
        case NobodyOnDuty:
            return QStringLiteral("keine Bereitschaft");
        case SendError:
            return QStringLiteral("Sendefehler");
        default:
            break;
        }
    }
    return repeatText(status, number);
}

QString DeliveryStatus::eMailText(const QVariant &status)
{
    const std::optional<qint64> number = wholeNumber(status);
    if (number) {
        switch (*number) {
        case New:
            return QStringLiteral("neu");
        case Sent:
            return QStringLiteral("gesendet");
        case NoSmtpSettings:
            return QStringLiteral("keine SMTP Daten");
        case NotWanted:
            return QStringLiteral("keine EMail");
        case NobodyOnDuty:
            return QStringLiteral("keine Bereitschaft");
        case SendError:
            return QStringLiteral("Sendefehler");
        default:
            break;
        }
    }
    return repeatText(status, number);
}
