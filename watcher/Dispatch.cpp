#include "Dispatch.h"

#include "DeliveryStatus.h"
#include "Procedure.h"
#include "ReentryGuard.h"
#include "RosterTypes.h"
#include "SmsComponent.h"
#include "SmsOfEvents.h"
#include "SmsReport.h"
#include "TcpClient.h"
#include "modDatabase.h"
#include "modEMail.h"
#include "modSMS.h"
#include "modSVGlobal.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

DispatchClock &clockSlot()
{
    static DispatchClock clock = nullptr;
    return clock;
}

const QString eventItem = QStringLiteral("Meldungsevent");

// The Bediener of the slot, when the person takes SMS or e-mail; the slot key is unique, so
// there is one row at most. RosterNobody is the roster's empty slot, never a person, whatever
// Personal holds.
const QString dutySql = QStringLiteral(
    "SELECT Personal.Name, Personal.Vorname, Personal.SMS_Anbieter, Personal.fon, Personal.EMailAdresse, "
    "Personal.SMSAktiv, Personal.EMailAktiv FROM Personal INNER JOIN Einsatz ON Personal.lfdNr = Einsatz.Bediener "
    "WHERE Einsatz.Datum = ? AND Einsatz.Uhrzeit = ? AND Einsatz.Bediener <> ? "
    "AND (Personal.SMSAktiv <> 0 OR Personal.EMailAktiv <> 0)");

// Word for word the condition of the partial index Meldungsevent_Pending, so it is used.
const QString pendingSql = QStringLiteral(
    "Select * from Meldungsevent where (statussms >= 0 and statussms < 100) or (statusemail >= 0 and statusemail < 100) "
    "order by id");

const QString eventSql =
    QStringLiteral("SELECT Meldungstext, Status, StatusSMS, StatusEMail, SMSID FROM Meldungsevent WHERE ID = ?");

struct OnDuty
{
    QString name;
    QString vorname;
    QString smsAnbieter;
    QString fon;
    QString eMailAdresse;
    bool smsAktiv = false;
    bool eMailAktiv = false;

    QString gesendetAn() const { return name + QStringLiteral(", ") + vorname + u' '; }
};

bool flagSet(const QVariant &value)
{
    return !value.isNull() && value.toLongLong() != 0;
}

// A channel is still to be worked on while its status lies from 0 to 99; Null is not.
bool channelPending(const QVariant &status)
{
    if (status.isNull())
        return false;
    const qlonglong s = status.toLongLong();
    return s >= 0 && s < DeliveryStatus::Sent;
}

// The SQL twin of channelPending: the stored status still open (0 to 99).
QString openSql(const QString &column)
{
    return QStringLiteral("%1 >= 0 AND %1 < %2").arg(column).arg(DeliveryStatus::Sent);
}

// Only the channels still open: an outcome a channel already has (a delivered SMS and its
// recipient, an e-mail sent) stays. One statement, the conditions on the stored row, so nothing
// written in between is overwritten.
void writeNobodyOnDuty(const QVariant &id)
{
    const QString smsOpen = openSql(QStringLiteral("StatusSMS"));
    const QString eMailOpen = openSql(QStringLiteral("StatusEMail"));
    // Refused (the database held by another program), the next tick marks the event again.
    if (SQLExecute(gcnWatcher(),
                   QStringLiteral("UPDATE Meldungsevent SET Status = CASE WHEN %1 THEN ? ELSE Status END, "
                                  "StatusSMS = CASE WHEN %1 THEN ? ELSE StatusSMS END, "
                                  "GesendetAn = CASE WHEN %1 THEN ? ELSE GesendetAn END, "
                                  "StatusEMail = CASE WHEN %2 THEN ? ELSE StatusEMail END WHERE ID = ?")
                       .arg(smsOpen, eMailOpen),
                   {DeliveryStatus::NobodyOnDuty, DeliveryStatus::NobodyOnDuty, QStringLiteral(""),
                    DeliveryStatus::NobodyOnDuty, id},
                   eventItem, QStringLiteral("Staus update"), true))
        SmsOfEvents::ended(id.toLongLong());
}

