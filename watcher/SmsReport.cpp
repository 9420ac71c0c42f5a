#include "SmsReport.h"

#include "DeliveryStatus.h"
#include "Procedure.h"
#include "SmsComponent.h"
#include "modDatabase.h"
#include "modSVGlobal.h"

namespace {

const QString item = QStringLiteral("SMSStatus");
const QString action = QStringLiteral("Update");

}

void mmSMSTool_MessageSent(qint32 lIndex, qint32 lStatus, qint32 lError, qint32 lAttempts, qint32 lDuration,
                           const QDateTime &Transmission)
{
    Procedure proc("[SVMain] Private Sub mmSMSTool_MessageSent(ByVal lIndex As Long, ByVal lStatus As Long, ByVal "
                   "lError As Long, ByVal lAttempts As Long, ByVal lDuration As Long, ByVal Transmission As Date)",
                   {{"Transmission", Transmission},
                    {"lDuration", lDuration},
                    {"lAttempts", lAttempts},
                    {"lError", lError},
                    {"lStatus", lStatus},
                    {"lIndex", lIndex}});
    proc.run([&] {
        // 0 is no message index: it stands in SMSID of every event that never had an SMS.
        if (lIndex <= 0)
            return;
        if (lStatus == SmsStatus::Sent || lStatus == SmsStatus::SentWithoutReport) {
            SQLExecute(gcnWatcher(), QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?, Status = ? WHERE SMSID = ?"),
                       {DeliveryStatus::Sent, DeliveryStatus::Sent, lIndex}, item, action, true);
        } else if (lStatus == SmsStatus::FailedAttempt) {
            Recordset rs = gcnWatcher().openRecordset(
                QStringLiteral("SELECT StatusSMS FROM Meldungsevent WHERE SMSID = ? ORDER BY ID"), {lIndex});
            bool limitReached = false;
            if (!IsRecordsetEmpty(rs)) {
                const QVariant counter = rs.value(QStringLiteral("StatusSMS"));
                limitReached = !counter.isNull() && counter.toLongLong() >= gWahlWiederholung;
            }
            rs.close();
            if (limitReached)
                SQLExecute(gcnWatcher(), QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ? WHERE SMSID = ?"),
                           {DeliveryStatus::SendError, lIndex}, item, action, true);
        }
    });
}
