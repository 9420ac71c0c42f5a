/*
 * Translates stored delivery status values into the German texts of the two channels. A value is
 * first reduced to a whole number if possible; known codes get a fixed text and the rest a repeat
 * text. The text lists come from the same translation, so a changed wording reaches them too.
 */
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
    // Integer types are returned directly, without the detour through double and its limit below.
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
    // REAL 100.0 and the text "100" both give 100, while 2.5 or "abc" give no number. Up to 1e15 a
    // double holds whole numbers exactly and the cast to qint64 cannot overflow.
    if (!ok || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e15)
        return std::nullopt;
    return static_cast<qint64>(value);
}

QString repeatText(const QVariant &status, std::optional<qint64> number)
{
    static const QString prefix = QStringLiteral("Wiederhlg. ");
    // The parsed number is preferred, so the text "5.0" reads "Wiederhlg. 5"; 2.5 keeps its own
    // digits.
    if (number)
        return prefix + QString::number(*number);
    return prefix + status.toString();
}

}

namespace {

enum class Channel { Sms, EMail };

// 997 is an e-mail state only: an SMS status 997 reads as a repeat count like any other value.
QString statusText(const QVariant &status, Channel channel)
{
    const std::optional<qint64> number = wholeNumber(status);
    if (number) {
        switch (*number) {
        case DeliveryStatus::New:
            return QStringLiteral("neu");
        case DeliveryStatus::Sent:
            return QStringLiteral("gesendet");
        case DeliveryStatus::NoSmtpData:
            if (channel == Channel::EMail)
                return QStringLiteral("keine SMTP Daten");
            break;
        case DeliveryStatus::NotWanted:
            return channel == Channel::Sms ? QStringLiteral("keine SMS") : QStringLiteral("keine EMail");
        case DeliveryStatus::NobodyOnDuty:
            return QStringLiteral("keine Bereitschaft");
        case DeliveryStatus::SendError:
            return QStringLiteral("Sendefehler");
        default:
            break;
        }
    }
    return repeatText(status, number);
}

}

QString DeliveryStatus::smsText(const QVariant &status)
{
    return statusText(status, Channel::Sms);
}

QString DeliveryStatus::eMailText(const QVariant &status)
{
    return statusText(status, Channel::EMail);
}

namespace {

QStringList textsOf(QString (*text)(const QVariant &))
{
    QStringList texts;
    // The order here is the order of the result. 5 and 99 have no fixed text and yield "Wiederhlg.
    // 5" and "Wiederhlg. 99". A text that occurs twice is kept at its first place.
    for (int status : {DeliveryStatus::New, DeliveryStatus::Sent, DeliveryStatus::NoSmtpData, DeliveryStatus::NotWanted,
                       DeliveryStatus::NobodyOnDuty, DeliveryStatus::SendError, 5, 99}) {
        const QString shown = text(status);
        if (!texts.contains(shown))
            texts.append(shown);
    }
    return texts;
}

}

QStringList DeliveryStatus::smsTexts()
{
    return textsOf(&smsText);
}

QStringList DeliveryStatus::eMailTexts()
{
    return textsOf(&eMailText);
}
