// The SMS road of the watcher when the network never returns a status report: the dispatch
// (watcher_core's SendMessages) and the SMS component in this process, the daemon played beside
// them (every spool file is moved to Sent with a Message_id, no report is ever written). A set
// of events is kept open (a new one raised for each that ends at its counter's end), every tick
// queues one SMS for each, and the component's clock moves on by the delivered dispatch period
// per tick. At each of `messages` (default 1,000, 10,000, 30,000 and 50,000 SMS) it prints the
// size of SMS.state, the messages it lists, the time of a poll and of a dispatch tick (medians
// since the last line) and the resident memory: flat once the first events have ended and
// their kept messages' day has run out.
#include "Dispatch.h"
#include "SmsBenchFolder.h"
#include "ProgramFolder.h"
#include "SmsComponent.h"
#include "SmsOfEvents.h"
#include "SmsState.h"
#include "TcpClient.h"
#include "TestDatabase.h"
#include "modSVGlobal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int OpenEvents = 20;
constexpr int DispatchPeriodSecs = 60; // Meldungsintervall as delivered

QDateTime dispatchClock()
{
    return QDateTime(QDate(2026, 12, 14), QTime(10, 15));
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// `count` new events, their counters spread from `firstCounter` over the 99 SMS an event gets.
void raiseEvents(int count, int firstCounter = 0)
{
    for (int i = 0; i < count; ++i)
        gcnWatcher().execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                            "StatusEMail, GesendetAn) VALUES ('Pumpe 3 ausgefallen', 0, "
                                            "'14.12.2026 10:14:00 ', ?, 998, '')"),
                             {firstCounter == 0 ? 0 : firstCounter * i / count});
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> checkpoints;
    for (int i = 1; i < argc; ++i)
        checkpoints << std::max(1, std::atoi(argv[i]));
    if (checkpoints.isEmpty())
        checkpoints = {1000, 10000, 30000, 50000};
    std::sort(checkpoints.begin(), checkpoints.end());

    // Any message or dialog is a failure of the run; it is counted, never waited on.
    int dialogs = 0;
    QTemporaryDir folder;
    if (!makeSmsBenchFolder(folder, dialogs))
        return 1;
    const QString spool = folder.filePath(QStringLiteral("spool"));

    gConnectionString = TestDatabase::make(ProgramFolder::databasePath());
    gcnWatcher().open(gConnectionString);
    gcnWatcher().execute(QStringLiteral(
        "INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, EMailAdresse, EMailAktiv) "
        "VALUES ('1', 'Hans', 'Meier', '0171 1234567', 'D1', 1, '', 0)"));
    gcnWatcher().execute(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES ('2026-12-14', '10:00', '1')"));
    raiseEvents(OpenEvents, 99); // as if they had come one after another: their ends are spread too
    setDispatchClock(&dispatchClock);
    GetSMTPParameter();

    QDateTime smsNow = QDateTime::currentDateTime();
    SmsComponent sms;
    sms.setClock([&smsNow] { return smsNow; });
    sms.setPollInterval(24 * 3600 * 1000); // polled here, and by every tick
    if (!sms.start(folder.path())) {
        std::fprintf(stderr, "SMS component: %s\n", qPrintable(sms.lastError()));
        return 1;
    }
    // As the window's start does.
    SmsOfEvents::load(sms);
    WithdrawSmsOfEndedEvents();
    TcpClient winsock;

    const QDir outgoing(spool + QStringLiteral("/outgoing"));
    const QDir sent(spool + QStringLiteral("/sent"));
    const QString statePath = folder.filePath(SmsState::fileName());
    int messages = 0;
    int messageId = 0;
    QStringList sentLastTick;
    std::vector<double> pollMs;
    std::vector<double> tickMs;

    std::printf("%d events open at once, one SMS each per tick; the SMS component's clock moves %d s a tick\n",
                OpenEvents, DispatchPeriodSecs);
    std::printf("%8s %8s %10s %8s %8s %10s %10s %8s\n", "SMS", "ended", "SMS.state", "waiting", "of ended",
                "poll ms", "tick ms", "RSS MB");
    for (const int checkpoint : std::as_const(checkpoints)) {
        while (messages < checkpoint) {
            // The played daemon: every file in Outgoing is sent and lands in Sent with its
            // reference; the Sent files of the tick before, whose reference the component has
            // taken up since, are cleared as a cron job would (the watcher never lists Sent).
            for (const QString &name : std::as_const(sentLastTick))
                QFile::remove(sent.filePath(name));
            sentLastTick.clear();
            for (const QString &name : outgoing.entryList(QDir::Files)) {
                const QByteArray message = readFile(outgoing.filePath(name));
                writeFile(sent.filePath(name), "Sent: 26-12-14 10:15:03\nMessage_id: "
                                                   + QByteArray::number(++messageId % 256) + '\n' + message);
                QFile::remove(outgoing.filePath(name));
                sentLastTick << name;
            }
            smsNow = smsNow.addSecs(DispatchPeriodSecs);

            QElapsedTimer clock;
            clock.start();
            sms.poll();
            pollMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            SendMessages(winsock, sms);
            tickMs.push_back(double(clock.nsecsElapsed()) / 1e6);

            const int open = benchScalar(QStringLiteral("SELECT count(*) FROM Meldungsevent WHERE StatusSMS >= 0 AND StatusSMS < 100"));
            raiseEvents(OpenEvents - open);
            messages = messageId + int(outgoing.entryList(QDir::Files).size());
            if (dialogs != 0)
                return 1;
        }
        const QJsonArray waiting =
            QJsonDocument::fromJson(readFile(statePath)).object().value(QStringLiteral("pending")).toArray();
        int kept = 0;
        for (const QJsonValue &v : waiting)
            kept += v.toObject().contains(QStringLiteral("keepUntil")) ? 1 : 0;
        const int ended = benchScalar(QStringLiteral("SELECT count(*) FROM Meldungsevent WHERE StatusSMS = 100"));
        std::printf("%8d %8d %8.1f kB %8d %8d %10.2f %10.2f %8.1f\n", messages, ended,
                    double(QFileInfo(statePath).size()) / 1024.0, int(waiting.size()), kept, median(pollMs),
                    median(tickMs), residentMb());
        std::fflush(stdout);
        pollMs.clear();
        tickMs.clear();
    }
    return 0;
}
