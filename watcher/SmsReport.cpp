#include "SmsReport.h"

#include "DeliveryStatus.h"
#include "Procedure.h"
#include "SmsComponent.h"
#include "SmsOfEvents.h"
#include "modDatabase.h"
#include "modSVGlobal.h"

#include <algorithm>
#include <optional>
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
    std::optional<qlonglong> event; // whose SMS the outcome ends, when known
};

std::vector<UnwrittenReport> &unwrittenReports()
{
    static std::vector<UnwrittenReport> list;
    return list;
}

// The event's SMS is over once its outcome is in the row, not before: until then the event may
// not lose its untaken file nor what failed.
void writeEnd(const QString &sql, const QVariantList &params, const std::optional<qlonglong> &event)
{
    if (!SQLExecute(gcnWatcher(), sql, params, item, action, true))
        unwrittenReports().push_back({sql, params, event});
    else if (event)
        SmsOfEvents::ended(*event);
}

}

void retryUnwrittenReports()
{
    auto &list = unwrittenReports();
    while (!list.empty()) {
        if (!SQLExecute(gcnWatcher(), list.front().sql, list.front().params, item, action, true))
            return; // still held: the next try comes with the next report or dispatch
        const std::optional<qlonglong> event = list.front().event;
        list.erase(list.begin());
        if (event)
            SmsOfEvents::ended(*event);
    }
}

bool ReportUnwrittenFor(qlonglong eventId)
{
    const auto &list = unwrittenReports();
    return std::any_of(list.cbegin(), list.cend(), [eventId](const UnwrittenReport &u) { return u.event == eventId; });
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
        // Any SMS queued for an event speaks for it, not only the latest one SMSID holds. An
        // index the list does not know (e.g. from before it was kept) is found by SMSID.
        const std::optional<qlonglong> event = SmsOfEvents::eventOf(lIndex);
        SmsOfEvents::reported(lIndex);
        const QString where = event ? QStringLiteral(" WHERE ID = ?") : QStringLiteral(" WHERE SMSID = ?");
        const QVariant key = event ? QVariant(*event) : QVariant(lIndex);
        if (lStatus == SmsStatus::Sent || lStatus == SmsStatus::SentWithoutReport) {
            writeEnd(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?, Status = ?") + where,
                     {DeliveryStatus::Sent, DeliveryStatus::Sent, key}, event);
        } else if (lStatus == SmsStatus::FailedAttempt) {
            Recordset rs = gcnWatcher().openRecordset(
                QStringLiteral("SELECT StatusSMS, Status FROM Meldungsevent") + where + QStringLiteral(" ORDER BY ID"),
                {key});
            bool open = false;
            bool limitReached = false;
            bool sentUnconfirmed = false;
            if (!IsRecordsetEmpty(rs)) {
                const QVariant counter = rs.value(QStringLiteral("StatusSMS"));
                open = !counter.isNull() && counter.toLongLong() >= 0 && counter.toLongLong() < DeliveryStatus::Sent;
                limitReached = open && counter.toLongLong() >= gWahlWiederholung;
                // "gesendet" without Status 100 is the counter's end, taken on trust as no report
                // had come; a delivery report writes both.
                sentUnconfirmed = !counter.isNull() && counter.toLongLong() == DeliveryStatus::Sent
                    && rs.value(QStringLiteral("Status")).toLongLong() != DeliveryStatus::Sent;
            }
            rs.close();
            // Only an SMS still open fails. A later SMS of the event that is still on its way
            // holds nothing back: its delivery report, should one come, still turns the event
            // into "gesendet".
            if (limitReached) {
                writeEnd(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?") + where
                             + QStringLiteral(" AND StatusSMS >= 0 AND StatusSMS < ?"),
                         {DeliveryStatus::SendError, key, DeliveryStatus::Sent}, event);
            } else if (event && sentUnconfirmed) {
                // One of the messages the counter's end trusted failed, and none was confirmed.
                writeEnd(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?") + where
                             + QStringLiteral(" AND StatusSMS = ? AND Status IS NOT ?"),
                         {DeliveryStatus::SendError, key, DeliveryStatus::Sent, DeliveryStatus::Sent}, event);
            } else if (event && !open && !ReportUnwrittenFor(*event)) {
                // The failure of an SMS that was on its way when the event ended: nothing to
                // remember for it.
                SmsOfEvents::ended(*event);
            }
        }
    });
}
