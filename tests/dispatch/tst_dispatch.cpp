#include "TestFiles.h"
#include "DataGrid.h"
#include "DbConnection.h"
#include "Dispatch.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "HookedSmtpServer.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "TimerControlInstall.h"
#include "SVMain.h"
#include "SmsComponent.h"
#include "SmsOfEvents.h"
#include "SmsSettings.h"
#include "SmsState.h"
#include "SmsdTake.h"
#include "SmtpSink.h"
#include "TestDatabase.h"
#include "TimerControl.h"
#include "modEMail.h"
#include "modSVGlobal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime g_now;
// While set, the dispatch clock runs from g_now this many times faster than real time.
int g_clockSpeed = 0;
QElapsedTimer g_clockRunning;

// Another program holding the database's write lock for a while (python's sqlite3 module).
class LockHolder
{
public:
    bool hold(const QString &database, int milliseconds)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sqlite3, sys, time\n"
                                        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                        "c.execute('BEGIN IMMEDIATE')\n"
                                        "print('locked', flush=True)\n"
                                        "time.sleep(float(sys.argv[2]))\n"
                                        "c.execute('COMMIT')\n"),
                         database, QString::number(milliseconds / 1000.0)});
        return m_process.waitForReadyRead(10000) && m_process.readAll().startsWith("locked");
    }
    bool waitReleased()
    {
        return (released() || m_process.waitForFinished(30000)) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    // Without blocking: the event loop (and the window's timers) run while waiting for it.
    bool released() const { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
};

QStringList shownBoxes()
{
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            shown << box->windowTitle() + u'|' + box->text();
    }
    return shown;
}

QDateTime testClock()
{
    return g_clockSpeed ? g_now.addMSecs(g_clockRunning.elapsed() * g_clockSpeed) : g_now;
}

QDateTime at(const char *dateTime)
{
    return QDateTime::fromString(QString::fromLatin1(dateTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Hans Meier is on duty from 10:00, Eva Schulz from 10:30, on 14 December 2026.
constexpr const char *rosterDay = "2026-12-14";
constexpr const char *morning = "2026-12-14 10:15:00";
const QString meierTo = QStringLiteral("Meier, Hans ");
const QString schulzTo = QStringLiteral("Schulz, Eva ");
const QByteArray meierNumber = "491711234567";

}

// The dispatch of pending events through the watcher's window: its own program folder with a
// database, the SMS component on a spool whose daemon the test plays, and SMTP on loopback.
class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void slotChangesAtTheHalfHour_data();
    void slotChangesAtTheHalfHour();
    void nobodyOnDutyMarksEveryPendingEvent_data();
    void nobodyOnDutyMarksEveryPendingEvent();
    void nobodyOnDutyKeepsTheSmsOfAGreylistedEvent();
    void decisionsPerChannel_data();
    void decisionsPerChannel();
    void smsOnlyCountsUpAtEveryTick();
    void noPendingEventWritesNothing();
    void smsOutcomeThroughTheRealTimers_data();
    void smsOutcomeThroughTheRealTimers();
    void reportOfAnEarlierSms_data();
    void reportOfAnEarlierSms();
    void counterEndWeighsEveryReport_data();
    void counterEndWeighsEveryReport();
    void endedEventKeepsItsLatestSmsForADay();
    void lateFailureAfterTheCounterEnd_data();
    void lateFailureAfterTheCounterEnd();
    void sentSmsTheCounterEndTrusted_data();
    void sentSmsTheCounterEndTrusted();
    void startWithdrawsWhatEndedWhileDown();
    void failureAtTheLimitWaitingForTheDatabase();
    void outageKeepsOneSpoolFilePerEvent();
    void daemonBackDuringAnOutage();
    void personOnDutyChangesDuringAnOutage();
    void fileTheDaemonHoldsIsLeftAlone();
    void failureReportsSlowerThanTheDispatch_data();
    void failureReportsSlowerThanTheDispatch();
    void sentWithoutReportIsNotRepeated();
    void reportOfTheNewSmsDuringTheMailWaitIsKept();
    void reportOfALaterEventDuringTheMailWaitIsKept();
    void slowMailServerHoldsNoSmsBack();
    void refusedEmailIsASendError();
    void refusedForNowIsTriedAgain_data();
    void refusedForNowIsTriedAgain();
    void triesGoOnAfterARestart();
    void refusedForNowWaitsAMinute();
    void eventDuringASlowMailSessionGetsItsSms_data();
    void eventDuringASlowMailSessionGetsItsSms();
    void tickDuringARunningDispatch_data();
    void tickDuringARunningDispatch();
    void fileTriggerReachesThePersonOnDuty();
    void emptyAddressIsASendError_data();
    void emptyAddressIsASendError();
    void mailServerDownHoldsNothingUnattended();
    void writeLockPastTheBusyTimeoutLosesNothing();
    void floodingPeerAndLongTextUnattended();

private:
    QString databasePath() const { return ProgramFolder::databasePath(); }
    QString spool(const char *name) const { return m_folder->filePath(QStringLiteral("spool/") + QLatin1String(name)); }
    void sql(const QString &statement, const QVariantList &params = {});
    qint64 insertEvent(int status, int sms, int eMail, int smsId = 0,
                       const QString &text = QStringLiteral("Pumpe 3 ausgefallen"));
    // "Status/StatusSMS/StatusEMail" of an event.
    QString statuses(qint64 id);
    QVariant column(qint64 id, const char *name);
    bool eventExists(qint64 id);
    QString tableDump();
    QStringList outgoing() const;
    QString outgoingFileOf(int index) const;
    // The daemon's part: the message is sent, moved to Sent with its reference, and the network
    // confirms it in a status report; then the component looks.
    void daemonDelivers(const QString &fileName, int messageId);
    // The daemon's first half: the message is taken (unless it lies in checked already), sent and
    // moved to Sent with its reference.
    void daemonSends(const QString &fileName, int messageId);
    // The daemon's main process takes the file from Outgoing into its checked folder, all five steps.
    void daemonTakes(const QString &fileName);
    // One dispatch tick; the daemon takes the event's new SMS and sends it as `messageId`, and no
    // report comes yet.
    void tickSentWithoutReport(qint64 id, int messageId);
    // Three dispatch ticks, the daemon taking each SMS before the next: their files, oldest first.
    QStringList threeSmsTaken(qint64 id);
    // The network confirms message `messageId` in a status report.
    void networkConfirms(int messageId);
    // A status report on message `messageId` with this "Status:" line.
    void networkReports(int messageId, const QByteArray &status);
    void writeSmsIni(bool reports);
    // The e-mails go to a real mail server (aiosmtpd) answering "rcpt to:" as `replies` says.
    void mailThrough(SmtpSink &sink, const QString &replies);
    // The spool files lying in Outgoing that the daemon has not taken.
    QStringList untaken() const;
    // The "To:" line of a file in Outgoing.
    QString recipientOf(const QString &fileName) const;
    // The messages SMS.state lists as waiting; -1 without the file.
    int waitingInState() const;
    std::unique_ptr<SVMain> startedWindow();
    // The daemon as a timer: every 100 ms it sends what lies in Outgoing (when `sends`), and the
    // network confirms each message `reportAfterMs` later (never when negative).
    void playDaemon(QTimer &daemon, bool sends, int reportAfterMs);
    // The same with a report of its own for each message (by its reference, counting from 1).
    struct Report
    {
        int afterMs; // -1: none comes
        QByteArray status;
    };
    static inline const QByteArray delivered = "0,Ok,short message received by the SME";
    static inline const QByteArray expired = "70,Error,SM validity period expired";
    void playDaemon(QTimer &daemon, bool sends, const std::function<Report(int)> &reportOf);
    // Every SMS spooled so far, sent or not.
    int smsQueued() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ModalRecorder> m_modal;
    std::unique_ptr<HookedSmtpServer> m_smtp;
    std::unique_ptr<SVMain> m_window;
    int m_reportCount = 0;
    int m_messageIds = 0;
    QList<int> m_sweeps; // how many files the played daemon found in Outgoing at each look
};

void TestDispatch::initTestCase()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(installTimerControl(m_folder->path()));
    ProgramFolder::overrideForTesting(m_folder->path());
    SVMain::overrideProgramEndForTesting([] { QFAIL("the program must not end"); });
    setDispatchClock(&testClock);
    setSmtpReplyWaitMs(5000);
}

void TestDispatch::init()
{
    g_now = at(morning);
    g_clockSpeed = 0;
    m_reportCount = 0;
    m_messageIds = 0;
    m_sweeps.clear();
    ErrPtnr::resetForTesting();
    // Error dialogs answered "E&xit Procedure", message boxes with their default button.
    m_modal = std::make_unique<ModalRecorder>(ModalRecorder::errorDialogAnswer(2));

    QDir(m_folder->filePath(QStringLiteral("database"))).removeRecursively();
    QDir(m_folder->filePath(QStringLiteral("spool"))).removeRecursively();
    QFile::remove(m_folder->filePath(QStringLiteral("SMS.state")));
    for (const char *name : {"outgoing", "checked", "sent", "failed", "report"})
        QVERIFY(QDir().mkpath(spool(name)));
    STOP_ON_FAILURE(writeSmsIni(true));

    m_smtp = std::make_unique<HookedSmtpServer>();
    QVERIFY(m_smtp->listen());

    TestDatabase::make(databasePath());
    sql(QStringLiteral("UPDATE SMTPParameter SET Server = '127.0.0.1', Port = ?"), {m_smtp->portText()});
    sql(QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, EMailAdresse, "
                       "EMailAktiv) VALUES ('1', 'Hans', 'Meier', '0171 1234567', 'D1', 1, 'hans.meier@localhost', 1), "
                       "('2', 'Eva', 'Schulz', '0172 7654321', 'D1', 1, 'eva.schulz@localhost', 1)"));
    sql(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES (?, '10:00', '1'), (?, '10:30', '2')"),
        {QLatin1String(rosterDay), QLatin1String(rosterDay)});
}