// A status write the database refused (another program held the write lock past the busy
// timeout). The message went out, so the outcome is kept and written at the next tick rather
// than the message being sent again.
struct UnwrittenStatus
{
    qlonglong id;
    bool sms; // else the e-mail
    QString sql;
    QVariantList params;
    QString action;
    bool endsSms = false; // once written, the event's SMS is over
};

std::vector<UnwrittenStatus> &unwritten()
{
    static std::vector<UnwrittenStatus> list;
    return list;
}

bool isUnwritten(const QVariant &id, bool sms)
{
    const qlonglong key = id.toLongLong();
    return std::any_of(unwritten().cbegin(), unwritten().cend(),
                       [&](const UnwrittenStatus &u) { return u.id == key && u.sms == sms; });
}

// An SMS outcome that ends the event counts once it is in the row: only then are the event's
// untaken files withdrawn.
void writeStatus(const QVariant &id, bool sms, const QString &sql, const QVariantList &params, const QString &action,
                 bool endsSms = false)
{
    if (!SQLExecute(gcnWatcher(), sql, params, eventItem, action, true))
        unwritten().push_back({id.toLongLong(), sms, sql, params, action, endsSms});
    else if (endsSms)
        SmsOfEvents::ended(id.toLongLong());
}

// In the order they failed; the first that fails again ends the attempt, the database is still
// held and each try would wait out the busy timeout.
void retryUnwritten()
{
    auto &list = unwritten();
    while (!list.empty()) {
        const UnwrittenStatus &u = list.front();
        if (!SQLExecute(gcnWatcher(), u.sql, u.params, eventItem, u.action, true))
            return;
        const qlonglong ended = u.endsSms ? u.id : -1;
        list.erase(list.begin());
        if (ended >= 0)
            SmsOfEvents::ended(ended);
    }
}

// An outcome: the event's SMS is over, whatever it was.
bool smsEnded(qlonglong status)
{
    return status < 0 || status >= DeliveryStatus::Sent;
}

// Only while the stored SMS is still open (0 to 99): an outcome a report wrote in first, or a
// failure report whose write had to wait, is kept; "keine SMS" replaces no outcome either.
void writeSmsStatus(const QVariant &id, qlonglong status, const QVariant &index, const QString &gesendetAn)
{
    writeStatus(id, true,
                QStringLiteral("UPDATE Meldungsevent SET StatusSMS = ?, SMSID = ?, GesendetAn = ? WHERE ID = ? AND ")
                    + openSql(QStringLiteral("StatusSMS")),
                {status, index, gesendetAn, id}, QStringLiteral("Status update SMS"), smsEnded(status));
}

// The outcome of a session is written as it came; "keine EMail" and "keine SMTP Daten" only
// over an e-mail still open.
void writeEmailStatus(const QVariant &id, int status, bool whileOpen = false)
{
    const QString open = whileOpen ? QStringLiteral(" AND ") + openSql(QStringLiteral("StatusEMail")) : QString();
    writeStatus(id, false, QStringLiteral("UPDATE Meldungsevent SET StatusEMail = ? WHERE ID = ?") + open,
                {status, id}, QStringLiteral("Status update E-Mail"));
}


// The message that goes out for the event at this tick: the one still lying untaken in Outgoing
// when it is for the person on duty (it is counted, not written again: while the daemon is
// stopped no pile grows), else a new one, and an untaken one for someone else is withdrawn.
qint32 queueSms(qlonglong eventId, const QString &text, const OnDuty &person, SmsComponent &SMSSender)
{
    const std::optional<int> waiting = SmsOfEvents::untakenOf(eventId);
    if (waiting && SMSSender.sameRecipient(*waiting, person.smsAnbieter, person.fon))
        return *waiting;
    const qint32 index = SendSMS(SMSSender, person.smsAnbieter, text, person.fon);
    if (index != 0) {
        SmsOfEvents::queued(index, eventId);
        // Only after the new one is spooled: a crash in between leaves one file more, never none.
        if (waiting)
            SmsOfEvents::withdraw(*waiting);
    }
    return index;
}

