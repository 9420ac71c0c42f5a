#pragma once

#include <QString>

class SmsComponent;

// Queues one SMS with the SMS component; its message index, or 0 when nothing was queued
// (refused by the component, or an error answered in the error dialog).
qint32 SendSMS(SmsComponent &p_SMSCtrl, const QString &p_strSMSService, const QString &p_strSMSText,
               const QString &p_strFon);