void TestDispatch::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    }
    DbConnection::setBusyTimeoutMsForTesting(0);
    m_window.reset();
    gcnWatcher().close();
    m_smtp.reset();
    m_modal.reset();
    ErrPtnr::resetForTesting();
}

void TestDispatch::cleanupTestCase()
{
    setDispatchClock(nullptr);
    setSmtpReplyWaitMs(DefaultSmtpReplyWaitMs);
    SVMain::overrideProgramEndForTesting({});
    ProgramFolder::overrideForTesting(QString());
}

void TestDispatch::writeSmsIni(bool reports)
{
    STOP_ON_FAILURE(writeFile(SmsSettings::pathIn(m_folder->path()),
              QStringLiteral("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%1\nSent=%2\nFailed=%3\nReports=%4\n"
                             "Report=%5\nCountryCode=49\n")
                  .arg(spool("outgoing"), spool("sent"), spool("failed"), spool("report"),
                       reports ? QStringLiteral("yes") : QStringLiteral("no"))
                  .toUtf8()));
}

void TestDispatch::mailThrough(SmtpSink &sink, const QString &replies)
{
    sink.setRecipientReplies(replies);
    QVERIFY2(sink.start(), qPrintable(sink.error()));
    sql(QStringLiteral("UPDATE SMTPParameter SET Port = ?"), {sink.portText()});
}

void TestDispatch::sql(const QString &statement, const QVariantList &params)
{
    DbConnection cn;
    cn.open(databasePath());
    cn.execute(statement, params);
}

qint64 TestDispatch::insertEvent(int status, int sms, int eMail, int smsId, const QString &text)
{
    DbConnection cn;
    cn.open(databasePath());
    cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, StatusEMail, "
                              "GesendetAn, SMSID) VALUES (?, ?, '14.12.2026 10:14:00 ', ?, ?, '', ?)"),
               {text, status, sms, eMail, smsId});
    Recordset rs = cn.openRecordset(QStringLiteral("SELECT max(ID) FROM Meldungsevent"));
    return rs.value(0).toLongLong();
}

QVariant TestDispatch::column(qint64 id, const char *name)
{
    DbConnection cn;
    cn.open(databasePath());
    Recordset rs = cn.openRecordset(QStringLiteral("SELECT * FROM Meldungsevent WHERE ID = ?"), {id});
    return rs.value(QLatin1String(name));
}

bool TestDispatch::eventExists(qint64 id)
{
    DbConnection cn;
    cn.open(databasePath());
    return !cn.openRecordset(QStringLiteral("SELECT ID FROM Meldungsevent WHERE ID = ?"), {id}).isEOF();
}

QString TestDispatch::statuses(qint64 id)
{
    return column(id, "Status").toString() + u'/' + column(id, "StatusSMS").toString() + u'/'
        + column(id, "StatusEMail").toString();
}

QString TestDispatch::tableDump()
{
    return TestDatabase::sqlite3(databasePath(), QStringLiteral("SELECT * FROM Meldungsevent ORDER BY ID;"));
}

QStringList TestDispatch::outgoing() const
{
    return QDir(spool("outgoing")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString TestDispatch::outgoingFileOf(int index) const
{
    for (const QString &name : outgoing()) {
        if (name.endsWith(u'-' + QString::number(index)))
            return name;
    }
    return QString();
}

QStringList TestDispatch::untaken() const
{
    QStringList files;
    for (const QString &name : outgoing()) {
        if (!name.startsWith(u'.') && !name.endsWith(QLatin1String(".LOCK")))
            files << name;
    }
    return files;
}

QString TestDispatch::recipientOf(const QString &fileName) const
{
    const QByteArray message = readFile(QDir(spool("outgoing")).filePath(fileName));
    return QString::fromLatin1(message.left(message.indexOf('\n')));
}

int TestDispatch::waitingInState() const
{
    QFile file(m_folder->filePath(SmsState::fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("pending")).toArray().size();
}

QStringList TestDispatch::threeSmsTaken(qint64 id)
{
    QStringList files;
    for (int tick = 0; tick < 3; ++tick) {
        m_window->ovtMeldungenSenden_OnTimer();
        files << outgoingFileOf(column(id, "SMSID").toInt());
        daemonTakes(files.last());
    }
    return files;
}

void TestDispatch::tickSentWithoutReport(qint64 id, int messageId)
{
    m_window->ovtMeldungenSenden_OnTimer();
    const QString file = outgoingFileOf(column(id, "SMSID").toInt());
    STOP_ON_FAILURE(daemonTakes(file));
    STOP_ON_FAILURE(daemonSends(file, messageId));
}

void TestDispatch::daemonTakes(const QString &fileName)
{
    SmsdTake take(spool("outgoing"), spool("checked"), fileName);
    QVERIFY2(take.whole(), qPrintable(fileName));
}

void TestDispatch::daemonSends(const QString &fileName, int messageId)
{
    const QString from = QDir(spool("checked")).filePath(fileName);
    if (!QFileInfo::exists(from))
        STOP_ON_FAILURE(daemonTakes(fileName));
    const QByteArray message = readFile(from);
    QVERIFY2(!message.isEmpty(), qPrintable(fileName));
    STOP_ON_FAILURE(writeFile(QDir(spool("sent")).filePath(fileName),
              "Sent: 26-12-14 10:15:03\nMessage_id: " + QByteArray::number(messageId) + '\n' + message));
    QVERIFY(QFile::remove(from));
}

void TestDispatch::networkConfirms(int messageId)
{
    STOP_ON_FAILURE(networkReports(messageId, "0,Ok,short message received by the SME"));
}

void TestDispatch::networkReports(int messageId, const QByteArray &status)
{
    STOP_ON_FAILURE(writeFile(QDir(spool("report")).filePath(QStringLiteral("GSM1.") + QString::number(++m_reportCount)),
              "From: " + meierNumber
                  + "\nFrom_SMSC: 491722270333\nSent: 26-12-14 10:15:03\nReceived: 26-12-14 10:15:09\n"
                    "Subject: GSM1\nModem: GSM1\nReport: yes\n\nSMS STATUS REPORT\nMessage_id: "
                  + QByteArray::number(messageId) + "\nDischarge_timestamp: 26-12-14 10:15:08\nStatus: " + status
                  + '\n'));
}

void TestDispatch::daemonDelivers(const QString &fileName, int messageId)
{
    STOP_ON_FAILURE(daemonSends(fileName, messageId));
    STOP_ON_FAILURE(networkConfirms(messageId));
    // First pass takes the reference from Sent, the second matches the report to it.
    m_window->mmSMSTool()->poll();
    m_window->mmSMSTool()->poll();
}

std::unique_ptr<SVMain> TestDispatch::startedWindow()
{
    auto window = std::make_unique<SVMain>();
    window->Form_Load();
    return window;
}

void TestDispatch::slotChangesAtTheHalfHour_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("sentTo");
    QTest::newRow("10:00:00") << at("2026-12-14 10:00:00") << meierTo;
    QTest::newRow("10:29:59") << at("2026-12-14 10:29:59") << meierTo;
    QTest::newRow("10:30:00") << at("2026-12-14 10:30:00") << schulzTo;
    QTest::newRow("10:59:59") << at("2026-12-14 10:59:59") << schulzTo;
}

void TestDispatch::slotChangesAtTheHalfHour()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, sentTo);
    QCOMPARE(DutySlot(now.time()), now.time().minute() < 30 ? QStringLiteral("10:00") : QStringLiteral("10:30"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    g_now = now;
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(column(id, "GesendetAn").toString(), sentTo);
    QCOMPARE(statuses(id), QStringLiteral("0/1/100"));
    QCOMPARE(outgoing().size(), 1);
    const QByteArray expectedNumber = sentTo == meierTo ? meierNumber : QByteArray("491727654321");
    QCOMPARE(readFile(QDir(spool("outgoing")).filePath(outgoing().first())),
             "To: " + expectedNumber + "\nReport: yes\n\nPumpe 3 ausgefallen");
    QCOMPARE(m_smtp->subjects(), QList<QByteArray>{"Pumpe 3 ausgefallen"});
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::nobodyOnDutyMarksEveryPendingEvent_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("changes");
    const QString emptySlot = QStringLiteral("UPDATE Einsatz SET Bediener = '0'");
    QTest::newRow("no roster row for today") << at("2026-12-15 10:15:00") << QStringList();
    QTest::newRow("nobody in the slot") << at(morning) << QStringList{emptySlot};
    // The roster's "nobody" is no person, even when Personal holds one with that number.
    QTest::newRow("nobody in the slot, a person numbered 0")
        << at(morning)
        << QStringList{emptySlot,
                       QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, "
                                      "EMailAdresse, EMailAktiv) VALUES ('0', 'Null', 'Niemand', '0170 1111111', 'D1', "
                                      "1, 'niemand@localhost', 1)")};
    QTest::newRow("no such person") << at(morning) << QStringList{QStringLiteral("UPDATE Einsatz SET Bediener = '9'")};
    QTest::newRow("SMS and e-mail off")
        << at(morning) << QStringList{QStringLiteral("UPDATE Personal SET SMSAktiv = 0, EMailAktiv = 0 WHERE lfdNr = '1'")};
}

void TestDispatch::nobodyOnDutyMarksEveryPendingEvent()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, changes);
    for (const QString &change : std::as_const(changes))
        sql(change);
    const qint64 fresh = insertEvent(0, 0, 0);
    // Only the channels still open get 999; an outcome stays, and so does its recipient.
    const qint64 delivered = insertEvent(100, 100, 0, 12); // pending for its e-mail only
    const qint64 mailed = insertEvent(0, 2, 100, 13);       // pending for its SMS only
    const qint64 smsFailed = insertEvent(0, -1, 3, 14);     // an e-mail refused for now
    sql(QStringLiteral("UPDATE Meldungsevent SET GesendetAn = 'Meier, Hans ' WHERE ID IN (?, ?, ?)"),
        {delivered, mailed, smsFailed});
    const qint64 logOnly = insertEvent(998, 998, 998);
    m_window = startedWindow();
    g_now = now;
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(fresh), QStringLiteral("999/999/999"));
    QCOMPARE(statuses(delivered), QStringLiteral("100/100/999"));
    QCOMPARE(column(delivered, "GesendetAn").toString(), meierTo);
    QCOMPARE(statuses(mailed), QStringLiteral("999/999/100"));
    QCOMPARE(column(mailed, "GesendetAn").toString(), QString());
    QCOMPARE(statuses(smsFailed), QStringLiteral("0/-1/999"));
    QCOMPARE(column(smsFailed, "GesendetAn").toString(), meierTo);
    QCOMPARE(statuses(logOnly), QStringLiteral("998/998/998"));
    QVERIFY(outgoing().isEmpty());
    QCOMPARE(m_smtp->sessions(), 0);
    QVERIFY(m_modal->requests().isEmpty());
}

