/*
 * Each test stores rows in Meldungsevent through the shared gcnWatcher() connection, feeds
 * mmSMSTool_MessageSent a report and compares the table, read back as text, with what it expects.
 * initTestCase installs the program folder and the modal handler before it makes and opens the
 * database. init then empties the table, the error state and m_shown, so that no test sees rows or
 * dialogs of the one before. The last test drives a real SmsComponent over spool folders, where
 * moving the queued file stands in for the daemon.
 */
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "SmsComponent.h"
#include "SmsReport.h"
#include "SmsSettings.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "modSMS.h"
#include "modSVGlobal.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Events as "StatusSMS/SMSID/Status" separated by blanks, in ID order.
using EventList = QString;

void insertEvents(const EventList &events)
{
    // Empty parts are skipped, so an empty list inserts no row and doubled blanks do no harm.
    const QStringList rows = events.split(u' ', Qt::SkipEmptyParts);
    for (const QString &row : rows) {
        // "4/7/0" gives StatusSMS 4, SMSID 7 and Status 0. All three parts must be there, because
        // at() has no fallback for a missing one. The other columns get the same fixed values in
        // each row.
        const QStringList v = row.split(u'/');
        gcnWatcher().execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                            "StatusEMail, GesendetAn, SMSID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {QStringLiteral("Pumpe 3 ausgefallen"), v.at(2).toInt(), QStringLiteral("14.12.2026 09:05:03 "),
                              v.at(0).toInt(), 998, QStringLiteral("Meier, Hans "), v.at(1).toInt()});
    }
}

EventList storedEvents()
{
    QStringList rows;
    // The text has the format insertEvents() reads, so a table no report touched compares equal to
    // its input. The order by ID keeps rows in the order they were inserted.
    Recordset rs = gcnWatcher().openRecordset(QStringLiteral("SELECT StatusSMS, SMSID, Status FROM Meldungsevent ORDER BY ID"));
    while (!rs.isEOF()) {
        rows << rs.value(0).toString() + u'/' + rs.value(1).toString() + u'/' + rs.value(2).toString();
        rs.moveNext();
    }
    return rows.join(u' ');
}

}

