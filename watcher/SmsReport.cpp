#include "SmsReport.h"

#include "DeliveryStatus.h"
#include "Procedure.h"
#include "SmsComponent.h"
#include "modDatabase.h"
#include "modSVGlobal.h"

#include <vector>

namespace {

const QString item = QStringLiteral("SMSStatus");
const QString action = QStringLiteral("Update");

// Outcomes the database refused (another program held the write lock past the busy timeout).
// The component forgets a message once it reported it, so the outcome is kept here.
struct UnwrittenReport
{
    QString sql;
    QVariantList params;
};

std::vector<UnwrittenReport> &unwrittenReports()
{
    static std::vector<UnwrittenReport> list;
    return list;
}

void writeReport(const QString &sql, const QVariantList &params)
{
    if (!SQLExecute(gcnWatcher(), sql, params, item, action, true))
        unwrittenReports().push_back({sql, params});
}

}

void retryUnwrittenReports()
{
    auto &list = unwrittenReports();
    while (!list.empty()) {
        if (!SQLExecute(gcnWatcher(), list.front().sql, list.front().params, item, action, true))
            return; // still held: the next try comes with the next report or dispatch
        list.erase(list.begin());
    }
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
        retryUnwrittenReports();
        if (lStatus == SmsStatus::Sent || lStatus == SmsStatus::SentWithoutReport) {
            writeReport(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?, Status = ? WHERE SMSID = ?"),
                        {DeliveryStatus::Sent, DeliveryStatus::Sent, lIndex});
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
                writeReport(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ? WHERE SMSID = ?"),
                            {DeliveryStatus::SendError, lIndex});
        }
    });
}
