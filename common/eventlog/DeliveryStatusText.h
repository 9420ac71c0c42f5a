#pragma once

#include <QString>
#include <QVariant>

// The texts both event logs show for the delivery status codes of StatusSMS and StatusEMail.
namespace DeliveryStatus {
constexpr int New = 0;
constexpr int Sent = 100;
constexpr int NoSmtpSettings = 997; // e-mail only
constexpr int NotWanted = 998;
constexpr int NobodyOnDuty = 999;
constexpr int SendError = -1;

// Any value without a text of its own (attempt counters, and codes a channel does not use)
// reads "Wiederhlg. " followed by the value; a Null value gives "Wiederhlg. " alone.
QString smsText(const QVariant &status);
QString eMailText(const QVariant &status);
}