// Queuing an SMS and writing the component's delivery reports into the event log.
class TestSmsReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // What the modal handler was asked to show since init(). An empty list proves that a test
    // raised no dialog or message box.
    QStringList m_shown;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::overrideForTesting(m_dir.path());
        // No window waits for a user here: the handler notes the request and answers OK at once.
        // An error dialog is noted as its values joined by '|', so that a test can look for one
        // field between its separators.
        ModalSeam::setHandler([this](const ModalRequest &request) {
            if (auto *dialog = qobject_cast<ErrorDialog *>(request.dialog))
                m_shown << dialog->errorValues().join(u'|');
            else
                m_shown << request.text;
            return MsgBoxResult::OK;
        });
        TestDatabase::make(path(QStringLiteral("alarm.db")));
        gcnWatcher().open(path(QStringLiteral("alarm.db")));
    }

    void cleanupTestCase()
    {
        gcnWatcher().close();
        // The handler captured this object, so it must be gone before the object is.
        ModalSeam::setHandler({});
        ProgramFolder::overrideForTesting(QString());
    }

    // QtTest calls this before each data row as well, so the rows of reports() start from an empty
    // table too.
    void init()
    {
        ErrPtnr::resetForTesting();
        m_shown.clear();
        gcnWatcher().execute(QStringLiteral("DELETE FROM Meldungsevent"));
    }

    // Codes 1 and 3 set StatusSMS and Status to 100 on the events of the index. Code 2 sets only
    // StatusSMS to -1, and only when the first event's StatusSMS has reached the limit. The plain
    // literals fit the EventList columns because that type is QString.
    void reports_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<EventList>("before");
        QTest::addColumn<EventList>("after");
        QTest::newRow("sent: every event of the index delivered")
            << 3 << 7 << 1 << "4/7/0 2/7/0 1/5/0" << "100/7/100 100/7/100 1/5/0";
        QTest::newRow("sent without report") << 3 << 7 << 3 << "4/7/0 1/5/0" << "100/7/100 1/5/0";
        // StatusSMS 2 is below the limit 3, so the event keeps its count and can be tried again.
        QTest::newRow("failed attempt below the limit") << 3 << 7 << 2 << "2/7/0 3/5/0" << "2/7/0 3/5/0";
        QTest::newRow("failed attempt at the limit") << 3 << 7 << 2 << "3/7/0 3/5/0" << "-1/7/0 3/5/0";
        QTest::newRow("failed attempt above the limit") << 3 << 7 << 2 << "5/7/0" << "-1/7/0";
        // The first event stands at 3 and meets the limit 3, so the second becomes -1 too,
        // although its own count is only 1.
        QTest::newRow("first event decides for all of the index")
            << 3 << 7 << 2 << "3/7/0 1/7/0" << "-1/7/0 -1/7/0";
        QTest::newRow("no retry limit: first failure ends it") << 0 << 7 << 2 << "1/7/0" << "-1/7/0";
        QTest::newRow("code 0 writes nothing") << 3 << 7 << 0 << "4/7/0" << "4/7/0";
        QTest::newRow("code 4 writes nothing") << 3 << 7 << 4 << "4/7/0" << "4/7/0";
        QTest::newRow("unknown index, sent") << 3 << 9 << 1 << "4/7/0" << "4/7/0";
        QTest::newRow("unknown index, failed") << 0 << 9 << 2 << "4/7/0" << "4/7/0";
        // The event now carries index 7, so a late report for 6 finds no event to change.
        QTest::newRow("earlier index of a queued-again SMS") << 0 << 6 << 2 << "2/7/0" << "2/7/0";
        // Both rows have SMSID 0 and would match a plain comparison, yet a report for index 0 must
        // leave them alone.
        QTest::newRow("index 0 is no message") << 0 << 0 << 1 << "0/0/0 998/0/0" << "0/0/0 998/0/0";
    }

    void reports()
    {
        QFETCH(int, limit);
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(EventList, before);
        QFETCH(EventList, after);
        insertEvents(before);
        // init() does not reset this global, so each row sets its own limit before the report.
        gWahlWiederholung = static_cast<qint16>(limit);
        mmSMSTool_MessageSent(index, code, 0, 1, 6, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 9)));
        QCOMPARE(storedEvents(), after);
        QCOMPARE(m_shown, QStringList());
    }

    void reportIsRecordedOnTheCallStack()
    {
        mmSMSTool_MessageSent(12, 4, 5, 1, 30, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 9)));
        const QStringList lines = ErrPtnr::callStackLines();
        // One line for the signature and six for the arguments are read below, so fewer than seven
        // must stop the test here.
        QVERIFY(lines.size() >= 7);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(
                     " [SVMain] Private Sub mmSMSTool_MessageSent(ByVal lIndex As Long, ByVal lStatus As Long, ByVal "
                     "lError As Long, ByVal lAttempts As Long, ByVal lDuration As Long, ByVal Transmission As Date)")),
                 qPrintable(lines.at(0)));
        QCOMPARE(lines.mid(1, 5), (QStringList{QStringLiteral("\tlIndex:\t12"), QStringLiteral("\tlStatus:\t4"),
                                               QStringLiteral("\tlError:\t5"), QStringLiteral("\tlAttempts:\t1"),
                                               QStringLiteral("\tlDuration:\t30")}));
        // Only the label is checked, which leaves the format of the date open.
        QVERIFY(lines.at(6).startsWith(QStringLiteral("\tTransmission:\t")));
    }

    void failedWriteIsReported()
    {
        insertEvents(QStringLiteral("4/7/0"));
        // The trigger makes each UPDATE of the table fail while reads and inserts still work, so
        // only the write of the report is hit.
        gcnWatcher().execute(QStringLiteral("CREATE TRIGGER NoUpdate BEFORE UPDATE ON Meldungsevent "
                                            "BEGIN SELECT RAISE(ABORT, 'locked for the test'); END"));
        mmSMSTool_MessageSent(7, 1, 0, 1, 6, QDateTime::currentDateTime());
        // Dropped before the checks: a failing check returns from the function and would leave the
        // trigger to the tests that follow.
        gcnWatcher().execute(QStringLiteral("DROP TRIGGER NoUpdate"));
        QCOMPARE(storedEvents(), QStringLiteral("4/7/0"));
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown.first().contains(QStringLiteral("|Error during Update |")), qPrintable(m_shown.first()));
        // A transaction left open by the failed write would take in the statements of later tests.
        QVERIFY(!gcnWatcher().inTransaction());
    }

    void sendSmsQueuesOrRefuses()
    {
        const QString settings = path(QStringLiteral("sms"));
        const QString outgoing = path(QStringLiteral("spool/outgoing"));
        const QString sent = path(QStringLiteral("spool/sent"));
        QVERIFY(QDir().mkpath(settings) && QDir().mkpath(outgoing) && QDir().mkpath(sent));
        STOP_ON_FAILURE(writeFile(SmsSettings::pathIn(settings),
                  QStringLiteral("[Services]\n1=Quiet\n\n[Quiet]\nType=smstools\nOutgoing=%1\nSent=%2\nReport=no\n")
                      .arg(outgoing, sent)
                      .toUtf8()));

        // SendSMS() answers 0 when it refuses. The three refusals, for a component not started, an
        // unknown service and a number without digits, come before the valid call, so the single
        // file counted later also shows that they queued nothing.
        SmsComponent notStarted;
        QCOMPARE(SendSMS(notStarted, QStringLiteral("Quiet"), QStringLiteral("Alarm"), QStringLiteral("+491711234567")), 0);

        SmsComponent mmSMSTool;
        QVERIFY2(mmSMSTool.start(settings), qPrintable(mmSMSTool.lastError()));
        connect(&mmSMSTool, &SmsComponent::messageSent, this, &mmSMSTool_MessageSent);
        QCOMPARE(SendSMS(mmSMSTool, QStringLiteral("Unbekannt"), QStringLiteral("Alarm"), QStringLiteral("+491711234567")), 0);
        QCOMPARE(SendSMS(mmSMSTool, QStringLiteral("Quiet"), QStringLiteral("Alarm"), QStringLiteral("keine")), 0);

        const qint32 index = SendSMS(mmSMSTool, QStringLiteral("Quiet"), QStringLiteral("Pumpe 3 ausgefallen"),
                                     QStringLiteral("+49 171 1234567"));
        QVERIFY(index > 0);
        const QStringList files = QDir(outgoing).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile spool(QDir(outgoing).filePath(files.first()));
        QVERIFY(spool.open(QIODevice::ReadOnly));
        const QByteArray content = spool.readAll();
        // The plus sign and the blanks are dropped from the number: "+49 171 1234567" is written
        // as 491711234567.
        QVERIFY(content.contains("To: 491711234567\n"));
        QVERIFY(content.endsWith("\n\nPumpe 3 ausgefallen") || content.endsWith("\n\nPumpe 3 ausgefallen\n"));
        spool.close();

        // The daemon sends it; the report reaches the event that carries the index.
        insertEvents(QStringLiteral("1/") + QString::number(index) + QStringLiteral("/0"));
        // The name is still known after close(). Moving the file from outgoing to sent is what
        // poll() has to notice.
        QVERIFY(QFile::rename(spool.fileName(), QDir(sent).filePath(files.first())));
        mmSMSTool.poll();
        // The macro keeps the event loop running while it retries, so a report that arrives after
        // poll() has returned still counts.
        QTRY_COMPARE(storedEvents(), QStringLiteral("100/") + QString::number(index) + QStringLiteral("/100"));
        QCOMPARE(m_shown, QStringList());
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSmsReport)
#include "tst_smsreport.moc"
