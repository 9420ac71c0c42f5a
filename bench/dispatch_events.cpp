// Times one dispatch tick over many pending events to a person on duty who takes SMS and
// e-mail (smstools spool, aiosmtpd on loopback), beside a Python smtplib loop that runs the same
// number of one-message sessions against the same server.
#include "Dispatch.h"
#include "SmsBenchFolder.h"
#include "ProgramFolder.h"
#include "SmsComponent.h"
#include "SmsState.h"
#include "SmtpSink.h"
#include "TcpClient.h"
#include "TestDatabase.h"
#include "modEMail.h"
#include "modSVGlobal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Each round repeats the whole cycle for both sides, and the smallest time of each is kept, so one
// disturbed round does not decide the result.
constexpr int Rounds = 3;

// A fixed time for the dispatch, whatever the day of the run. It lies 15 minutes after the 10:00
// roster row in Einsatz and one minute after the 10:14 stamp of the events, so the three values
// have to be changed together.
QDateTime benchNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(10, 15));
}

// Run with python3 -c, so sys.argv[1] is the port and sys.argv[2] the session count. The clock
// starts after the imports, so interpreter start-up is not in the printed milliseconds. The
// explicit helo() keeps sendmail() from sending a greeting of its own.
const char pythonLoop[] = R"(
import smtplib, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
msg = ("From: Sentivo <sentivo@localhost>\r\nDate: Mon, 14 Dec 2026 10:15:00 -0600\r\n"
       "X-Mailer: bench\r\nTo: Meier <hans.meier@localhost>\r\nSubject: Pumpe 3 ausgefallen\r\n\r\n\r\n")
start = time.perf_counter()
for _ in range(count):
    s = smtplib.SMTP("127.0.0.1", port)
    s.helo("localhost")
    s.sendmail("sentivo@localhost", ["hans.meier@localhost"], msg)
    s.quit()
print("%.3f" % ((time.perf_counter() - start) * 1000.0))
)";

}

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, because that is where Qt loads its
    // platform plugin. A value already set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is no number, and max() turns that into one event, so the
    // divisions per event below never divide by zero.
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    // Any message or dialog is a failure of the run; it is counted, never waited on.
    int dialogs = 0;
    QTemporaryDir folder;
    if (!makeSmsBenchFolder(folder, dialogs))
        return 1;
    const QString spool = folder.filePath(QStringLiteral("spool"));

    SmtpSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "aiosmtpd: %s\n", qPrintable(sink.error()));
        return 1;
    }

    gConnectionString = TestDatabase::make(ProgramFolder::databasePath());
    gcnWatcher().open(gConnectionString);
    gcnWatcher().execute(QStringLiteral("UPDATE SMTPParameter SET Server = '127.0.0.1', Port = ?"), {sink.portText()});
    // The only person added here, with both channels active. The check after each round counts on
    // exactly one mail per event.
    gcnWatcher().execute(QStringLiteral(
        "INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, EMailAdresse, EMailAktiv) "
        "VALUES ('1', 'Hans', 'Meier', '0171 1234567', 'D1', 1, 'hans.meier@localhost', 1)"));
    gcnWatcher().execute(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES ('2026-12-14', '10:00', '1')"));
    // One transaction for all rows; otherwise each INSERT would be a commit of its own and the
    // set-up would take far longer.
    gcnWatcher().beginTrans();
    for (int i = 0; i < events; ++i)
        gcnWatcher().execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                            "StatusEMail, GesendetAn) VALUES ('Pumpe 3 ausgefallen', 0, "
                                            "'14.12.2026 10:14:00 ', 0, 0, '')"));
    gcnWatcher().commitTrans();
    setDispatchClock(&benchNow);
    GetSMTPParameter();

    SmsComponent sms;
    if (!sms.start(folder.path())) {
        std::fprintf(stderr, "SMS component: %s\n", qPrintable(sms.lastError()));
        return 1;
    }
    TcpClient winsock;
    connectWinsockEvents(winsock);

    double dispatchBest = 1e300;
    double pythonBest = 1e300;
    // Every round starts as after a quiet night: the daemon has reported all earlier messages.
    const auto daemonDone = [&] {
        sms.stop();
        QFile::remove(folder.filePath(SmsState::fileName()));
        QDir outgoing(spool + QStringLiteral("/outgoing"));
        for (const QString &name : outgoing.entryList(QDir::Files))
            outgoing.remove(name);
        sms.start(folder.path());
    };
    for (int round = 0; round < Rounds; ++round) {
        daemonDone();
        // Makes the same rows pending again, so each round dispatches the full number of events.
        gcnWatcher().execute(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 0, StatusEMail = 0, SMSID = 0"));
        // The sink keeps counting over all rounds, so only the difference belongs to this one.
        const int mailsBefore = sink.messageCount();
        QElapsedTimer clock;
        clock.start();
        SendMessages(winsock, sms);
        dispatchBest = std::min(dispatchBest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const int done = benchScalar(QStringLiteral("SELECT count(*) FROM Meldungsevent WHERE StatusSMS = 1 AND StatusEMail = 100"));
        // A tick that skipped work would look fast, so its time must not be reported. With 1000
        // events this wants 1000 finished rows, 1000 new mails and no dialog.
        if (done != events || sink.messageCount() - mailsBefore != events || dialogs != 0) {
            std::fprintf(stderr, "dispatch incomplete: %d of %d events, %d mails, %d dialogs\n", done, events,
                         sink.messageCount() - mailsBefore, dialogs);
            return 1;
        }

        QProcess python;
        // The wait is raised to ten minutes, since QProcess gives up after 30 seconds by default.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(pythonLoop), sink.portText(), QString::number(events)});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            std::fprintf(stderr, "python loop failed: %s\n", python.readAllStandardError().constData());
            return 1;
        }
        pythonBest = std::min(pythonBest, python.readAllStandardOutput().trimmed().toDouble());
    }
    // Counted before channelOnly runs, because its daemonDone() empties the folder.
    const int spoolFiles = static_cast<int>(QDir(spool + QStringLiteral("/outgoing")).entryList(QDir::Files).size());
    // Where the time goes: each channel on its own, once.
    const auto channelOnly = [&](int smsAktiv, int eMailAktiv) {
        daemonDone();
        gcnWatcher().execute(QStringLiteral("UPDATE Personal SET SMSAktiv = ?, EMailAktiv = ?"), {smsAktiv, eMailAktiv});
        gcnWatcher().execute(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 0, StatusEMail = 0, SMSID = 0"));
        QElapsedTimer clock;
        clock.start();
        SendMessages(winsock, sms);
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    const double smsOnly = channelOnly(1, 0);
    const double mailOnly = channelOnly(0, 1);

    std::printf("events                          %d (SMS and e-mail each, best of %d rounds)\n", events, Rounds);
    std::printf("dispatch tick (SendMessages)    %10.1f ms  %7.3f ms/event\n", dispatchBest, dispatchBest / events);
    std::printf("python smtplib, same sessions   %10.1f ms  %7.3f ms/session\n", pythonBest, pythonBest / events);
    std::printf("ratio                           %10.2f x   (goal <= 1.5)\n", dispatchBest / pythonBest);
    std::printf("  of which SMS alone            %10.1f ms\n", smsOnly);
    std::printf("  of which e-mail alone         %10.1f ms\n", mailOnly);
    std::printf("spool files of the last round   %d\n", spoolFiles);
    return 0;
}