// The SMS outcome is in the row before any mail session of the tick waits: a delivery report
// for the new index may arrive during the wait, and it has to find the index.
void dispatchSms(const QVariant &id, const Recordset &event, const OnDuty &person, SmsComponent &SMSSender)
{
    const QVariant statusSms = event.value(QStringLiteral("StatusSMS"));
    const qlonglong eventId = id.toLongLong();
    QVariant index = 0;
    qlonglong status = DeliveryStatus::SendError;
    if (isUnwritten(id, true) || ReportUnwrittenFor(eventId)) {
        return; // its outcome waits to be written
    } else if (!channelPending(statusSms)) {
        return; // SMS finished; the event is pending for its e-mail only
    } else if (!person.smsAktiv) {
        status = DeliveryStatus::NotWanted;
    } else if (event.value(QStringLiteral("Status")).toLongLong() == DeliveryStatus::Sent) {
        status = DeliveryStatus::Sent;
    } else if (statusSms.toLongLong() + 1 >= DeliveryStatus::Sent) {
        // The counter's end: nothing more is queued. "gesendet" only while one of them was sent
        // and may still be confirmed; a report of any still ends the event as it says.
        index = event.value(QStringLiteral("SMSID"));
        status = SmsOfEvents::mayStillBeDelivered(eventId) ? DeliveryStatus::Sent : DeliveryStatus::SendError;
    } else {
        const qint32 queued = queueSms(eventId, event.value(QStringLiteral("Meldungstext")).toString(), person, SMSSender);
        index = queued;
        if (queued != 0)
            status = statusSms.toLongLong() + 1;
    }
    writeSmsStatus(id, status, index, person.gesendetAn());
}

// A transient refusal leaves the e-mail pending, its status counting the tries made; the last
// try ends it. The count lives in the row, so a restart goes on from it.
int eMailStatusAfter(MailOutcome outcome, qlonglong stored)
{
    switch (outcome) {
    case MailOutcome::Accepted:
        return DeliveryStatus::Sent;
    case MailOutcome::TryLater:
        return stored + 1 < EMailTries ? static_cast<int>(stored + 1) : DeliveryStatus::SendError;
    case MailOutcome::Refused:
        break;
    }
    return DeliveryStatus::SendError;
}

// When each e-mail refused for now was last tried, and the count that try wrote. Kept for this
// run only: after a start the next try may come at once. A count the row no longer holds
// belongs to another state of the event, and a try "after" now to a clock set back: neither
// holds anything up.
struct LastTry
{
    qlonglong tries;
    QDateTime at;
};

QHash<qlonglong, LastTry> &lastTries()
{
    static QHash<qlonglong, LastTry> tries;
    return tries;
}

// A relay that greylists takes the mail only some minutes after the first refusal; tries at
// every tick of a short "Meldungsintervall" would be spent before that.
bool triedTooRecently(qlonglong eventId, qlonglong stored)
{
    const auto it = lastTries().constFind(eventId);
    if (it == lastTries().cend() || it->tries != stored)
        return false;
    const qint64 since = it->at.secsTo(dispatchNow());
    return since >= 0 && since < EMailRetrySeconds;
}