// A relay that greylists keeps the e-mail pending while the SMS is delivered; when the slot
// after it is empty, only the e-mail becomes "keine Bereitschaft".
void TestDispatch::nobodyOnDutyKeepsTheSmsOfAGreylistedEvent()
{
    SmtpSink sink;
    STOP_ON_FAILURE(mailThrough(sink, QStringLiteral("450*")));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/1/1"));
    STOP_ON_FAILURE(daemonDelivers(outgoingFileOf(column(id, "SMSID").toInt()), 61));
    QCOMPARE(statuses(id), QStringLiteral("100/100/1"));

    sql(QStringLiteral("UPDATE Einsatz SET Bediener = '0'"));
    g_now = g_now.addSecs(EMailRetrySeconds);
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("100/100/999"));
    QCOMPARE(column(id, "GesendetAn").toString(), meierTo);
    QCOMPARE(sink.recipientCommands(), 1);
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 2), QStringLiteral("gesendet"));
    QCOMPARE(m_window->grdMess()->cellText(0, 3), QStringLiteral("keine Bereitschaft"));
}

void TestDispatch::decisionsPerChannel_data()
{
    QTest::addColumn<int>("smsAktiv");
    QTest::addColumn<int>("eMailAktiv");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("smtpSettings");
    QTest::addColumn<QString>("before");   // Status/StatusSMS/StatusEMail
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("spoolFiles");
    QTest::addColumn<int>("mailSessions");
    QTest::addColumn<bool>("newIndex");    // SMSID holds the new message's index, else 0

    const QString d1 = QStringLiteral("D1");
    QTest::newRow("SMS and e-mail") << 1 << 1 << d1 << true << "0/0/0" << "0/1/100" << 1 << 1 << true;
    QTest::newRow("e-mail only") << 0 << 1 << d1 << true << "0/0/0" << "0/998/100" << 0 << 1 << false;
    QTest::newRow("SMS only") << 1 << 0 << d1 << true << "0/0/0" << "0/1/998" << 1 << 0 << true;
    QTest::newRow("SMS delivered before") << 1 << 1 << d1 << true << "100/3/0" << "100/100/100" << 0 << 1 << false;
    QTest::newRow("SMS failed, e-mail pending") << 1 << 1 << d1 << true << "0/-1/0" << "0/-1/100" << 0 << 1 << false;
    QTest::newRow("e-mail sent, SMS pending") << 1 << 1 << d1 << true << "0/2/100" << "0/3/100" << 1 << 0 << true;
    QTest::newRow("SMS refused by the component") << 1 << 1 << QStringLiteral("Nirgends") << true << "0/0/0"
                                                  << "0/-1/100" << 0 << 1 << false;
    QTest::newRow("no SMTP settings") << 1 << 1 << d1 << false << "0/0/0" << "0/1/997" << 1 << 0 << true;
    QTest::newRow("no SMTP settings, e-mail off") << 1 << 0 << d1 << false << "0/0/0" << "0/1/998" << 1 << 0 << true;
    // "keine SMS", "keine EMail" and "keine SMTP Daten" replace no outcome.
    QTest::newRow("SMS off after a failed SMS") << 0 << 1 << d1 << true << "0/-1/0" << "0/-1/100" << 0 << 1 << false;
    QTest::newRow("e-mail off after a sent e-mail") << 1 << 0 << d1 << true << "0/2/100" << "0/3/100" << 1 << 0 << true;
    QTest::newRow("no SMTP settings after a failed e-mail") << 1 << 1 << d1 << false << "0/2/-1" << "0/3/-1" << 1 << 0
                                                            << true;
}

void TestDispatch::decisionsPerChannel()
{
    QFETCH(int, smsAktiv);
    QFETCH(int, eMailAktiv);
    QFETCH(QString, service);
    QFETCH(bool, smtpSettings);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, spoolFiles);
    QFETCH(int, mailSessions);
    QFETCH(bool, newIndex);

    sql(QStringLiteral("UPDATE Personal SET SMSAktiv = ?, EMailAktiv = ?, SMS_Anbieter = ? WHERE lfdNr = '1'"),
        {smsAktiv, eMailAktiv, service});
    if (!smtpSettings)
        sql(QStringLiteral("DELETE FROM SMTPParameter"));
    const QStringList b = before.split(u'/');
    const qint64 id = insertEvent(b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), 77);
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();

    QCOMPARE(statuses(id), after);
    QCOMPARE(outgoing().size(), spoolFiles);
    QCOMPARE(m_smtp->sessions(), mailSessions);
    const int smsId = column(id, "SMSID").toInt();
    if (newIndex) {
        QVERIFY(smsId > 0);
        QVERIFY(!outgoingFileOf(smsId).isEmpty());
    } else if (after.section(u'/', 1, 1) == before.section(u'/', 1, 1)) {
        QCOMPARE(smsId, 77); // the SMS was left alone
    } else {
        QCOMPARE(smsId, 0);
    }
    if (after.section(u'/', 1, 1) != before.section(u'/', 1, 1))
        QCOMPARE(column(id, "GesendetAn").toString(), meierTo);
    QVERIFY(m_modal->of(ModalRequest::Kind::Dialog).isEmpty());
}

void TestDispatch::smsOnlyCountsUpAtEveryTick()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();

    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/1/998"));
    const int first = column(id, "SMSID").toInt();
    QVERIFY(first > 0);

    // The first still lies untaken: counted again, not spooled again.
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/2/998"));
    QCOMPARE(column(id, "SMSID").toInt(), first);
    QCOMPARE(outgoing(), QStringList{outgoingFileOf(first)});

    // Once the daemon has taken it, the next tick queues another.
    STOP_ON_FAILURE(daemonTakes(outgoingFileOf(first)));
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/3/998"));
    const int second = column(id, "SMSID").toInt();
    QVERIFY(second > first);
    QCOMPARE(outgoing(), QStringList{outgoingFileOf(second)});
    QCOMPARE(m_smtp->sessions(), 0);
}

void TestDispatch::noPendingEventWritesNothing()
{
    insertEvent(100, 100, 100, 5);
    insertEvent(998, 998, 998);
    insertEvent(999, 999, 999);
    insertEvent(0, -1, 100, 6);
    insertEvent(0, 100, -1, 7);
    insertEvent(0, 998, 997);
    sql(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, StatusSMS, StatusEMail) VALUES ('x', 0, NULL, NULL)"));
    const QString before = tableDump();
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(tableDump(), before);
    QVERIFY(outgoing().isEmpty());
    QCOMPARE(m_smtp->sessions(), 0);
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::playDaemon(QTimer &daemon, bool sends, int reportAfterMs)
{
    playDaemon(daemon, sends, [reportAfterMs](int) { return Report{reportAfterMs, delivered}; });
}

void TestDispatch::playDaemon(QTimer &daemon, bool sends, const std::function<Report(int)> &reportOf)
{
    daemon.setInterval(100);
    connect(&daemon, &QTimer::timeout, this, [this, sends, reportOf] {
        if (!sends)
            return;
        const QStringList found = untaken();
        m_sweeps << int(found.size());
        for (const QString &name : found) {
            const int messageId = ++m_messageIds;
            STOP_ON_FAILURE(daemonSends(name, messageId));
            const Report report = reportOf(messageId);
            if (report.afterMs >= 0)
                QTimer::singleShot(report.afterMs, this, [this, messageId, report] { networkReports(messageId, report.status); });
        }
    });
    daemon.start();
}

int TestDispatch::smsQueued() const
{
    return outgoing().size() + QDir(spool("sent")).entryList(QDir::Files).size();
}

void TestDispatch::smsOutcomeThroughTheRealTimers_data()
{
    QTest::addColumn<int>("counter");     // StatusSMS before the first tick
    QTest::addColumn<bool>("daemonSends");
    QTest::addColumn<int>("reportAfterMs"); // -1: no report ever comes
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("leastQueued"); // spool files in Outgoing and Sent once it has ended
    QTest::addColumn<int>("mostQueued");

    // The daemon is stopped: the one spool file lies in Outgoing until the counter's end, and
    // is withdrawn then.
    QTest::newRow("never picked up") << 96 << false << -1 << "0/-1/998" << "Sendefehler" << 0 << 0;
    // Sent, but no status report comes: the counter's end keeps "gesendet".
    QTest::newRow("sent, never reported") << 96 << true << -1 << "0/100/998" << "gesendet" << 1 << 4;
    // Each report comes two and a half dispatch periods after its SMS, when the event has been
    // queued again: the first report ends it.
    QTest::newRow("reports slower than the dispatch") << 0 << true << 2500 << "100/100/998" << "gesendet" << 1 << 5;
}

// Dispatch every second and the component's poll on their own timers, the daemon's folders
// played by the test: the shown outcome is what the daemon did with any of the event's SMS, and
// once the event has ended no SMS is queued for it.
void TestDispatch::smsOutcomeThroughTheRealTimers()
{
    QFETCH(int, counter);
    QFETCH(bool, daemonSends);
    QFETCH(int, reportAfterMs);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    QFETCH(int, leastQueued);
    QFETCH(int, mostQueued);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 id = insertEvent(0, counter, 0);
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(200);
    QTimer daemon;
    playDaemon(daemon, daemonSends, reportAfterMs);

    QTRY_COMPARE_WITH_TIMEOUT(statuses(id), after, 10000);
    const int queued = smsQueued();
    QVERIFY2(queued >= leastQueued && queued <= mostQueued, qPrintable(QString::number(queued)));
    QTest::qWait(2500); // two more dispatch ticks
    QCOMPARE(smsQueued(), queued);
    QCOMPARE(statuses(id), after);
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 2), shown);
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::reportOfAnEarlierSms_data()
{
    QTest::addColumn<int>("retryLimit");
    // What the daemon and the network do, in order, each with the number of the SMS (0: the
    // oldest), apart by blanks: s(ent, no report yet), d(elivered: sent and confirmed), c(onfirmed after an
    // earlier s), f(ailed).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("after");
    QTest::newRow("the first delivered") << 3 << "d0" << "100/100/998";
    QTest::newRow("the first failed, below the limit") << 4 << "f0" << "0/3/998";
    QTest::newRow("the first failed, at the limit") << 3 << "f0" << "0/-1/998";
    QTest::newRow("one delivered, a later one failed at the limit") << 3 << "d1 f2" << "100/100/998";
    // A failure at the limit ends the event although an earlier SMS is still on its way; that
    // one's delivery report still turns it into "gesendet".
    QTest::newRow("one sent, a later one failed at the limit") << 3 << "s0 f2" << "0/-1/998";
    QTest::newRow("one sent, a later one failed at the limit, then confirmed")
        << 3 << "s0 f2 c0" << "100/100/998";
}

