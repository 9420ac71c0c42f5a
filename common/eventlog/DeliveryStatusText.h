#pragma once

#include "DeliveryStatus.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The texts both event logs show for the delivery status codes of StatusSMS and StatusEMail.
namespace DeliveryStatus {

// Any value without a text of its own (attempt counters, and codes a channel does not use)
// reads "Wiederhlg. " followed by the value; a Null value gives "Wiederhlg. " alone.
QString smsText(const QVariant &status);
QString eMailText(const QVariant &status);
// Every text the system writes for a status of the channel: the named states and the repeat
// counts a pending event goes through (up to "Wiederhlg. 99").
QStringList smsTexts();
QStringList eMailTexts();
}