void dispatchEmail(const QVariant &id, const Recordset &event, const OnDuty &person, TcpClient &WinSock)
{
    const QVariant stored = event.value(QStringLiteral("StatusEMail"));
    const qlonglong eventId = id.toLongLong();
    if (isUnwritten(id, false)) {
        // Its outcome waits to be written.
    } else if (!channelPending(stored)) {
        // E-mail finished; the event is pending for its SMS only.
    } else if (!person.eMailAktiv) {
        writeEmailStatus(id, DeliveryStatus::NotWanted, true);
    } else if (IsRecordsetEmpty(grsSMTP)) {
        writeEmailStatus(id, DeliveryStatus::NoSmtpData, true);
    } else if (!triedTooRecently(eventId, stored.toLongLong())) {
        const MailOutcome outcome = SendEmail(WinSock, grsSMTP.value(QStringLiteral("Server")).toString(),
                                              grsSMTP.value(QStringLiteral("Port")).toString(),
                                              grsSMTP.value(QStringLiteral("Kontoname")).toString(),
                                              grsSMTP.value(QStringLiteral("Name")).toString(),
                                              grsSMTP.value(QStringLiteral("MailAdresse")).toString(), person.name,
                                              person.eMailAdresse, event.value(QStringLiteral("Meldungstext")).toString(),
                                              QString());
        const int status = eMailStatusAfter(outcome, stored.toLongLong());
        if (channelPending(status))
            lastTries().insert(eventId, {status, dispatchNow()}); // once the session is over
        else
            lastTries().remove(eventId);
        writeEmailStatus(id, status);
    }
}

// The row as it is now: a delivery report may have settled it since the pending set was read.
Recordset currentEvent(const QVariant &id)
{
    return gcnWatcher().openRecordset(eventSql, {id}, Recordset::CursorType::Static);
}

// Where the running dispatch is. While its mail pass waits for a server (or a box shown from
// the session), a tick queues the SMS of the pending events by itself; while any SMS pass
// runs, a tick is skipped, so no SMS goes out twice within one tick.
bool g_smsPassRunning = false;
// The events the running mail pass is still to send, the one in its session first; empty when
// no mail pass runs (an event leaves only once its session is over).
QList<qlonglong> g_mailAhead;

class MailPassScope
{
public:
    explicit MailPassScope(const QVariantList &ids)
    {
        for (const QVariant &id : ids)
            g_mailAhead << id.toLongLong();
    }
    ~MailPassScope() { g_mailAhead.clear(); }
    MailPassScope(const MailPassScope &) = delete;
    MailPassScope &operator=(const MailPassScope &) = delete;
};

// The person of the current slot, none when nobody takes SMS or e-mail there.
std::optional<OnDuty> personOnDuty()
{
    const QDateTime now = dispatchNow();
    const QDate today = now.date();
    // Read whole: the tick waits for mail servers and dialogs, and no statement stays open
    // across those waits.
    Recordset rsDuty = gcnWatcher().openRecordset(
        dutySql, {RosterDate(today.year(), today.month(), today.day()), DutySlot(now.time()), QString(RosterNobody)},
        Recordset::CursorType::Static);
    if (IsRecordsetEmpty(rsDuty))
        return std::nullopt;
    OnDuty person;
    person.name = rsDuty.value(QStringLiteral("Name")).toString();
    person.vorname = rsDuty.value(QStringLiteral("Vorname")).toString();
    person.smsAnbieter = rsDuty.value(QStringLiteral("SMS_Anbieter")).toString();
    person.fon = rsDuty.value(QStringLiteral("fon")).toString();
    person.eMailAdresse = rsDuty.value(QStringLiteral("EMailAdresse")).toString();
    person.smsAktiv = flagSet(rsDuty.value(QStringLiteral("SMSAktiv")));
    person.eMailAktiv = flagSet(rsDuty.value(QStringLiteral("EMailAktiv")));
    return person;
}