// Three SMS were queued for the event (each taken by the daemon before the next tick), the
// program started again, then the daemon's outcomes come: any of them speaks for the event, the
// counter and the retry limit as for the latest.
void TestDispatch::reportOfAnEarlierSms()
{
    QFETCH(int, retryLimit);
    QFETCH(QString, steps);
    QFETCH(QString, after);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = ?"), {retryLimit});
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    const QStringList files = threeSmsTaken(id);
    QCOMPARE(statuses(id), QStringLiteral("0/3/998"));
    const int latest = column(id, "SMSID").toInt();
    m_window.reset();
    m_window = startedWindow();

    for (const QString &step : steps.split(u' ')) {
        const int sms = step.mid(1).toInt();
        switch (step.at(0).toLatin1()) {
        case 'd':
            STOP_ON_FAILURE(daemonDelivers(files.at(sms), 60 + sms));
            break;
        case 's':
            STOP_ON_FAILURE(daemonSends(files.at(sms), 60 + sms));
            m_window->mmSMSTool()->poll();
            break;
        case 'c':
            STOP_ON_FAILURE(networkConfirms(60 + sms));
            m_window->mmSMSTool()->poll();
            break;
        case 'f':
            QVERIFY(QFile::rename(QDir(spool("checked")).filePath(files.at(sms)),
                                  QDir(spool("failed")).filePath(files.at(sms))));
            m_window->mmSMSTool()->poll();
            break;
        }
    }
    QCOMPARE(statuses(id), after);
    QCOMPARE(column(id, "SMSID").toInt(), latest);
}

void TestDispatch::counterEndWeighsEveryReport_data()
{
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QString>("atTheEnd");
    QTest::newRow("the later one sent, none failed") << false << "0/100/998";
    QTest::newRow("the later one sent, the first failed") << true << "0/-1/998";
}

// Below the retry limit a failure report ends nothing; but at the counter's end a sent SMS whose
// report has not come counts as "gesendet" only while none of the event's SMS failed, also when
// the program started again in between. A delivery report that still comes sets "gesendet".
void TestDispatch::counterEndWeighsEveryReport()
{
    QFETCH(bool, firstFails);
    QFETCH(QString, atTheEnd);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = 200"));
    const qint64 id = insertEvent(0, 97, 0);
    m_window = startedWindow();
    for (const int messageId : {71, 72}) {
        STOP_ON_FAILURE(tickSentWithoutReport(id, messageId));
        m_window->mmSMSTool()->poll();
        if (messageId == 71 && firstFails) {
            STOP_ON_FAILURE(networkReports(71, expired));
            m_window->mmSMSTool()->poll();
        }
        m_window.reset();
        m_window = startedWindow();
    }
    QCOMPARE(statuses(id), QStringLiteral("0/99/998"));

    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), atTheEnd);
    STOP_ON_FAILURE(networkConfirms(72));
    m_window->mmSMSTool()->poll();
    QCOMPARE(statuses(id), QStringLiteral("100/100/998"));
}

// The daemon sends each SMS and no status report ever comes: once the counter's end shows
// "gesendet", SMS.state keeps only the event's latest three, and those go after a day on the
// component's clock.
void TestDispatch::endedEventKeepsItsLatestSmsForADay()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    const qint64 id = insertEvent(0, 94, 0);
    QDateTime now = QDateTime::currentDateTime();
    m_window = startedWindow();
    m_window->mmSMSTool()->setClock([&now] { return now; });
    for (int tick = 0; tick < 5; ++tick)
        STOP_ON_FAILURE(tickSentWithoutReport(id, 90 + tick));
    m_window->mmSMSTool()->poll();
    QCOMPARE(statuses(id), QStringLiteral("0/99/998"));
    QCOMPARE(waitingInState(), 5);

    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/100/998"));
    QCOMPARE(waitingInState(), 3);
    now = now.addSecs(SmsComponent::KeepAfterReleaseSecs - 60);
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(waitingInState(), 3);
    now = now.addSecs(61);
    m_window->mmSMSTool()->poll();
    QCOMPARE(waitingInState(), 0);
    QCOMPARE(statuses(id), QStringLiteral("0/100/998"));
}

void TestDispatch::lateFailureAfterTheCounterEnd_data()
{
    QTest::addColumn<QString>("first"); // f(ailure report) or d(elivery report), each of another SMS
    QTest::addColumn<QString>("afterFirst");
    QTest::addColumn<QString>("afterBoth");
    QTest::newRow("failed, then delivered") << "f" << "0/-1/998" << "100/100/998";
    QTest::newRow("delivered, then failed") << "d" << "100/100/998" << "100/100/998";
}

// The counter's end showed "gesendet" because two SMS were sent and no report had come; then,
// after a restart, their reports come: a failure turns it into "Sendefehler" unless a delivery
// report came first, and a delivery report always ends it "gesendet".
void TestDispatch::lateFailureAfterTheCounterEnd()
{
    QFETCH(QString, first);
    QFETCH(QString, afterFirst);
    QFETCH(QString, afterBoth);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = 3"));
    const qint64 id = insertEvent(0, 97, 0);
    m_window = startedWindow();
    for (const int messageId : {81, 82})
        STOP_ON_FAILURE(tickSentWithoutReport(id, messageId));
    m_window->mmSMSTool()->poll();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/100/998"));
    m_window.reset();
    m_window = startedWindow();

    const auto report = [&](const QString &kind) {
        if (kind == QLatin1String("f"))
            networkReports(81, expired);
        else
            networkConfirms(82);
        m_window->mmSMSTool()->poll();
    };
    report(first);
    QCOMPARE(statuses(id), afterFirst);
    report(first == QLatin1String("f") ? QStringLiteral("d") : QStringLiteral("f"));
    QCOMPARE(statuses(id), afterBoth);
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::sentSmsTheCounterEndTrusted_data()
{
    QTest::addColumn<int>("taken");         // SMS the daemon took after the sent one, none sent
    QTest::addColumn<bool>("latestFails");  // the latest of them moves to Failed
    QTest::addColumn<QByteArray>("report"); // the report on the sent one, in the same look
    QTest::addColumn<QString>("after");
    // The failure, heard first, ends the event; the delivery still counts.
    QTest::newRow("the latest failed and the sent one delivered in one look") << 1 << true << delivered
                                                                               << "100/100/998";
    QTest::newRow("the sent one failed, many taken after it") << 4 << false << expired << "0/-1/998";
}

// The counter's end showed "gesendet" because the first SMS was sent; the daemon took the later
// ones and sent none (the modem stalled). However many it took, the sent one's report still comes
// and decides, also when it comes in one look with a failure of another; nothing stays behind.
void TestDispatch::sentSmsTheCounterEndTrusted()
{
    QFETCH(int, taken);
    QFETCH(bool, latestFails);
    QFETCH(QByteArray, report);
    QFETCH(QString, after);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = 3"));
    const qint64 id = insertEvent(0, 98 - taken, 0);
    m_window = startedWindow();
    STOP_ON_FAILURE(tickSentWithoutReport(id, 91));
    QString latest;
    for (int tick = 0; tick < taken; ++tick) {
        m_window->ovtMeldungenSenden_OnTimer();
        latest = outgoingFileOf(column(id, "SMSID").toInt());
        STOP_ON_FAILURE(daemonTakes(latest));
    }
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/100/998"));
    QCOMPARE(waitingInState(), 1 + qMin(taken, 3)); // the sent one, and the latest three on their way

    if (latestFails)
        QVERIFY(QFile::rename(QDir(spool("checked")).filePath(latest), QDir(spool("failed")).filePath(latest)));
    STOP_ON_FAILURE(networkReports(91, report));
    m_window->mmSMSTool()->poll();
    QCOMPARE(statuses(id), after);
    QCOMPARE(SmsOfEvents::events().contains(id), waitingInState() > 0);
    m_window.reset();
    const QJsonObject state = QJsonDocument::fromJson(readFile(m_folder->filePath(SmsState::fileName()))).object();
    QCOMPARE(state.value(QStringLiteral("failedReferences")).toArray().size(), 0);
}

// The watcher stopped after an event's SMS ended but before its untaken file was withdrawn (the
// row written, then killed): the next start withdraws it; an open event's file stays.
void TestDispatch::startWithdrawsWhatEndedWhileDown()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    const qint64 ended = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 open = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    const QString openFile = outgoingFileOf(column(open, "SMSID").toInt());
    QCOMPARE(untaken().size(), 2);
    m_window.reset();
    sql(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = -1 WHERE ID = ?"), {ended});

    m_window = startedWindow();
    QCOMPARE(untaken(), QStringList{openFile});
    QTRY_COMPARE_WITH_TIMEOUT(waitingInState(), 1, 3000);
}

// The failure report at the retry limit meets another program's write lock, the dispatch and
// the component's poll on their own timers: until its outcome is in the row the dispatch leaves
// the event alone (no further SMS, no count that could undo the outcome), and then it ends once
// as "Sendefehler". A failure of an SMS still on its way afterwards leaves nothing behind in
// SMS.state.
void TestDispatch::failureAtTheLimitWaitingForTheDatabase()
{
    m_modal.reset(); // nobody answers
    DbConnection::setBusyTimeoutMsForTesting(300);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = 3"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(200);
    // Before the event loop runs, so no timer comes in between.
    const QStringList files = threeSmsTaken(id);
    QCOMPARE(statuses(id), QStringLiteral("0/3/998"));

    QStringList seen;
    int mostInOutgoing = 0;
    QTimer probe;
    probe.setInterval(50);
    connect(&probe, &QTimer::timeout, this, [&] {
        mostInOutgoing = qMax(mostInOutgoing, int(outgoing().size()));
        const QString now = statuses(id);
        if (seen.isEmpty() || seen.last() != now)
            seen << now;
    });
    LockHolder lock;
    QVERIFY(lock.hold(databasePath(), 3000));
    QVERIFY(QFile::rename(QDir(spool("checked")).filePath(files.at(2)), QDir(spool("failed")).filePath(files.at(2))));
    probe.start();
    // The window's timers run meanwhile: dispatch ticks and polls under the lock.
    QTRY_VERIFY_WITH_TIMEOUT(lock.released(), 10000);
    QVERIFY(lock.waitReleased());
    QTRY_COMPARE_WITH_TIMEOUT(statuses(id), QStringLiteral("0/-1/998"), 5000);
    QTest::qWait(2500); // more ticks
    QCOMPARE(statuses(id), QStringLiteral("0/-1/998"));
    QCOMPARE(seen, (QStringList{QStringLiteral("0/3/998"), QStringLiteral("0/-1/998")}));
    QCOMPARE(mostInOutgoing, 0);

    QVERIFY(QFile::rename(QDir(spool("checked")).filePath(files.at(1)), QDir(spool("failed")).filePath(files.at(1))));
    m_window->mmSMSTool()->poll();
    QCOMPARE(statuses(id), QStringLiteral("0/-1/998"));
    m_window.reset();
    const QJsonObject state = QJsonDocument::fromJson(readFile(m_folder->filePath(SmsState::fileName()))).object();
    QCOMPARE(state.value(QStringLiteral("failedReferences")).toArray().size(), 0);
    QCOMPARE(state.value(QStringLiteral("pending")).toArray().size(), 1); // the first, still on its way
}

// Counts spool files per event text while the dispatch runs on its own timer.
class SpoolWatch : public QObject
{
public:
    explicit SpoolWatch(QString outgoing)
        : m_outgoing(std::move(outgoing))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QHash<QByteArray, int> perText;
            for (const QString &name : QDir(m_outgoing).entryList(QDir::Files)) {
                if (name.endsWith(QLatin1String(".LOCK")))
                    continue;
                const QByteArray message = readFile(QDir(m_outgoing).filePath(name));
                const QByteArray text = message.mid(message.indexOf("\n\n") + 2);
                m_mostAtOnce = qMax(m_mostAtOnce, ++perText[text]);
                m_names[text].insert(name);
            }
        });
        m_timer.start();
    }
    // The most files of one event lying in Outgoing at the same time.
    int mostAtOnce() const { return m_mostAtOnce; }
    // The most files one event had in Outgoing one after another.
    int mostInAll() const
    {
        qsizetype most = 0;
        for (const QSet<QString> &names : m_names)
            most = qMax(most, names.size());
        return int(most);
    }

