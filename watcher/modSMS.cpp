/*
 * Hands one SMS to the SMS component inside a Procedure, which carries the call's parameters, and
 * passes the component's number back to the caller.
 */
#include "modSMS.h"

#include "Procedure.h"
#include "SmsComponent.h"

#include <QDateTime>

qint32 SendSMS(SmsComponent &p_SMSCtrl, const QString &p_strSMSService, const QString &p_strSMSText,
               const QString &p_strFon)
{
    Procedure proc("[modSMS] Public Function SendSMS(p_SMSCtrl As Control, p_strSMSService As String, "
                   "p_strSMSText As String, p_strFon As String) As Long",
                   {{"p_strFon", p_strFon},
                    {"p_strSMSText", p_strSMSText},
                    {"p_strSMSService", p_strSMSService},
                    CallParam::object("p_SMSCtrl")});
    // Stays 0 when the run ends before messageCreate has returned a value.
    qint32 result = 0;
    proc.run([&] {
        result = p_SMSCtrl.messageCreate(p_strSMSService, p_strSMSText, p_strFon, QString(),
                                         QDateTime::currentDateTime(), 0);
    });
    return result;
}
