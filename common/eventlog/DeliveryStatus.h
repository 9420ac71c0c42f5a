#pragma once

// The delivery status codes of StatusSMS and StatusEMail (and the event's Status). A value from
// 1 to 99 counts the attempts made so far; an event is pending while its status is 0 to 99.
namespace DeliveryStatus {
constexpr int New = 0;
constexpr int Sent = 100;
constexpr int NoSmtpData = 997; // e-mail only
constexpr int NotWanted = 998;
constexpr int NobodyOnDuty = 999;
constexpr int SendError = -1;
}