private:
    QString m_outgoing;
    QTimer m_timer;
    int m_mostAtOnce = 0;
    QHash<QByteArray, QSet<QString>> m_names;
};

// The daemon stopped: each tick counts the event's SMS on ("Wiederhlg. N") but adds no second
// file while the first lies untaken; at the counter's end both events fail, their files are
// withdrawn and nothing is left waiting, so a daemon started later sends nothing of them.
void TestDispatch::outageKeepsOneSpoolFilePerEvent()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 first = insertEvent(0, 94, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 94, 0, 0, QStringLiteral("Pumpe 2"));
    SpoolWatch watch(spool("outgoing"));
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(200);

    QTRY_COMPARE_WITH_TIMEOUT(column(first, "StatusSMS").toInt(), 97, 10000);
    QCOMPARE(untaken().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(statuses(first) + u' ' + statuses(second), QStringLiteral("0/-1/998 0/-1/998"), 10000);
    // One file per event from its first tick to the end: counted, never written again.
    QCOMPARE(watch.mostAtOnce(), 1);
    QCOMPARE(watch.mostInAll(), 1);
    QCOMPARE(outgoing(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(waitingInState(), 0, 3000);
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 2), QStringLiteral("Sendefehler"));
    QVERIFY(m_modal->requests().isEmpty());
}

// The daemon comes back during the outage: its first look finds one file per open event, and
// the reports end both as delivered.
void TestDispatch::daemonBackDuringAnOutage()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 first = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(200);
    QTRY_VERIFY_WITH_TIMEOUT(column(first, "StatusSMS").toInt() >= 3 && column(second, "StatusSMS").toInt() >= 3,
                             10000);

    QTimer daemon;
    playDaemon(daemon, true, 300);
    QTRY_COMPARE_WITH_TIMEOUT(statuses(first) + u' ' + statuses(second), QStringLiteral("100/100/998 100/100/998"),
                              10000);
    QCOMPARE(m_sweeps.value(0), 2);
    QVERIFY(m_modal->requests().isEmpty());
}

// The person on duty changes during the outage: the file waiting for the one before is replaced,
// so the one file in Outgoing goes to the person now on duty.
void TestDispatch::personOnDutyChangesDuringAnOutage()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 id = insertEvent(0, 0, 0);
    SpoolWatch watch(spool("outgoing"));
    m_window = startedWindow();
    QTRY_COMPARE_WITH_TIMEOUT(column(id, "StatusSMS").toInt(), 2, 10000);
    QCOMPARE(untaken().size(), 1);
    QCOMPARE(recipientOf(untaken().first()), QStringLiteral("To: 491711234567"));

    g_now = at("2026-12-14 10:31:00");
    QTRY_COMPARE_WITH_TIMEOUT(column(id, "GesendetAn").toString(), schulzTo, 5000);
    const int counter = column(id, "StatusSMS").toInt();
    QTRY_VERIFY_WITH_TIMEOUT(column(id, "StatusSMS").toInt() > counter, 5000);
    QCOMPARE(untaken().size(), 1);
    QCOMPARE(recipientOf(untaken().first()), QStringLiteral("To: 491727654321"));
    QCOMPARE(outgoingFileOf(column(id, "SMSID").toInt()), untaken().first());
    QCOMPARE(watch.mostAtOnce(), 1);
    QCOMPARE(watch.mostInAll(), 2); // Meier's, then Schulz's
    m_window.reset();
    QCOMPARE(waitingInState(), 1);
}

// smsd has copied the event's file to its checked folder and not yet unlinked it in Outgoing
// when the person on duty changes: the file is its own, so the new person gets a new one and the
// held one keeps waiting. At the event's end smsd has read the replacement but not yet locked it
// in checked: the withdrawal wins and smsd's open finds nothing. The held one goes out, and its
// delivery report still counts for the event.
void TestDispatch::fileTheDaemonHoldsIsLeftAlone()
{
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    const QString held = outgoingFileOf(column(id, "SMSID").toInt());
    QVERIFY(!held.isEmpty());
    const QByteArray heldBytes = readFile(QDir(spool("outgoing")).filePath(held));
    SmsdTake holding(spool("outgoing"), spool("checked"), held);
    QVERIFY(holding.to(SmsdTake::Copied));

    g_now = at("2026-12-14 10:31:00");
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/2/998"));
    const QString replacement = outgoingFileOf(column(id, "SMSID").toInt());
    QVERIFY(!replacement.isEmpty() && replacement != held);
    QCOMPARE(recipientOf(replacement), QStringLiteral("To: 491727654321"));
    SmsdTake reading(spool("outgoing"), spool("checked"), replacement);
    QVERIFY(reading.to(SmsdTake::Read));

    sql(QStringLiteral("UPDATE Einsatz SET Bediener = '0'"));
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("999/999/998"));
    QVERIFY(holding.whole());
    QVERIFY(!reading.whole());
    QCOMPARE(outgoing(), QStringList());
    QCOMPARE(QDir(spool("checked")).entryList(QDir::Files | QDir::Hidden), QStringList{held});
    QCOMPARE(readFile(QDir(spool("checked")).filePath(held)), heldBytes);
    QCOMPARE(waitingInState(), 1);

    STOP_ON_FAILURE(daemonDelivers(held, 81));
    QCOMPARE(statuses(id), QStringLiteral("100/100/998"));
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::failureReportsSlowerThanTheDispatch_data()
{
    QTest::addColumn<int>("deliveredMessage"); // the one message the network delivers; 0: none
    QTest::addColumn<QString>("after");
    QTest::newRow("every report a failure") << 0 << "0/-1/998";
    // The second SMS is confirmed after the first one's failure has ended the event.
    QTest::newRow("a delivery report after the failure") << 2 << "100/100/998";
}