// The first part of every tick: the outcomes left from earlier ticks, the person on duty, and
// every pending event's SMS (or its 999 when nobody is on duty). Gives the events whose e-mail
// is to be decided, in ascending ID.
QVariantList smsPass(SmsComponent &SMSSender, std::optional<OnDuty> &person)
{
    // What the daemon did since the last poll is in the rows before any SMS is queued again: an
    // SMS it sent (without reports) or one reported meanwhile is not repeated.
    SMSSender.poll();
    retryUnwrittenReports();
    retryUnwritten();
    person = personOnDuty();

    QVariantList mailNext;
    Recordset rsEvents = gcnWatcher().openRecordset(pendingSql, QVariantList(), Recordset::CursorType::Static);
    if (IsRecordsetEmpty(rsEvents))
        return mailNext;
    while (!rsEvents.isEOF()) {
        const QVariant id = rsEvents.value(QStringLiteral("ID"));
        rsEvents.moveNext();
        Recordset event = currentEvent(id);
        if (IsRecordsetEmpty(event))
            continue;
        if (!channelPending(event.value(QStringLiteral("StatusSMS")))
            && !channelPending(event.value(QStringLiteral("StatusEMail"))))
            continue;
        if (!person) {
            // A running mail pass still sends this event to the person on duty when it began;
            // the tick after it marks the event, as it would have without the overlap.
            if (!g_mailAhead.contains(id.toLongLong()))
                writeNobodyOnDuty(id);
            continue;
        }
        dispatchSms(id, event, *person, SMSSender);
        mailNext << id;
    }
    return mailNext;
}
}

QString DutySlot(const QTime &time)
{
    return RosterTime(time.hour(), time.minute() >= 30 ? 30 : 0);
}

void setDispatchClock(DispatchClock clock)
{
    clockSlot() = clock;
}

QDateTime dispatchNow()
{
    const DispatchClock clock = clockSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

void GetSMTPParameter()
{
    Procedure proc("[modSVFunctionsa] Sub GetSMTPParameter()");
    proc.run([&] {
        lastTries().clear(); // a start: nothing tried yet in this run
        // Read whole at once: a statement left open for the program's life would hold a read
        // snapshot of the database, and the write-ahead log could never be folded back.
        grsSMTP = gcnWatcher().openRecordset(QStringLiteral("select * from SMTPParameter"), QVariantList(),
                                             Recordset::CursorType::Static);
    });
}

void SendMessages(TcpClient &WinSock, SmsComponent &SMSSender)
{
    Procedure proc("[modSVFunctionsa] Sub SendMessages(WinSock As Control, SMSSender As Control)",
                   {CallParam::object("SMSSender"), CallParam::object("WinSock")});
    proc.run([&] {
        // Every SMS of the tick is queued before the first mail session starts: a slow mail
        // server must not hold back the SMS of the events after it.
        std::optional<OnDuty> person;
        QVariantList mailNext;
        {
            const ReentryGuard smsTick(g_smsPassRunning);
            if (!smsTick.entered())
                return;
            mailNext = smsPass(SMSSender, person);
        }
        if (mailNext.isEmpty())
            return;
        const MailPassScope mailPass(mailNext);
        for (const QVariant &id : std::as_const(mailNext)) {
            Recordset event = currentEvent(id);
            if (!IsRecordsetEmpty(event))
                dispatchEmail(id, event, *person, WinSock);
            g_mailAhead.removeOne(id.toLongLong());
        }
    });
}

void WithdrawSmsOfEndedEvents()
{
    Procedure proc("[modSVFunctionsa] Sub WithdrawSmsOfEndedEvents()");
    proc.run([&] {
        const QList<qlonglong> ids = SmsOfEvents::events();
        for (const qlonglong id : ids) {
            Recordset event = currentEvent(id);
            if (IsRecordsetEmpty(event) || !channelPending(event.value(QStringLiteral("StatusSMS"))))
                SmsOfEvents::ended(id);
        }
    });
}

bool MailPassWaiting()
{
    return !g_mailAhead.isEmpty() && !g_smsPassRunning;
}

void SendPendingSms(SmsComponent &SMSSender)
{
    Procedure proc("[modSVFunctionsa] Sub SendPendingSms(SMSSender As Control)", {CallParam::object("SMSSender")});
    proc.run([&] {
        const ReentryGuard smsTick(g_smsPassRunning);
        if (!smsTick.entered())
            return;
        std::optional<OnDuty> person;
        smsPass(SMSSender, person); // the e-mails wait for the next full tick
    });
}
