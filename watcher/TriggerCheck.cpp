/*
 * Walks the trigger table once per timer tick, compares a fresh measurement with the stored value
 * and inserts an event row when the change matches the trigger's action. The stored values sit in
 * the shared recordset grsTriggerState and carry the state from one tick to the next. When an
 * insert fails, the old value is put back, so the next tick can find the same change again.
 */
#include "TriggerCheck.h"

#include "DeliveryStatus.h"
#include "Procedure.h"
#include "ReentryGuard.h"
#include "modDatabase.h"
#include "modPingFunctions.h"
#include "modSVFunctionsa.h"
#include "modSVGlobal.h"

#include <QDateTime>
#include <QVariant>

namespace {

bool &running()
{
    static bool flag = false;
    return flag;
}

}

bool CheckEventsRunning()
{
    return running();
}

bool InsertMessageEvent(const QVariant &meldungstext, int status)
{
    // Bound by position: the order must match the column list below.
    const QVariantList values = {
        meldungstext,
        status,
        QString(GeneralDateText(QDateTime::currentDateTime()) + u' '),
        status,
        status,
        QStringLiteral(""),
    };
    return SQLExecute(gcnWatcher(),
                      QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                     "StatusEMail, GesendetAn) VALUES (?, ?, ?, ?, ?, ?)"),
                      values, QStringLiteral("MeldungsEvent"), QStringLiteral("Insert"), true);
}

void CheckEvents()
{
    Procedure proc("[SVMain] Private Sub ovtCheckEvents_OnTimer()");
    const ReentryGuard tick(running());
    if (!tick.entered())
        return;
    proc.run([&] {
        Recordset &rs = grsTriggerState;
        if (IsRecordsetEmpty(rs))
            return;
        const PingRound round(ProbeTriggerAddresses(), PingData());
        ICMP_ECHO_REPLY ECHO;
        rs.moveFirst();
        while (!rs.isEOF()) {
            // Only 1 asks for a notification; Null converts to 0 and gives NotWanted.
            // InsertMessageEvent writes this status for the e-mail too.
            const int s = rs.value(TriggerField::SMS).toInt() == 1 ? DeliveryStatus::New : DeliveryStatus::NotWanted;
            switch (rs.value(TriggerField::QuellID).toInt()) {
            case TriggerSource::File: {
                const qint64 oldValue = rs.value(TriggerField::Value).toLongLong();
                const qint64 newValue = GetFileSize(rs.value(TriggerField::Ausloeser).toString());
                const bool event = CheckDateiEvent(rs.value(TriggerField::AktionID).toInt(), oldValue, newValue);
                rs.setValue(TriggerField::Value, newValue);
                // An event the database did not take is raised again at the next tick.
                if (event && !InsertMessageEvent(rs.value(TriggerField::Meldung), s))
                    rs.setValue(TriggerField::Value, oldValue);
                break;
            }
            case TriggerSource::IcmpEcho: {
                // This leaves the switch, not the loop: the row keeps its old value and the walk
                // goes on.
                if (!SocketsInitialize())
                    break;
                long r = Ping(rs.value(TriggerField::Ausloeser).toString(), PingData(), ECHO);
                // With every failure stored as -1, a host that fails with 5 and then with 7 does
                // not count as changed.
                if (r != 0)
                    r = -1;
                const qint64 oldValue = rs.value(TriggerField::Value).toLongLong();
                // Going from 0 to -1 can fire HostLost, from -1 to 0 HostBack; a repeated result
                // fires nothing.
                if (oldValue != r) {
                    rs.setValue(TriggerField::Value, qlonglong(r));
                    const int aktion = rs.value(TriggerField::AktionID).toInt();
                    // Stays true when no insert is tried, so a change the action does not ask for
                    // keeps its new value.
                    bool written = true;
                    if (aktion == TriggerAction::HostLost && r != 0)
                        written = InsertMessageEvent(rs.value(TriggerField::Meldung), s);
                    if (aktion == TriggerAction::HostBack && r == 0)
                        written = InsertMessageEvent(rs.value(TriggerField::Meldung), s);
                    if (!written)
                        rs.setValue(TriggerField::Value, oldValue);
                }
                SocketsCleanup();
                break;
            }
            default:
                break;
            }
            rs.moveNext();
        }
    });
}