// Dispatch every second, the network reporting each SMS three periods after it was sent: the
// failure report at the retry limit ends the event although later SMS are on their way, and it
// never shows "gesendet" unless one of them is confirmed.
void TestDispatch::failureReportsSlowerThanTheDispatch()
{
    QFETCH(int, deliveredMessage);
    QFETCH(QString, after);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    sql(QStringLiteral("UPDATE Telefon SET WahlWiederholung = 3"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(200);
    QTimer daemon;
    playDaemon(daemon, true, [deliveredMessage](int messageId) {
        return messageId == deliveredMessage ? Report{4500, delivered} : Report{3000, expired};
    });
    QList<int> seen;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, this, [&] {
        const int status = column(id, "StatusSMS").toInt();
        if (seen.isEmpty() || seen.last() != status)
            seen << status;
    });
    probe.start();

    QTRY_COMPARE_WITH_TIMEOUT(statuses(id), after, 15000);
    QTest::qWait(3500); // the reports of the SMS still on their way, and more ticks
    QCOMPARE(statuses(id), after);
    const auto text = [&seen] {
        QStringList list;
        for (const int status : std::as_const(seen))
            list << QString::number(status);
        return list.join(u' ');
    };
    QVERIFY2(seen.contains(-1), qPrintable(text()));
    // "gesendet" only after the failure, and only through the delivery report.
    const qsizetype sentAt = seen.indexOf(100);
    QVERIFY2(deliveredMessage ? sentAt > seen.indexOf(-1) : sentAt < 0, qPrintable(text()));
    QVERIFY(m_modal->requests().isEmpty());
}

// Without status reports the daemon's Sent file is the outcome: sent within a fraction of the
// dispatch period, it is seen before the next tick queues again, whenever the component's own
// look at its folders comes.
void TestDispatch::sentWithoutReportIsNotRepeated()
{
    STOP_ON_FAILURE(writeSmsIni(false));
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 2, Fehlerintervall = 1"));
    const qint64 first = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    m_window = startedWindow();
    QCOMPARE(m_window->mmSMSTool()->pollInterval(), 5000);
    QTimer daemon;
    playDaemon(daemon, true, -1);
    QTRY_COMPARE_WITH_TIMEOUT(statuses(first) + u' ' + statuses(second), QStringLiteral("100/100/998 100/100/998"),
                              15000);
    QTest::qWait(4500); // two more ticks
    QCOMPARE(m_messageIds, 2);
    QCOMPARE(smsQueued(), 2);
}

void TestDispatch::reportOfTheNewSmsDuringTheMailWaitIsKept()
{
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    bool reported = false;
    m_smtp->setBeforeAccept([&] {
        // The SMS of this very dispatch is delivered while the mail server keeps the client waiting.
        const QStringList files = outgoing();
        QCOMPARE(files.size(), 1);
        STOP_ON_FAILURE(daemonDelivers(files.first(), 31));
        reported = true;
    });
    m_window->ovtMeldungenSenden_OnTimer();
    QVERIFY(reported);
    QCOMPARE(statuses(id), QStringLiteral("100/100/100"));
    QVERIFY(column(id, "SMSID").toInt() > 0);
    QCOMPARE(column(id, "GesendetAn").toString(), meierTo);

    m_window->ovtMeldungenSenden_OnTimer(); // settled: nothing goes out again
    QVERIFY(outgoing().isEmpty());
    QCOMPARE(m_smtp->sessions(), 1);
}

void TestDispatch::reportOfALaterEventDuringTheMailWaitIsKept()
{
    // Both SMS went out at an earlier tick; both e-mails are still to go.
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 0 WHERE lfdNr = '1'"));
    const qint64 first = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(outgoing().size(), 2);
    sql(QStringLiteral("UPDATE Personal SET EMailAktiv = 1 WHERE lfdNr = '1'"));
    sql(QStringLiteral("UPDATE Meldungsevent SET StatusEMail = 0"));

    // Both SMS are dispatched again before the first mail session (their files still lie
    // untaken, so counted); the second event's is delivered while that session waits.
    int secondIndex = 0;
    m_smtp->setBeforeAccept([&] {
        if (!m_smtp->subjects().isEmpty())
            return;
        secondIndex = column(second, "SMSID").toInt();
        STOP_ON_FAILURE(daemonDelivers(outgoingFileOf(secondIndex), 32));
    });
    m_window->ovtMeldungenSenden_OnTimer();

    QVERIFY(secondIndex > 0);
    QCOMPARE(statuses(first), QStringLiteral("0/2/100"));
    QCOMPARE(statuses(second), QStringLiteral("100/100/100"));
    QCOMPARE(column(second, "SMSID").toInt(), secondIndex);
    QCOMPARE(outgoing().size(), 1); // the first event's file, untaken since the first tick
    QVERIFY(!outgoingFileOf(column(first, "SMSID").toInt()).isEmpty());
    QCOMPARE(m_smtp->subjects(), (QList<QByteArray>{"Pumpe 1", "Pumpe 2"}));
}

// A mail server that answers every step late, and a reports folder that holds a link to
// /dev/zero and one to a FIFO: when the first mail session of the tick connects, the SMS of
// every pending event is already queued, and reports still come through the folder.
void TestDispatch::slowMailServerHoldsNoSmsBack()
{
    const QString fifo = m_folder->filePath(QStringLiteral("spool/fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList links{spool("report/zero"), spool("report/pipe")};
    QCOMPARE(::symlink("/dev/zero", QFile::encodeName(links.at(0)).constData()), 0);
    QCOMPARE(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(links.at(1)).constData()), 0);
    QList<qint64> ids;
    for (int i = 1; i <= 3; ++i)
        ids << insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe %1").arg(i));
    m_window = startedWindow();
    m_window->mmSMSTool()->setPollInterval(100); // the component looks at its folders during the waits
    m_smtp->setReplyDelayMs(100);

    int connections = 0;
    QStringList notQueued;
    m_smtp->setOnConnect([&] {
        if (connections++ > 0)
            return;
        for (const qint64 id : std::as_const(ids)) {
            const int index = column(id, "SMSID").toInt();
            if (index <= 0 || outgoingFileOf(index).isEmpty() || column(id, "StatusSMS").toInt() != 1)
                notQueued << QString::number(id);
        }
        STOP_ON_FAILURE(daemonDelivers(outgoingFileOf(column(ids.first(), "SMSID").toInt()), 51));
    });
    m_window->ovtMeldungenSenden_OnTimer();

    QCOMPARE(connections, 3);
    QCOMPARE(notQueued, QStringList());
    QCOMPARE(statuses(ids.at(0)), QStringLiteral("100/100/100"));
    QCOMPARE(statuses(ids.at(1)), QStringLiteral("0/1/100"));
    QCOMPARE(statuses(ids.at(2)), QStringLiteral("0/1/100"));
    QCOMPARE(m_smtp->subjects(), (QList<QByteArray>{"Pumpe 1", "Pumpe 2", "Pumpe 3"}));
    for (const QString &link : links)
        QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(link)); // left where they are
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::refusedEmailIsASendError()
{
    m_smtp->setRefuseRecipients(true);
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/1/-1"));
    const QList<ModalRequest> boxes = m_modal->of(ModalRequest::Kind::MessageBox);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(
                 QStringLiteral("SMTP service error, impromper response code. Code should have been: 250 Code recieved: 550")),
             qPrintable(boxes.first().text));

    m_window->ovtMeldungenSenden_OnTimer(); // the SMS goes on, the e-mail is not tried again
    QCOMPARE(statuses(id), QStringLiteral("0/2/-1"));
    QCOMPARE(m_smtp->sessions(), 1);
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 3), QStringLiteral("Sendefehler"));
}

void TestDispatch::refusedForNowIsTriedAgain_data()
{
    QTest::addColumn<QString>("replies");            // to the "rcpt to:" commands, as SmtpSink takes them
    QTest::addColumn<QVariantList>("went");          // StatusEMail, each value it went through
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("shown");

    QTest::newRow("450 twice, then taken") << "450,450" << QVariantList{0, 1, 2, 100} << 1 << "gesendet";
    QVariantList always{0};
    for (int tried = 1; tried < EMailTries; ++tried)
        always << tried;
    always << -1;
    QTest::newRow("450 always") << "450*" << always << 0 << "Sendefehler";
    QTest::newRow("550") << "550*" << QVariantList{0, -1} << 0 << "Sendefehler";
}

// A real mail server (aiosmtpd) that refuses the recipient, the dispatch every second on the
// window's own timer and its clock running 80 times faster, so that a minute passes between two
// ticks: a refusal for now leaves the e-mail pending, shown as not sent, and the next ticks send
// it again until it is taken or its tries are spent; a refusal for good ends it. The SMS goes
// on at every tick meanwhile.
void TestDispatch::refusedForNowIsTriedAgain()
{
    QFETCH(QString, replies);
    QFETCH(QVariantList, went);
    QFETCH(int, messages);
    QFETCH(QString, shown);
    SmtpSink sink;
    STOP_ON_FAILURE(mailThrough(sink, replies));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 id = insertEvent(0, 0, 0);
    g_now = at("2026-12-14 10:00:00");
    g_clockSpeed = 80;
    g_clockRunning.start();

    QVariantList seen;
    QString shownWhilePending;
    QTimer probe; // looks in whatever event loop runs, the mail session's wait included
    probe.setInterval(50);
    connect(&probe, &QTimer::timeout, this, [&] {
        const QVariant status = column(id, "StatusEMail");
        if (!seen.isEmpty() && seen.last() == status)
            return;
        seen << status;
        if (status.toInt() == 1 && m_window) {
            m_window->ovtErrorRefresh_OnTimer();
            shownWhilePending = m_window->grdMess()->cellText(0, 3);
        }
    });
    probe.start();
    m_window = startedWindow();

    QTRY_COMPARE_WITH_TIMEOUT(column(id, "StatusEMail"), went.last(), 30000);
    QTest::qWait(2500); // two more dispatch ticks: nothing more goes out
    QCOMPARE(seen, went);
    QCOMPARE(sink.recipientCommands(), went.size() - 1);
    QCOMPARE(sink.messageCount(), messages);
    if (went.contains(1))
        QCOMPARE(shownWhilePending, QStringLiteral("Wiederhlg. 1"));
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 3), shown);
    QVERIFY2(column(id, "StatusSMS").toInt() >= went.size() - 1, qPrintable(statuses(id)));
}

// The tries made are in the row: a watcher started again goes on counting from there. When an
// e-mail was last tried the watcher keeps only while it runs: its first try after a start comes
// at once.
void TestDispatch::triesGoOnAfterARestart()
{
    SmtpSink sink;
    STOP_ON_FAILURE(mailThrough(sink, QStringLiteral("450*")));
    sql(QStringLiteral("UPDATE Personal SET SMSAktiv = 0 WHERE lfdNr = '1'"));
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    for (int tick = 0; tick < 3; ++tick) {
        m_window->ovtMeldungenSenden_OnTimer();
        g_now = g_now.addSecs(EMailRetrySeconds);
    }
    QCOMPARE(statuses(id), QStringLiteral("0/998/3"));

    m_window.reset();
    gcnWatcher().close();
    g_now = g_now.addSecs(-EMailRetrySeconds); // started again within the minute of the last try
    m_window = startedWindow();
    for (int tick = 3; tick < EMailTries - 1; ++tick) {
        m_window->ovtMeldungenSenden_OnTimer();
        g_now = g_now.addSecs(EMailRetrySeconds);
    }
    QCOMPARE(statuses(id), QStringLiteral("0/998/%1").arg(EMailTries - 1));
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/998/-1"));
    g_now = g_now.addSecs(EMailRetrySeconds);
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(sink.recipientCommands(), EMailTries);
    QCOMPARE(sink.messageCount(), 0);
}

// Dispatch every second on the window's own timer, the clock standing: a refused try is not
// repeated within the minute, however many ticks come, and is at its end.
void TestDispatch::refusedForNowWaitsAMinute()
{
    SmtpSink sink;
    STOP_ON_FAILURE(mailThrough(sink, QStringLiteral("450*")));
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 id = insertEvent(0, 0, 0);
    const QDateTime firstTry = g_now;
    m_window = startedWindow();
    QTRY_COMPARE_WITH_TIMEOUT(column(id, "StatusEMail").toInt(), 1, 5000);

    g_now = firstTry.addSecs(EMailRetrySeconds - 1);
    QTest::qWait(3000); // more ticks
    QCOMPARE(sink.recipientCommands(), 1);
    QCOMPARE(column(id, "StatusEMail").toInt(), 1);
    QVERIFY2(column(id, "StatusSMS").toInt() >= 3, qPrintable(statuses(id))); // the SMS went on

    g_now = firstTry.addSecs(EMailRetrySeconds);
    QTRY_COMPARE_WITH_TIMEOUT(column(id, "StatusEMail").toInt(), 2, 5000);
    QCOMPARE(sink.recipientCommands(), 2);
}

void TestDispatch::eventDuringASlowMailSessionGetsItsSms_data()
{
    QTest::addColumn<bool>("nobodyFromThen");
    QTest::addColumn<QString>("raisedInWait");  // Status/StatusSMS/StatusEMail of the new event
    QTest::addColumn<QString>("earlierAtEnd");  // of the two events the first dispatch mails
    QTest::addColumn<QString>("raisedAtEnd");
    QTest::addColumn<QList<QByteArray>>("mails");

    QTest::newRow("somebody on duty") << false << "0/1/0" << "" << "" << QList<QByteArray>{"Pumpe 1", "Pumpe 2", "Halle 3 Alarm"};
    // The running dispatch still mails its events to the person on duty when it began; the
    // next tick marks them, as it would have without the overlap.
    QTest::newRow("nobody on duty from then on") << true << "999/999/999" << "999/999/100" << "999/999/999"
                                                 << QList<QByteArray>{"Pumpe 1", "Pumpe 2"};
}

// Through the window's own timers (both every second) and a mail server that answers every
// step late: an event a trigger raises while the first mail session is open has its SMS queued
// within a dispatch period of its row, and the earlier events' SMS are queued again meanwhile.
// The e-mails go out once each, in order; the new event's after the running dispatch.
void TestDispatch::eventDuringASlowMailSessionGetsItsSms()
{
    QFETCH(bool, nobodyFromThen);
    QFETCH(QString, raisedInWait);
    QFETCH(QString, earlierAtEnd);
    QFETCH(QString, raisedAtEnd);
    QFETCH(QList<QByteArray>, mails);

    const QString watched = m_folder->filePath(QStringLiteral("spool/halle3.alarm"));
    sql(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                       "VALUES (1, 'Halle 3 Alarm', 1, ?, 1, 1)"),
        {watched});
    sql(QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1"));
    const qint64 first = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    const qint64 raised = second + 1;
    m_smtp->setReplyDelayMs(700); // a session takes about five seconds

    QElapsedTimer clock;
    qint64 rowAt = -1;
    struct Seen
    {
        qint64 at = -1;
        bool firstSessionOpen = false;
        QString raised;
        int earlierCounter = 0;
    } seen;
    m_smtp->setOnConnect([&] {
        if (m_smtp->sessions() != 1)
            return;
        QTimer::singleShot(300, m_window.get(), [&] {
            if (nobodyFromThen)
                sql(QStringLiteral("UPDATE Einsatz SET Bediener = '0'"));
            STOP_ON_FAILURE(writeFile(watched, "Alarm"));
        });
    });
    // Looks in whatever event loop runs, the mail session's wait included.
    QTimer probe;
    probe.setInterval(50);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (seen.at >= 0)
            return;
        if (rowAt < 0 && eventExists(raised))
            rowAt = clock.elapsed();
        if (rowAt < 0)
            return;
        const bool handled = nobodyFromThen ? column(raised, "Status").toInt() == 999
                                            : !outgoingFileOf(column(raised, "SMSID").toInt()).isEmpty();
        if (!handled)
            return;
        seen.at = clock.elapsed();
        seen.firstSessionOpen = m_smtp->sessions() == 1 && m_smtp->subjects().isEmpty();
        seen.raised = statuses(raised);
        seen.earlierCounter = qMin(column(first, "StatusSMS").toInt(), column(second, "StatusSMS").toInt());
    });
    clock.start();
    probe.start();
    m_window = startedWindow();

    const auto finished = [&] {
        if (m_smtp->subjects().size() < mails.size())
            return false;
        return earlierAtEnd.isEmpty() || (statuses(first) == earlierAtEnd && statuses(raised) == raisedAtEnd);
    };
    QTRY_VERIFY_WITH_TIMEOUT(finished(), 40000);
    QVERIFY2(seen.at >= 0, "the new event was never handled");
    QVERIFY2(seen.firstSessionOpen, "the new event waited for the first mail session");
    // Its row comes with a trigger tick; one dispatch period later its SMS is queued.
    QVERIFY2(seen.at - rowAt <= 1000 + 2000, qPrintable(QString::number(seen.at - rowAt)));
    QCOMPARE(seen.raised, raisedInWait);
    if (!nobodyFromThen)
        QVERIFY2(seen.earlierCounter >= 2, "the earlier SMS were not queued again during the session");
    QCOMPARE(m_smtp->subjects(), mails);
    QCOMPARE(m_smtp->sessions(), mails.size());
    QCOMPARE(column(raised, "GesendetAn").toString(), nobodyFromThen ? QString() : meierTo);
    QVERIFY(m_modal->requests().isEmpty());
}

void TestDispatch::tickDuringARunningDispatch_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("spooled");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("smsAfterNextTick");
    // The mail pass waits: the tick counts the SMS once more (its file still lies untaken), and
    // sends no e-mail.
    QTest::newRow("waiting for the mail server") << "mail wait" << "0/2/100" << 1 << 0 << 3;
    QTest::newRow("showing a message of the mail session") << "mail box" << "0/2/-1" << 1 << 1 << 3;
    // The SMS pass waits (its refused write's dialog): the tick is skipped. Both writes are
    // refused and made at the next tick, which queues the SMS once more.
    QTest::newRow("showing the dialog of the SMS pass") << "sms dialog" << "0/0/0" << 1 << 2 << 2;
    // A tick in the mail wait meets the lock: the tick that comes during its dialog is skipped.
    // Its SMS write and the e-mail's are made at the next tick.
    QTest::newRow("showing the dialog of an SMS pass in the mail wait") << "nested sms dialog" << "0/1/0" << 1 << 2 << 3;
}

// What a tick does when it runs during each wait of a dispatch; when ticks arrive is shown
// through the real timers above.
void TestDispatch::tickDuringARunningDispatch()
{
    QFETCH(QString, during);
    QFETCH(QString, after);
    QFETCH(int, spooled);
    QFETCH(int, shown);
    QFETCH(int, smsAfterNextTick);
    const qint64 id = insertEvent(0, 0, 0);
    if (during.endsWith(QLatin1String("sms dialog")))
        DbConnection::setBusyTimeoutMsForTesting(300);
    m_window = startedWindow();
    int nestedTicks = 0;
    const auto nestedTick = [&] {
        if (nestedTicks++ > 0)
            return; // one is enough; a dispatch that did nest would otherwise go on nesting
        m_window->ovtMeldungenSenden_OnTimer();
    };
    LockHolder lock;
    bool locked = true;
    if (during == QLatin1String("mail box")) {
        m_smtp->setRefuseRecipients(true);
        m_modal->setAnswer([&](const ModalRequest &request) {
            if (request.kind == ModalRequest::Kind::MessageBox)
                nestedTick();
            return ModalRecorder::defaultAnswer(request);
        });
    } else if (during == QLatin1String("sms dialog")) {
        m_modal->setAnswer(ModalRecorder::errorDialogAnswer(2, nestedTick));
        QVERIFY(lock.hold(databasePath(), 1500));
    } else if (during == QLatin1String("nested sms dialog")) {
        int ticks = 0;
        m_modal->setAnswer(ModalRecorder::errorDialogAnswer(2, [&, ticks]() mutable {
            if (ticks++ == 0)
                m_window->ovtMeldungenSenden_OnTimer();
        }));
        m_smtp->setBeforeAccept([&] {
            locked = lock.hold(databasePath(), 1500);
            nestedTick();
        });
    } else {
        m_smtp->setBeforeAccept(nestedTick);
    }
    m_window->ovtMeldungenSenden_OnTimer();

    QVERIFY(nestedTicks > 0);
    QCOMPARE(statuses(id), after);
    QCOMPARE(outgoing().size(), spooled);
    QCOMPARE(m_smtp->sessions(), 1);
    // No second session found the connection busy.
    QCOMPARE(m_modal->requests().size(), shown);

    QVERIFY(locked);
    if (during.endsWith(QLatin1String("sms dialog")))
        QVERIFY(lock.waitReleased());
    m_window->ovtMeldungenSenden_OnTimer(); // the guard is free again afterwards
    QCOMPARE(column(id, "StatusSMS").toInt(), smsAfterNextTick);
    QCOMPARE(m_smtp->sessions(), 1);
}

void TestDispatch::fileTriggerReachesThePersonOnDuty()
{
    SmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.error()));
    sql(QStringLiteral("UPDATE SMTPParameter SET Port = ?"), {sink.portText()});
    const QString watched = m_folder->filePath(QStringLiteral("spool/halle3.alarm"));
    sql(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                       "VALUES (1, 'Störung Halle 3', 1, ?, 1, 1)"),
        {watched});
    m_window = startedWindow();

    // Trigger: the file appears.
    m_window->ovtCheckEvents_OnTimer();
    QCOMPARE(TestDatabase::sqlite3(databasePath(), QStringLiteral("SELECT count(*) FROM Meldungsevent;")).trimmed(),
             QStringLiteral("0"));
    STOP_ON_FAILURE(writeFile(watched, "Alarm"));
    m_window->ovtCheckEvents_OnTimer();
    const qint64 id = column(1, "ID").toLongLong();
    QCOMPARE(id, qint64(1));
    QCOMPARE(statuses(id), QStringLiteral("0/0/0"));

    // Dispatch: a spool file for the daemon and a message on the mail server.
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/1/100"));
    const int index = column(id, "SMSID").toInt();
    const QString file = outgoingFileOf(index);
    QVERIFY(!file.isEmpty());
    QCOMPARE(readFile(QDir(spool("outgoing")).filePath(file)), QByteArray("To: 491711234567\nReport: yes\n\nSt\xf6rung Halle 3"));
    QCOMPARE(sink.messageCount(), 1);
    QCOMPARE(sink.saved(1, "envelope"),
             QByteArray("helo:localhost\nfrom:sentivo@localhost\nto:hans.meier@localhost\n"));
    QVERIFY2(sink.saved(1, "headers").startsWith("Subject:Störung Halle 3\n"), sink.saved(1, "headers").constData());

    // Delivery report: the SMS and the whole event are delivered.
    STOP_ON_FAILURE(daemonDelivers(file, 117));
    QCOMPARE(statuses(id), QStringLiteral("100/100/100"));
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 1), QStringLiteral("Störung Halle 3"));
    QCOMPARE(m_window->grdMess()->cellText(0, 2), QStringLiteral("gesendet"));
    QCOMPARE(m_window->grdMess()->cellText(0, 3), QStringLiteral("gesendet"));
    QCOMPARE(m_window->grdMess()->cellText(0, 4), meierTo);

    m_window->ovtMeldungenSenden_OnTimer(); // settled: nothing more goes out
    QVERIFY(outgoing().isEmpty());
    QCOMPARE(sink.messageCount(), 1);
    QVERIFY(m_modal->requests().isEmpty());
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"

void TestDispatch::emptyAddressIsASendError_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("no domain") << QStringLiteral("hans.meier");
}

// Without a recipient nothing is sent, and the e-mail does not show as sent.
void TestDispatch::emptyAddressIsASendError()
{
    QFETCH(QString, address);
    sql(QStringLiteral("UPDATE Personal SET EMailAdresse = ? WHERE lfdNr = '1'"), {address});
    const qint64 id = insertEvent(0, 0, 0);
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(id), QStringLiteral("0/1/-1"));
    QCOMPARE(m_smtp->sessions(), 0);
    QVERIFY(m_modal->requests().isEmpty());
    m_window->ovtErrorRefresh_OnTimer();
    QCOMPARE(m_window->grdMess()->cellText(0, 3), QStringLiteral("Sendefehler"));
}

// Nobody at the desk: the socket error's box shows but holds nothing, each e-mail's try ends
// within its own dispatch and a later tick tries again, and the SMS go on.
void TestDispatch::mailServerDownHoldsNothingUnattended()
{
    m_modal.reset(); // nobody answers
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    sql(QStringLiteral("UPDATE SMTPParameter SET Port = ?"), {QString::number(port)});
    const qint64 first = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    const qint64 second = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 2"));
    m_window = startedWindow();

    QElapsedTimer took;
    took.start();
    m_window->ovtMeldungenSenden_OnTimer();
    QVERIFY2(took.elapsed() < 5000, QByteArray::number(took.elapsed()).constData());
    QCOMPARE(statuses(first), QStringLiteral("0/1/1"));
    QCOMPARE(statuses(second), QStringLiteral("0/1/1"));
    QCOMPARE(outgoing().size(), 2);
    // One box of the kind on the screen, the second in the protocol file.
    QCOMPARE(shownBoxes(), QStringList{QStringLiteral("Winsock Error|Winsock Error number 10061\r\nConnection is forcefully rejected")});
    QVERIFY(readFile(m_folder->filePath(QStringLiteral("tst_dispatch.EPT"))).contains("Winsock Error number 10061"));

    // The next tick works again: the SMS are counted anew (their files still lie untaken), the
    // e-mails, refused for now, are tried again a minute after their last try.
    g_now = g_now.addSecs(EMailRetrySeconds);
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(first), QStringLiteral("0/2/2"));
    QCOMPARE(statuses(second), QStringLiteral("0/2/2"));
    QCOMPARE(outgoing().size(), 2);
}

// Another program holds the write lock longer than the busy timeout, once while the triggers
// are checked and once while the events go out. With nobody answering the error dialog,
// every event is raised once it can be written, and every message goes out once: the outcomes
// the database refused are written at the next tick, not sent again.
void TestDispatch::writeLockPastTheBusyTimeoutLosesNothing()
{
    m_modal.reset(); // nobody answers
    DbConnection::setBusyTimeoutMsForTesting(300);
    QStringList watched;
    for (int i = 1; i <= 3; ++i) {
        watched << m_folder->filePath(QStringLiteral("spool/halle%1.alarm").arg(i));
        sql(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                           "VALUES (?, ?, 1, ?, 1, 1)"),
            {i, QStringLiteral("Störung Halle %1").arg(i), watched.last()});
    }
    m_window = startedWindow();
    m_window->ovtCheckEvents_OnTimer();
    const auto eventCount = [&] {
        return TestDatabase::sqlite3(databasePath(), QStringLiteral("SELECT count(*) FROM Meldungsevent;")).trimmed();
    };

    // The check meets the lock: nothing is written, the dialog shows without waiting.
    for (const QString &file : watched)
        writeFile(file, "Alarm");
    LockHolder checkLock;
    QVERIFY(checkLock.hold(databasePath(), 1500));
    m_window->ovtCheckEvents_OnTimer();
    QVERIFY(ErrorDialog::current() && ErrorDialog::current()->isVisible());
    m_window->ovtMeldungenSenden_OnTimer(); // reading goes on under the lock: nothing pending yet
    QCOMPARE(eventCount(), QStringLiteral("0"));
    QVERIFY(checkLock.waitReleased());
    m_window->ovtCheckEvents_OnTimer();
    QCOMPARE(eventCount(), QStringLiteral("3"));
    m_window->ovtCheckEvents_OnTimer(); // raised once each
    QCOMPARE(eventCount(), QStringLiteral("3"));

    // The dispatch meets the lock: messages go out, their outcomes wait.
    LockHolder sendLock;
    QVERIFY(sendLock.hold(databasePath(), 2500));
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(m_smtp->sessions(), 3);
    QCOMPARE(outgoing().size(), 3);
    QVERIFY(sendLock.waitReleased());
    m_window->ovtMeldungenSenden_OnTimer();
    for (qint64 id = 1; id <= 3; ++id) {
        // Written at the second tick, and the SMS counted once more as every unconfirmed one is
        // (its file still lies untaken: not spooled again).
        QCOMPARE(statuses(id), QStringLiteral("0/2/100"));
        QCOMPARE(column(id, "GesendetAn").toString(), meierTo);
    }
    QCOMPARE(m_smtp->sessions(), 3); // no e-mail twice
    QCOMPARE(outgoing().size(), 3);

    // A delivery report meets the lock: the component has let go of it, the watcher keeps it.
    const QString firstFile = outgoingFileOf(column(1, "SMSID").toInt());
    QVERIFY(!firstFile.isEmpty());
    LockHolder reportLock;
    QVERIFY(reportLock.hold(databasePath(), 1500));
    daemonDelivers(firstFile, 41);
    QCOMPARE(statuses(1), QStringLiteral("0/2/100"));
    QVERIFY(reportLock.waitReleased());
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(1), QStringLiteral("100/100/100"));
    QCOMPARE(statuses(2), QStringLiteral("0/3/100"));
    QCOMPARE(outgoing().size(), 2); // the delivered SMS was not queued again
    QVERIFY(ErrorDialog::current()->isVisible()); // still there for the morning
    const QByteArray protocol = readFile(m_folder->filePath(QStringLiteral("tst_dispatch.EPT")));
    QVERIFY(protocol.count("P R O B L E M - R E P O R T") >= 2);
    QVERIFY(protocol.contains("Status update")); // the writes did meet the lock
}

// A mail server that floods the connection costs one e-mail, not the watcher; a 10,000-character
// message goes out in header lines a server takes.
void TestDispatch::floodingPeerAndLongTextUnattended()
{
    m_modal.reset(); // nobody answers
    m_smtp->setFloodGreeting(true);
    const qint64 flooded = insertEvent(0, 0, 0, 0, QStringLiteral("Pumpe 1"));
    m_window = startedWindow();
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(flooded), QStringLiteral("0/1/-1"));
    const QStringList boxes = shownBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Error|SMTP service error, response too long. Received: 220 xxx")),
             qPrintable(boxes.first().left(100)));
    QVERIFY(boxes.first().size() < 300);

    m_smtp->setFloodGreeting(false);
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("Druck in Leitung %1 zu hoch; ").arg(text.size());
    text.truncate(10000);
    const qint64 longText = insertEvent(0, 0, 0, 0, text);
    m_window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(statuses(longText), QStringLiteral("0/1/100"));
    QCOMPARE(m_smtp->subjects(), QList<QByteArray>{text.toUtf8()});
    QVERIFY2(m_smtp->longestLine() <= 78, QByteArray::number(m_smtp->longestLine()).constData());
    QCOMPARE(statuses(flooded), QStringLiteral("0/2/-1"));
}
