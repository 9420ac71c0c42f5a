/*
 * Drives the SMS component against a spool of plain folders in a temporary directory, where the
 * tests themselves play the sending daemon. A typical test starts the component, creates a
 * message, finds its file in Outgoing, moves that file on as the daemon would, writes a status
 * report and calls poll(), then checks the signal and the state on disk. Restarts and kills are
 * played by destroying the component, sometimes putting back an earlier copy of its state file,
 * and starting another on the same folder. Cases that could hang the test or that need another
 * user run in child processes. The fixture's folder and settings are made anew for each test row.
 */
#include "OpenedFiles.h"
#include "TestFiles.h"
#include "SmsComponent.h"
#include "SmsSettings.h"
#include "SmsState.h"
#include "SmsSetupDialog.h"
#include "SmstoolsFormat.h"
#include "SmsdMove.h"
#include "SmsdTake.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a report file in the daemon's layout, of which the tests vary three things: the
// recipient's number, the message reference and the status. A report counts for a waiting message
// only when number and reference both match, so a test can miss on either one alone.
QByteArray statusReport(const QByteArray &from, int messageId, const QByteArray &status)
{
    // The empty line divides the headers from the report's body. The number stands in the headers,
    // while the reference and the status stand in the body; a reader that ignored the division
    // could take a value from the wrong part.
    return "From: " + from + "\nFrom_SMSC: 491722270333\nSent: 26-12-14 09:05:03\nReceived: 26-12-14 09:05:09\n"
           "Subject: GSM1\nModem: GSM1\nReport: yes\n\nSMS STATUS REPORT\nMessage_id: "
        + QByteArray::number(messageId) + "\nDischarge_timestamp: 26-12-14 09:05:08\nStatus: " + status + "\n";
}

// Sets a file's time stamps as a file the daemon wrote back then would have them.
bool setModified(const QString &path, const QDateTime &when)
{
    // The milliseconds are split into whole seconds and nanoseconds: 1,500 ms become 1 s and 500 *
    // 1,000,000 = 500,000,000 ns. This holds for times from 1970 on; an earlier one could give a
    // negative nanosecond part, which the call refuses.
    const qint64 ms = when.toMSecsSinceEpoch();
    // utimensat() takes the access time first and the modification time second; both get the same
    // moment.
    const timespec times[2] = {{time_t(ms / 1000), long(ms % 1000) * 1000000}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    // With AT_SYMLINK_NOFOLLOW a link would get the stamps itself instead of the file it points
    // to.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}

// A spool like the daemon's in a temporary folder; the test plays the daemon's part.
class TestSms : public QObject
{
    Q_OBJECT

private:
    // Owns the folder of the current test row and removes it with its contents when reset. It is
    // declared before the component, so that members destroyed in reverse order let the component
    // go first.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder that holds SMS.ini and SMS.state. It outlives a single component, which is what
    // lets a test start a second one on the state the first left behind.
    QString m_settings;
    // The component under test, at most one at a time. Resetting it stands for an orderly end of
    // the program, after which the tests read what it left in SMS.state.
    std::unique_ptr<SmsComponent> m_sms;

    // Turns a name relative to the spool into a full path without checking that it exists. An
    // empty name gives the spool folder itself.
    QString spool(const QString &name) const { return m_dir->filePath(QStringLiteral("spool/") + name); }

    // Writes SMS.ini with three services that differ in what they can do: D1 asks for reports and
    // knows its country code, Quiet asks for none, and Broken points to an Outgoing folder that
    // init() does not make. The extra text goes to the end, so it has to bring its own section
    // header. A component reads this at start, so call it before startComponent().
    void writeIni(const QString &extra = QString())
    {
        // The five paths are filled in by one arg() call, which replaces the markers in a single
        // pass. With chained calls, a percent sign in a temporary path could be taken for a
        // further marker.
        const QString ini = QStringLiteral("[Services]\n1=D1\n2=Quiet\n3=Broken\n\n"
                                           "[D1]\nType=smstools\nOutgoing=%1\nSent=%2\nFailed=%3\nReports=%4\n"
                                           "Report=yes\nCountryCode=49\n\n"
                                           "[Quiet]\nType=smstools\nOutgoing=%1\nSent=%2\nFailed=%3\nReport=no\n\n"
                                           "[Broken]\nType=smstools\nOutgoing=%5\n")
                                .arg(spool(QStringLiteral("outgoing")), spool(QStringLiteral("sent")),
                                     spool(QStringLiteral("failed")), spool(QStringLiteral("report")),
                                     spool(QStringLiteral("missing")))
            + extra;
        STOP_ON_FAILURE(writeFile(SmsSettings::pathIn(m_settings), ini.toUtf8()));
    }

    // Starts a fresh component on the current settings and keeps it in m_sms. A component still
    // held there is destroyed only after the new one is constructed but before the new one starts.
    // The returned reference is good until m_sms is reset or this is called again.
    SmsComponent &startComponent()
    {
        m_sms = std::make_unique<SmsComponent>();
        // QVERIFY2 leaves its function with a bare return, which a function returning a reference
        // cannot have; the lambda gives it a void function to leave. A failed start is thus
        // recorded as a failure, while the caller still gets its reference.
        [&] { QVERIFY2(m_sms->start(m_settings), qPrintable(m_sms->lastError())); }();
        return *m_sms;
    }

    // Hidden entries are listed too, so a temporary file with a leading dot that was left behind
    // would show up. Without QDir::System, links that lead nowhere and FIFOs are not in the list.
    QStringList outgoingFiles() const
    {
        return QDir(spool(QStringLiteral("outgoing"))).entryList(QDir::Files | QDir::Hidden);
    }

    // Gives an empty name when Outgoing holds no file or more than one. Tests that create several
    // messages therefore ask for the name, or move the file on, before they create the next.
    QString onlyOutgoingFile() const
    {
        const QStringList files = outgoingFiles();
        return files.size() == 1 ? files.first() : QString();
    }

    // What the daemon does with a message it is done with: move it on, headers added.
    void daemonMoves(const QString &fileName, const QString &toFolder, const QByteArray &addedHeaders)
    {
        // The name stays the same in the new folder, because the component recognises its message
        // by it. The added headers go in front of the message's own, so they need their closing
        // line break but no empty line, which would end the headers early.
        const QString from = QDir(spool(QStringLiteral("outgoing"))).filePath(fileName);
        const QByteArray content = readFile(from);
        // A failure here leaves only this helper. It is recorded for the running test, whose own
        // checks then run on.
        QVERIFY(!content.isEmpty());
        STOP_ON_FAILURE(writeFile(QDir(spool(toFolder)).filePath(fileName), addedHeaders + content));
        QVERIFY(QFile::remove(from));
    }

private slots:
    // Qt Test calls this before each test function, and for a function with a data table before
    // each row, so no row sees files or counters of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = m_dir->filePath(QStringLiteral("settings"));
        QDir root(m_dir->path());
        // mkpath() also makes the spool folder in between. The folder "missing", named by the
        // service Broken, is not in the list, so that service has nowhere to put a message.
        for (const char *name : {"settings", "spool/outgoing", "spool/checked", "spool/sent", "spool/failed", "spool/report"})
            QVERIFY(root.mkpath(QString::fromLatin1(name)));
        writeIni();
    }

    // Runs after each row, also after one that failed. The component goes first, since it still
    // writes its state when it ends and needs the settings folder for that.
    void cleanup()
    {
        m_sms.reset();
        m_dir.reset();
    }

    // Qt Test pairs this table with the function of the same name without "_data" and runs that
    // function once per row.
    void numbersBecomeInternational_data()
    {
        QTest::addColumn<QString>("fon");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plus") << QStringLiteral("+49 171 1234567") << QString() << QStringLiteral("491711234567");
        QTest::newRow("double zero") << QStringLiteral("0049 (171) 123-4567") << QString() << QStringLiteral("491711234567");
        QTest::newRow("national with country") << QStringLiteral("0171/1234567") << QStringLiteral("49") << QStringLiteral("491711234567");
        // Without a country code the leading zero cannot be replaced, so only the separators go:
        // "0171 1234567" becomes "01711234567". With 49 in the row above, the zero gives way to
        // the code and the result is "491711234567".
        QTest::newRow("national without country") << QStringLiteral("0171 1234567") << QString() << QStringLiteral("01711234567");
        // A number with neither a plus nor a leading zero counts as international already. The
        // country code is not put in front a second time.
        QTest::newRow("plain international") << QStringLiteral("491711234567") << QStringLiteral("49") << QStringLiteral("491711234567");
        // Nothing is left once the other characters are dropped, and the country code alone is not
        // made into a number. The empty result is what a caller can recognise as no recipient.
        QTest::newRow("no digits") << QStringLiteral("keine") << QStringLiteral("49") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void numbersBecomeInternational()
    {
        QFETCH(QString, fon);
        QFETCH(QString, country);
        QFETCH(QString, expected);
        QCOMPARE(SmstoolsFormat::internationalNumber(fon, country), expected);
    }

    // The expected bytes pin the file format: headers, one empty line, then the text in a one-byte
    // character set with no line break added at the end.
    void spoolFileIsWrittenByteForByte_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("fon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // The umlaut becomes the single byte F6 rather than the two bytes it has in UTF-8.
        QTest::newRow("with reports") << QStringLiteral("D1") << QStringLiteral("+49 171 1234567")
                                      << QStringLiteral("Störung Halle 3")
                                      << QByteArray("To: 491711234567\nReport: yes\n\nSt\xf6rung Halle 3");
        // Service names match regardless of case, and the country code set for D1 turns 0171 into
        // 49171. The carriage return is dropped, leaving a bare line feed, and the euro sign
        // becomes the byte A4, its place in ISO 8859-15.
        QTest::newRow("national number, service name in other case")
            << QStringLiteral("d1") << QStringLiteral("0171 1234567") << QStringLiteral("Line 1\r\nLine 2 \u20ac")
            << QByteArray("To: 491711234567\nReport: yes\n\nLine 1\nLine 2 \xa4");
        // A character that the one-byte set does not have is replaced by a question mark, so the
        // rest of the message still goes out. The number needs no country code here, which Quiet
        // does not have.
        QTest::newRow("without reports") << QStringLiteral("Quiet") << QStringLiteral("0049 171 1234567")
                                         << QStringLiteral("Pumpe \u4e00") << QByteArray("To: 491711234567\nReport: no\n\nPumpe ?");
    }

    void spoolFileIsWrittenByteForByte()
    {
        QFETCH(QString, service);
        QFETCH(QString, fon);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        SmsComponent &sms = startComponent();
        const int index = sms.messageCreate(service, text, fon, QString(), QDateTime::currentDateTime(), 0);
        QVERIFY2(index > 0, qPrintable(sms.lastError()));
        const QString name = onlyOutgoingFile();
        QVERIFY2(!name.isEmpty(), qPrintable(outgoingFiles().join(u',')));
        // A leading dot marks a file still being written, so the finished one must be without it.
        QVERIFY(!name.startsWith(u'.'));
        // The name ends in a hyphen and the index, which other tests use to tell several files in
        // Outgoing apart.
        QVERIFY(name.endsWith(u'-' + QString::number(index)));
        QCOMPARE(readFile(QDir(spool(QStringLiteral("outgoing"))).filePath(name)), expected);
    }

    // Two messages made one after the other get neighbouring indices and separate files, although
    // service and recipient are the same.
    void everyMessageGetsItsOwnIndexAndFile()
    {
        SmsComponent &sms = startComponent();
        const int first = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491"));
        const int second = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("b"), QStringLiteral("+491"));
        QVERIFY(first > 0);
        QCOMPARE(second, first + 1);
        const QStringList files = outgoingFiles();
        QCOMPARE(files.size(), 2);
        for (const QString &f : files)
            QVERIFY2(!f.startsWith(u'.'), qPrintable(f)); // no temporary left behind
    }

    // Each row fails at a different point: finding the service, making the number, or writing into
    // the folder. All must end alike, with index 0 and an error text.
    void refusedMessagesGetZero_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("fon");
        QTest::newRow("unknown service") << QStringLiteral("Nirgends") << QStringLiteral("+491711234567");
        QTest::newRow("number without digits") << QStringLiteral("D1") << QStringLiteral("unbekannt");
        QTest::newRow("outgoing missing") << QStringLiteral("Broken") << QStringLiteral("+491711234567");
        QTest::newRow("outgoing is a file") << QStringLiteral("FileNotFolder") << QStringLiteral("+491711234567");
        QTest::newRow("outgoing not writable") << QStringLiteral("D1") << QStringLiteral("+491711234567");
    }

    // Refuses one message for the reason the row gives, then shows that the component still works
    // by sending a good one through D1.
    void refusedMessagesGetZero()
    {
        QFETCH(QString, service);
        QFETCH(QString, fon);
        // Only the row named here takes away the right to write, since the others need a working
        // folder. Reading and searching stay allowed. Root can write all the same, which
        // isWritable() shows, and then the row has nothing to test and is skipped.
        if (QByteArray(QTest::currentDataTag()) == "outgoing not writable") {
            QFile::setPermissions(spool(QStringLiteral("outgoing")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (QFileInfo(spool(QStringLiteral("outgoing"))).isWritable())
                QSKIP("running with rights that ignore folder permissions");
        }
        // The service with a plain file as its Outgoing is set up for all rows, but only one row
        // uses it. It has to stand in SMS.ini before the component starts.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("plainfile")), "x"));
        writeIni(QStringLiteral("\n[FileNotFolder]\nType=smstools\nOutgoing=") + spool(QStringLiteral("plainfile")) + u'\n');
        SmsComponent &sms = startComponent();
        QCOMPARE(sms.messageCreate(service, QStringLiteral("Text"), fon), 0);
        QVERIFY(!sms.lastError().isEmpty());
        // The right to write comes back before the next message is created; without it that one
        // would be refused as well, and the closing check would fail for the wrong reason.
        QFile::setPermissions(spool(QStringLiteral("outgoing")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A refusal leaves neither a finished file nor a temporary one.
        QVERIFY(outgoingFiles().isEmpty());
        // A refused message costs no index that a later one could collide with.
        const int next = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Text"), QStringLiteral("+491"));
        QVERIFY(next > 0);
    }

    // Someone who may write to Outgoing plants entries under every name a spool file could be
    // expected to get (SMS.state shows the instance id): links to a file elsewhere, links to a
    // name that does not exist yet, plain files. The message still goes out, nothing is written
    // through them, and they are left as they were.
    void plantedNamesAreNeverWrittenThrough_data()
    {
        // "link" and "dangling" differ in what a careless write would do: change a file that
        // exists, or create one at the link's target. "file" covers overwriting.
        QTest::addColumn<QString>("plant");
        QTest::newRow("links to a file outside") << QStringLiteral("link");
        QTest::newRow("links to nothing yet") << QStringLiteral("dangling");
        QTest::newRow("plain files") << QStringLiteral("file");
    }

    // Plants the entries, sends one message and then checks three things: the planted entries and
    // their targets are unchanged, exactly one regular file was added, and the component still
    // follows that file to its outcome.
    void plantedNamesAreNeverWrittenThrough()
    {
        QFETCH(QString, plant);
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        // The instance id is in the state file as soon as the component has started, before any
        // message exists, and it is part of the spool file names.
        const QString instance = QJsonDocument::fromJson(readFile(QDir(m_settings).filePath(SmsState::fileName())))
                                     .object()
                                     .value(QStringLiteral("instance"))
                                     .toString();
        QVERIFY(!instance.isEmpty());
        const QString victim = m_dir->filePath(QStringLiteral("victim"));
        STOP_ON_FAILURE(writeFile(victim, "victim's own"));
        const QDir outgoing(spool(QStringLiteral("outgoing")));
        QStringList planted;
        QStringList targets;
        // For each of 300 indices both the temporary name and the final one are taken, 600 entries
        // in all. For index 7 these are ".sentivo-<instance>-7.tmp" and "sentivo-<instance>-7".
        for (int n = 1; n <= 300; ++n) {
            const QString name = QStringLiteral("sentivo-") + instance + u'-' + QString::number(n);
            for (const QString &entry : QStringList{u'.' + name + QStringLiteral(".tmp"), name}) {
                const QString path = outgoing.filePath(entry);
                if (plant == QLatin1String("file")) {
                    STOP_ON_FAILURE(writeFile(path, "someone else's"));
                } else {
                    // Each dangling link gets a target of its own inside the temporary folder. If
                    // a write went through one, a file would appear there and the check further
                    // down would name it.
                    const QString target =
                        plant == QLatin1String("link") ? victim : m_dir->filePath(QStringLiteral("made-") + entry);
                    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
                    targets << target;
                }
                planted << entry;
            }
        }

        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        QVERIFY2(index > 0, qPrintable(sms.lastError()));

        QCOMPARE(readFile(victim), QByteArray("victim's own"));
        // A planted file must keep its content. For a link it is enough that the link is still
        // there, because its target is checked separately.
        for (const QString &entry : std::as_const(planted)) {
            const QString path = outgoing.filePath(entry);
            if (plant == QLatin1String("file"))
                QCOMPARE(readFile(path), QByteArray("someone else's"));
            else
                QVERIFY2(QFileInfo(path).isSymLink(), qPrintable(entry));
        }
        // In the dangling case none of the targets may have come into being. The file behind the
        // other links was compared above.
        for (const QString &target : std::as_const(targets)) {
            if (target != victim)
                QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
        }
        // What remains after taking out the planted names is what the component added. The
        // dangling links are not in this list to begin with, and removing a name that is absent
        // does nothing.
        QStringList ours = outgoingFiles();
        for (const QString &entry : std::as_const(planted))
            ours.removeOne(entry);
        QCOMPARE(ours.size(), 1); // no temporary left behind
        const QString name = ours.first();
        // Only the start of the name is compared, because with the plain name taken the component
        // has to choose another one and may add to it.
        QVERIFY2(name.startsWith(QStringLiteral("sentivo-") + instance + u'-' + QString::number(index)), qPrintable(name));
        struct stat st;
        // lstat() looks at the entry itself. stat() would follow a link and could report a regular
        // file where a link stands.
        QCOMPARE(::lstat(QFile::encodeName(outgoing.filePath(name)).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(readFile(outgoing.filePath(name)), QByteArray("To: 491711234567\nReport: yes\n\nAlarm"));

        // The waiting list knows the name it went out under.
        daemonMoves(name, QStringLiteral("failed"), "Failed: now\n");
        // The outcome arrives only if the component remembered the name it actually used instead
        // of working it out again from the index.
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), int(SmsStatus::FailedAttempt));
    }

    // A component that was never started has no settings and no counter, so it answers with 0 like
    // any other refusal.
    void notStartedRefuses()
    {
        SmsComponent sms;
        QCOMPARE(sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Text"), QStringLiteral("+491")), 0);
    }

    // How the daemon's answers become outcome codes; each is reported exactly once.
    void reportsBecomeCodes_data()
    {
        // A row names the folder the daemon moves the message to, the headers it adds there, the
        // reports that follow in order, and the one code expected at the end: 1 for delivered, 2
        // for failed, 3 for sent with no report to wait for.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("addedHeaders");
        QTest::addColumn<QByteArrayList>("reportStatuses");
        QTest::addColumn<int>("expected");
        QTest::newRow("failed file") << QStringLiteral("D1") << QStringLiteral("failed")
                                     << QByteArray("Failed: 26-12-14 09:05:03\nError: Modem not registered\n")
                                     << QByteArrayList{} << 2;
        QTest::newRow("sent, service without reports") << QStringLiteral("Quiet") << QStringLiteral("sent")
                                                       << QByteArray("Sent: 26-12-14 09:05:03\n") << QByteArrayList{} << 3;
        // The service wants a report, but the Sent file carries no Message_id, so no report could
        // ever be matched. The message ends with code 3 instead of waiting without end.
        QTest::newRow("sent, no reference to wait for") << QStringLiteral("D1") << QStringLiteral("sent")
                                                        << QByteArray("Sent: 26-12-14 09:05:03\n") << QByteArrayList{} << 3;
        QTest::newRow("delivered") << QStringLiteral("D1") << QStringLiteral("sent")
                                   << QByteArray("Sent: 26-12-14 09:05:03\nMessage_id: 117\n")
                                   << QByteArrayList{"0,Ok,short message received by the SME"} << 1;
        // Status 48 is not final, so the first report leaves the message waiting, and the second,
        // with status 0, decides it. A component that took the first report for an answer would
        // give an outcome too early.
        QTest::newRow("still trying, then delivered")
            << QStringLiteral("D1") << QStringLiteral("sent") << QByteArray("Message_id: 117\n")
            << QByteArrayList{"48,Still trying,no response from SME", "0,Ok,short message received by the SME"} << 1;
        QTest::newRow("permanent error") << QStringLiteral("D1") << QStringLiteral("sent") << QByteArray("Message_id: 117\n")
                                         << QByteArrayList{"70,Failed,unknown subscriber"} << 2;
    }

    // Follows a message through the daemon's steps with a poll between each, so that an outcome
    // given too early fails the row just as a missing one does.
    void reportsBecomeCodes()
    {
        QFETCH(QString, service);
        QFETCH(QString, folder);
        QFETCH(QByteArray, addedHeaders);
        QFETCH(QByteArrayList, reportStatuses);
        QFETCH(int, expected);
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        const int index = sms.messageCreate(service, QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        QVERIFY(index > 0);
        sms.poll();
        QCOMPARE(sent.count(), 0); // still in Outgoing

        daemonMoves(onlyOutgoingFile(), folder, addedHeaders);
        int reportNumber = 0;
        // Each turn polls first and writes afterwards, so the poll at the top judges the report of
        // the turn before. With the two reports 48 and 0, the second turn reads 48 and must stay
        // silent; 0 is read only after the loop.
        for (const QByteArray &status : std::as_const(reportStatuses)) {
            sms.poll();
            QCOMPARE(sent.count(), 0); // waiting for the (final) report
            STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.r%1")).arg(++reportNumber),
                      statusReport("491711234567", 117, status)));
        }
        // The second poll sees the same files again. The count must stay at one, since an outcome
        // is reported once.
        sms.poll();
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), expected);
    }

    // Surrounds one waiting message with files that each miss it in a single point, and only then
    // adds the report that fits in both number and reference.
    void reportsForUnknownMessagesAreIgnored()
    {
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        const QString name = onlyOutgoingFile();
        daemonMoves(name, QStringLiteral("sent"), "Message_id: 5\n");
        // Not ours: another index of ours, someone else's file, reports with other references
        // or about another number.
        QString unknown = name;
        // Swaps the index at the end of the name for 999, so the file looks like one of this
        // instance's own but belongs to no message that waits.
        unknown.replace(QRegularExpression(QStringLiteral("-\\d+$")), QStringLiteral("-999"));
        STOP_ON_FAILURE(writeFile(QDir(spool(QStringLiteral("failed"))).filePath(unknown), "To: 491711234567\n\nx"));
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("failed/foreign")), "To: 491711234567\n\nx"));
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.a")), statusReport("491711234567", 6, "0,Ok")));
        // The reference 5 is the right one but the number is not. The daemon's references are
        // small and repeat, so a match on the reference alone would credit another recipient's
        // report to this message.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.b")), statusReport("49170999", 5, "0,Ok")));
        sms.poll();
        QCOMPARE(sent.count(), 0);
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.c")), statusReport("491711234567", 5, "0,Ok")));
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
    }

    // Fills the reports folder with entries that lack one needed part or are no report at all.
    // None may produce an outcome or keep the good report, which arrives later, from being read.
    void malformedReportFilesAreSkipped()
    {
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 9\n");
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/empty")), QByteArray()));
        // The length is given because the bytes start with a zero; taken as a C string, the
        // content would be empty.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/binary")), QByteArray("\x00\xff\x10:\n\n\x01", 7)));
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/no-id")), "From: 491711234567\n\nSMS STATUS REPORT\nMessage_id: x\nStatus: 0,Ok\n"));
        // Number and reference fit the waiting message here, so it is only the absent status that
        // keeps this file from counting.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/no-status")), "From: 491711234567\n\nSMS STATUS REPORT\nMessage_id: 9\n"));
        // Without the header part there is no number to compare, and a fitting reference with a
        // good status is not enough.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/no-header")), "SMS STATUS REPORT\nMessage_id: 9\nStatus: 0,Ok\n"));
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/huge")), QByteArray(200 * 1024, 'x')));
        QVERIFY(QDir(spool(QStringLiteral("report"))).mkdir(QStringLiteral("a-folder")));
        sms.poll();
        QCOMPARE(sent.count(), 0);
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/good")), statusReport("491711234567", 9, "0,Ok")));
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), int(SmsStatus::Sent));
    }

    // The daemon never removes its reports, and Sent and Failed fill up too. A poll lists the
    // reports folder; what it opens is seen from outside (inotify).
    void pollReadsEachReportFileOnceAndOldOnesNever_data()
    {
        // The age of the waiting message decides what a poll may leave unread: a report cannot be
        // older than the message it is about.
        QTest::addColumn<int>("messageHoursAgo"); // when the waiting message was queued
        QTest::addColumn<bool>("pileRead");       // the pile (written an hour ago) is read at the first poll
        // The message is queued now and the pile is an hour old, so no file in it can be about the
        // message and none is opened.
        QTest::newRow("pile older than the waiting message") << 0 << false;
        // The message was queued two hours ago, so each file of the pile could be its report and
        // has to be read once.
        QTest::newRow("pile newer than the waiting message") << 2 << true;
    }

    // Compares the set of opened file names with what each poll should need. Naming the files
    // rather than counting them shows both that nothing was left out and that nothing was opened
    // besides.
    void pollReadsEachReportFileOnceAndOldOnesNever()
    {
        QFETCH(int, messageHoursAgo);
        QFETCH(bool, pileRead);
        const QDateTime now = QDateTime::currentDateTime();
        SmsComponent &sms = startComponent();
        // With an hour between the component's own polls, the reads seen below come from the polls
        // the test calls.
        sms.setPollInterval(3600 * 1000);
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        // The last argument is the time the message was queued, set back here by the hours of the
        // row.
        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"),
                                            QString(), now.addSecs(-3600 * messageHoursAgo));
        QVERIFY(index > 0);
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 77\n");
        sms.poll(); // takes up the reference

        // Reports of other messages (every reference, another number), junk, and others' files
        // in Sent and Failed.
        QSet<QString> pile;
        // 2,000 files are enough to make repeated reading show, and far below the 16,384 events
        // the kernel's queue holds by default.
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("GSM1.old%1").arg(i);
            // Every tenth file is junk. For i = 333 the remainder by 10 is 3, so it is a report,
            // and its reference is 333 % 256 = 77, the one the message waits for; only the other
            // number keeps it from matching.
            const QByteArray bytes = i % 10 == 9 ? QByteArray("junk ") + QByteArray::number(i)
                                                 : statusReport("49170999", i % 256, "0,Ok");
            STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/")) + name, bytes));
            // Written just now, the files would all be newer than the waiting message, so their
            // age has to be set by hand.
            QVERIFY(setModified(spool(QStringLiteral("report/")) + name, now.addSecs(-3600)));
            pile.insert(name);
        }
        for (int i = 0; i < 200; ++i) {
            for (const QString &folder : QStringList{QStringLiteral("sent/"), QStringLiteral("failed/")}) {
                STOP_ON_FAILURE(writeFile(spool(folder) + QStringLiteral("other-%1").arg(i), "To: 49170999\n\nx"));
                QVERIFY(setModified(spool(folder) + QStringLiteral("other-%1").arg(i), now.addSecs(-3600)));
            }
        }
        // The watch begins after the pile is written, so that the test's own opening of those
        // files is not counted. Sent and Failed are watched as well, because the files of others
        // there must stay unopened.
        OpenedFiles opened({spool(QStringLiteral("report")), spool(QStringLiteral("sent")), spool(QStringLiteral("failed"))});
        QVERIFY(opened.isValid());

        sms.poll();
        // In the row with the newer pile each of the 2,000 names must appear; in the other the set
        // is empty. A file opened in Sent or Failed would add a name in either case.
        QCOMPARE(opened.take(), pileRead ? pile : QSet<QString>());
        // Nothing has changed in the folders, so two more polls open no file at all.
        sms.poll();
        sms.poll();
        QCOMPARE(opened.take(), QSet<QString>());

        // A file rewritten under a known name is read again, and only that one.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.old5")), statusReport("49170999", 5, "64,Failed")));
        sms.poll();
        QCOMPARE(opened.take(), QSet<QString>{QStringLiteral("GSM1.old5")});

        // The report for the waiting message, among them all, is taken at the next poll.
        QCOMPARE(sent.count(), 0);
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.fresh")), statusReport("491711234567", 77, "0,Ok")));
        sms.poll();
        QCOMPARE(opened.take(), QSet<QString>{QStringLiteral("GSM1.fresh")});
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), int(SmsStatus::Sent));
        // If the queue had overflowed, events would be missing and the comparisons above would
        // prove nothing.
        QVERIFY(!opened.overflowed());
    }

    // What the component keeps of the reports folder, in memory and in SMS.state, follows what
    // the folder still shows and what could still belong to a waiting message.
    void reportMemoryForgetsWhatIsGone()
    {
        // Times are set against this one moment: the first message three hours back, its report
        // two, the second message one. The report thus lies after the first message and before the
        // second.
        const QDateTime now = QDateTime::currentDateTime();
        const QString statePath = QDir(m_settings).filePath(SmsState::fileName());
        SmsComponent &sms = startComponent();
        sms.setPollInterval(3600 * 1000);
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        // The first message is moved on before the second is created, so that onlyOutgoingFile()
        // finds a single file each time.
        const int first = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491711234567"),
                                            QString(), now.addSecs(-3 * 3600));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 5\n");
        const int second = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("b"), QStringLiteral("+491711234567"),
                                             QString(), now.addSecs(-3600));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 6\n");
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.r5")), statusReport("491711234567", 5, "0,Ok")));
        QVERIFY(setModified(spool(QStringLiteral("report/GSM1.r5")), now.addSecs(-2 * 3600)));
        // These files have the right reference for the second message but another number. They are
        // newer than that message, so they stay in the component's memory without deciding
        // anything.
        for (int i = 0; i < 300; ++i)
            STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/other%1")).arg(i), statusReport("49170999", 6, "0,Ok")));

        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), first);
        // 300 reports about another number and the one that decided the first message make 301.
        QCOMPARE(sms.reportFilesKnown(), 301);
        QVERIFY(readFile(statePath).contains("GSM1.r5"));

        // The report that decided the first is older than the second message: it can match no
        // waiting message any more.
        sms.poll();
        QCOMPARE(sms.reportFilesKnown(), 300);
        QVERIFY(!readFile(statePath).contains("GSM1.r5"));

        // Deleting 200 of the 300 files must lower the memory to 100 at the next poll, or it would
        // grow with the folder's history.
        for (int i = 0; i < 200; ++i)
            QVERIFY(QFile::remove(spool(QStringLiteral("report/other%1")).arg(i)));
        sms.poll();
        QCOMPARE(sms.reportFilesKnown(), 100);

        // This report decides the second message, the last one waiting. The poll after it finds
        // nothing left to match and drops what it remembered of the folder.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.r6")), statusReport("491711234567", 6, "0,Ok")));
        sms.poll();
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).toInt(), second);
        sms.poll(); // nothing waits: nothing kept
        QCOMPARE(sms.reportFilesKnown(), 0);
    }

    // A null byte array means that the file is not made, while an empty one would be a file
    // without content. The last column is the code the child must print, with 0 for no outcome.
    void spoolEntriesAreReadBoundedAndOnlyWhenRegular_data()
    {
        QTest::addColumn<QByteArray>("sentHeaders"); // null: nothing in Sent
        QTest::addColumn<int>("sentPadding");        // text bytes after the message
        QTest::addColumn<QByteArray>("report");      // null: no report
        QTest::addColumn<int>("reportPadding");      // bytes of further lines after the report
        QTest::addColumn<QString>("linkedAs");       // Sent, Failed or report entry that is a link
        QTest::addColumn<int>("expected");           // outcome code, 0 none

        const QByteArray id = "Message_id: 117\n";
        const QByteArray ok = statusReport("491711234567", 117, "0,Ok,short message received by the SME");
        const int mib = 1024 * 1024;
        QTest::newRow("regular files") << id << 0 << ok << 0 << QString() << 1;
        // The headers stand at the start of the file, so reading a bounded part is enough to find
        // the reference, and the 10 MB of text behind it must not matter.
        QTest::newRow("sent file of 10 MB") << id << 10 * mib << ok << 0 << QString() << 1;
        QTest::newRow("report of 10 MB") << id << 0 << ok << 10 * mib << QString() << 1;
        // The status line straddles the bound: "Status: 7" of "Status: 70" must not count.
        const QByteArray head = statusReport("491711234567", 117, "").split('\n').mid(0, 10).join('\n') + '\n';
        QByteArray cut = head;
        // A padding line is 20 bytes long. The loop stops as soon as fewer than 20 bytes are
        // missing to 65,527, so the line of filler below always has room.
        while (cut.size() < 64 * 1024 - 9 - 20)
            cut += "Padding: xxxxxxxxxx\n";
        // Brings the size to exactly 65,536 - 9 = 65,527 bytes, line break included. The nine
        // bytes "Status: 7" of the next line then end right at 64 KiB, and the 0 that makes it 70
        // lies beyond.
        cut += QByteArray(64 * 1024 - 9 - cut.size() - 1, 'y') + '\n';
        cut += "Status: 70,Failed,unknown subscriber\n";
        QTest::newRow("status line cut at the bound") << id << 0 << cut << 0 << QString() << 0;
        // What lies behind the link is a complete and fitting report, so an outcome here would
        // show that the link was followed.
        QTest::newRow("report only behind a link") << id << 0 << ok << 0 << QStringLiteral("report/GSM1.1") << 0;
        // The headers only have to be non-null, which makes the test put an entry into Sent. The
        // entry is a link, and the headers themselves are not written.
        QTest::newRow("sent only behind a link to a FIFO") << id << 0 << QByteArray() << 0 << QStringLiteral("sent") << 0;
        QTest::newRow("failed only behind a link to /dev/zero")
            << QByteArray() << 0 << QByteArray() << 0 << QStringLiteral("failed") << 0;
    }

    // Beside every case the reports folder holds a link to /dev/zero, a link to a FIFO and a
    // FIFO: the component runs in a child with 1 GiB of address space and 20 s, so a poll that
    // reads them without end or blocks on them fails the case instead of the machine.
    void spoolEntriesAreReadBoundedAndOnlyWhenRegular()
    {
        QFETCH(QByteArray, sentHeaders);
        QFETCH(int, sentPadding);
        QFETCH(QByteArray, report);
        QFETCH(int, reportPadding);
        QFETCH(QString, linkedAs);
        QFETCH(int, expected);

        int index = 0;
        {
            // This component only creates the message and leaves its state on disk. It ends before
            // the child starts, so that two of them do not work on the same folder at once.
            SmsComponent &sms = startComponent();
            index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
            QVERIFY(index > 0);
            m_sms.reset();
        }
        const QString name = onlyOutgoingFile();
        const QByteArray message = readFile(QDir(spool(QStringLiteral("outgoing"))).filePath(name));
        const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
        // No process has this FIFO open for writing, so opening it for reading in the usual
        // blocking way would wait without end.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const auto link = [](const QString &target, const QString &at) {
            QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0,
                     qPrintable(at));
        };
        // Collects the entries that are no regular files. They are looked for again at the end,
        // since the component may skip them but not remove them.
        QStringList odd{spool(QStringLiteral("report/zero")), spool(QStringLiteral("report/pipe")),
                        spool(QStringLiteral("report/fifo"))};
        STOP_ON_FAILURE(link(QStringLiteral("/dev/zero"), odd.at(0)));
        STOP_ON_FAILURE(link(fifo, odd.at(1)));
        QCOMPARE(::mkfifo(QFile::encodeName(odd.at(2)).constData(), 0600), 0);

        // The Sent file is the added headers, the message as it was written and the padding, so
        // the padding lengthens the message's text and not its headers.
        if (!sentHeaders.isNull()) {
            QByteArray sent = sentHeaders + message;
            sent += QByteArray(sentPadding, 'x');
            const QString path = QDir(spool(QStringLiteral("sent"))).filePath(name);
            if (linkedAs == QLatin1String("sent")) {
                STOP_ON_FAILURE(link(fifo, path));
                odd << path;
            } else {
                STOP_ON_FAILURE(writeFile(path, sent));
            }
        }
        if (linkedAs == QLatin1String("failed")) {
            const QString path = QDir(spool(QStringLiteral("failed"))).filePath(name);
            STOP_ON_FAILURE(link(QStringLiteral("/dev/zero"), path));
            odd << path;
        }
        if (!report.isNull()) {
            QByteArray bytes = report;
            // A padding line has 9 + 90 + 1 = 100 bytes, and lines are added until at least the
            // wanted number is reached. With a padding of 0 the loop does not run.
            while (bytes.size() < report.size() + reportPadding)
                bytes += "Padding: " + QByteArray(90, 'p') + '\n';
            const QString path = spool(QStringLiteral("report/GSM1.1"));
            if (linkedAs == QLatin1String("report/GSM1.1")) {
                const QString outside = m_dir->filePath(QStringLiteral("GSM1.1"));
                STOP_ON_FAILURE(writeFile(outside, bytes));
                STOP_ON_FAILURE(link(outside, path));
                odd << path;
            } else {
                STOP_ON_FAILURE(writeFile(path, bytes));
            }
        }
        // The message leaves Outgoing last. The child then finds it in Sent, or behind a link, or
        // nowhere, as the row has it.
        QCOMPARE(::unlink(QFile::encodeName(QDir(spool(QStringLiteral("outgoing"))).filePath(name)).constData()), 0);

        QProcess child;
        child.start(QStringLiteral(SMS_POLL_CHILD), {m_settings});
        // The child is ended by its own alarm after 20 seconds, well before these 60 are over, so
        // a blocked poll shows as a crash exit below and not as a wait that ran out.
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("child ended with %1: %2")
                                .arg(child.exitCode())
                                .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
        QVERIFY(output.endsWith("done\n"));
        // The whole output is compared, so a second outcome, another index or an outcome where
        // none is due fails the row as well.
        const QByteArray outcome = expected ? "outcome " + QByteArray::number(index) + ' ' + QByteArray::number(expected) + '\n'
                                            : QByteArray();
        QCOMPARE(output, outcome + "done\n");
        // Left where they are.
        for (const QString &path : std::as_const(odd)) {
            // lstat() finds the link itself, and a link to the FIFO or to /dev/zero counts as
            // present without being followed.
            struct stat st;
            QVERIFY2(::lstat(QFile::encodeName(path).constData(), &st) == 0, qPrintable(path));
        }
    }

    // Lets both outcomes happen while no component runs. The next start has to find them, report
    // each once, and go on counting where the last one stopped.
    void restartKeepsCounterAndReportsOnce()
    {
        int first = 0;
        int second = 0;
        QString firstFile;
        {
            SmsComponent &sms = startComponent();
            first = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491711234567"));
            // The name is asked for before the second message exists, while there is still only
            // one file to find.
            firstFile = onlyOutgoingFile();
            second = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("b"), QStringLiteral("+491711234567"));
            daemonMoves(firstFile, QStringLiteral("sent"), "Message_id: 40\n");
            sms.poll(); // takes up the reference before going down
            m_sms.reset();
        }
        // While the watcher is down: the first is delivered, the second fails.
        QString secondFile;
        // Only the second message is left in Outgoing, so the loop ends with its name.
        for (const QString &f : outgoingFiles())
            secondFile = f;
        daemonMoves(secondFile, QStringLiteral("failed"), "Failed: now\n");
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.x")), statusReport("491711234567", 40, "0,Ok")));

        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        // The spy is connected after start() has returned and still hears the outcomes, because
        // the first poll waits for the event loop to turn.
        QVERIFY(sent.wait()); // the first poll runs by itself after start
        sms.poll();
        QCOMPARE(sent.count(), 2);
        // The order of the two outcomes is not fixed here, so they are looked up by index.
        QMap<int, int> codes;
        for (const QList<QVariant> &args : std::as_const(sent))
            codes.insert(args.at(0).toInt(), args.at(1).toInt());
        QCOMPARE(codes.value(first), int(SmsStatus::Sent));
        QCOMPARE(codes.value(second), int(SmsStatus::FailedAttempt));
        // Indices go on after a restart, never back (whole reserved blocks may be skipped).
        const int third = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("c"), QStringLiteral("+491"));
        QVERIFY2(third > second, qPrintable(QString::number(third)));

        // A third start hears nothing of the old outcomes again.
        m_sms.reset();
        SmsComponent &again = startComponent();
        QSignalSpy none(&again, &SmsComponent::messageSent);
        // The outcomes are no longer in the state file, so this start stays silent although the
        // files in Failed and in the reports folder are still there.
        again.poll();
        QCOMPARE(none.count(), 0);
        QVERIFY(again.messageCreate(QStringLiteral("D1"), QStringLiteral("d"), QStringLiteral("+491")) > third);
    }

    // Indices are reserved on disk ahead of their use. A restart from the state of a crash
    // continues after the reserved ones, even if that leaves a gap, and so cannot give out an
    // index twice.
    void crashAfterMessagesNeverReusesAnIndex()
    {
        // The state on disk as a crash leaves it: written at start and at the first index only.
        const QString statePath = QDir(m_settings).filePath(SmsState::fileName());
        int last = 0;
        QByteArray onDiskAtCrash;
        {
            SmsComponent &sms = startComponent();
            for (int i = 0; i < 3; ++i)
                last = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("x"), QStringLiteral("+491711234567"));
            // Reads the state while the component still runs. Its orderly end just below may write
            // the file again, which a crash would not have done.
            QFile file(statePath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            onDiskAtCrash = file.readAll();
            m_sms.reset();
        }
        // Puts back what a crash would have left, over anything the orderly end wrote.
        STOP_ON_FAILURE(writeFile(statePath, onDiskAtCrash));
        SmsComponent &sms = startComponent();
        QVERIFY(sms.messageCreate(QStringLiteral("D1"), QStringLiteral("y"), QStringLiteral("+491711234567")) > last);
    }

    // Creating a message must bring it to disk through the event loop alone, without a poll or an
    // orderly end. The message goes through Quiet, so the Sent file by itself is enough for an
    // outcome.
    void messageQueuedBeforeAnAbruptEndIsStillReported()
    {
        // An error dialog answered "Exit Application" ends the process from inside its own event
        // loop, without stop(): what is on disk by then is all a restart knows.
        const QString statePath = QDir(m_settings).filePath(SmsState::fileName());
        int index = 0;
        QByteArray onDiskAtEnd;
        {
            SmsComponent &sms = startComponent();
            sms.setPollInterval(3600 * 1000); // no poll writes it meanwhile
            // Gets the first poll out of the way, so that it cannot be what writes the new message
            // to disk.
            QCoreApplication::processEvents(); // the first poll after start
            index = sms.messageCreate(QStringLiteral("Quiet"), QStringLiteral("a"), QStringLiteral("+491711234567"));
            QVERIFY(index > 0);
            const QByteArray file = QByteArrayLiteral("sentivo-");
            // The dialog is open with the event loop turning; the user has not answered yet.
            QTRY_VERIFY(readFile(statePath).contains(file));
            onDiskAtEnd = readFile(statePath);
            m_sms.reset();
        }
        // Undoes what the orderly end may have added, so the restart knows only what was on disk
        // while the dialog was open.
        STOP_ON_FAILURE(writeFile(statePath, onDiskAtEnd));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Sent: now\n");

        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), int(SmsStatus::SentWithoutReport));
    }

    // The steps rise in the order smsd does them. No row has both "withdrawn" and "goesOut" set: a
    // message called withdrawn must not go out. Both may be unset, when neither side sent it but
    // it could not be called withdrawn either.
    void withdrawTakesBackOnlyWhatTheDaemonHasNotTaken_data()
    {
        QTest::addColumn<QString>("lockedBy"); // another program's lock in Outgoing: "file", "link" or none
        QTest::addColumn<int>("smsdHeldAt");   // the last of smsd's steps done before the withdrawal
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<bool>("goesOut");     // smsd, going on, holds the whole message in checked
        QTest::newRow("lies untaken") << "" << int(SmsdTake::NotBegun) << true << false;
        QTest::newRow("another program locked it") << "file" << int(SmsdTake::NotBegun) << false << false;
        // smsd's stat() follows the link and finds nothing: it takes the file, and we leave it.
        QTest::newRow("another program locked it through a dangling link")
            << "link" << int(SmsdTake::NotBegun) << false << true;
        // smsd looked for a lock before ours was there, but its open comes after the unlink.
        QTest::newRow("smsd read it, before its lock in checked") << "" << int(SmsdTake::Read) << true << false;
        // Its lock in checked may come before or after its open: the message counts as taken,
        // although here the open finds nothing and nothing goes out.
        QTest::newRow("smsd locked it in checked") << "" << int(SmsdTake::LockedChecked) << false << false;
        QTest::newRow("smsd opened it to copy") << "" << int(SmsdTake::Opened) << false << true;
        QTest::newRow("smsd copied it, before its unlink") << "" << int(SmsdTake::Copied) << false << true;
        QTest::newRow("smsd took it whole") << "" << int(SmsdTake::Done) << false << true;
    }

    // smsd, held between two of its steps, meets a withdrawal and then goes on: whatever it holds
    // of the message goes out, and no such message is ever called withdrawn; a withdrawal that
    // wins leaves smsd nothing. Taken, the message goes on waiting for its outcome. A file
    // another program locked in Outgoing is left as it is.
    void withdrawTakesBackOnlyWhatTheDaemonHasNotTaken()
    {
        QFETCH(QString, lockedBy);
        QFETCH(int, smsdHeldAt);
        QFETCH(bool, withdrawn);
        QFETCH(bool, goesOut);
        SmsComponent &sms = startComponent();
        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491711234567"));
        const QString name = onlyOutgoingFile();
        const QString file = QDir(spool(QStringLiteral("outgoing"))).filePath(name);
        // The lock's name is the spool file's name with ".LOCK" added, the form that smsd and
        // other programs look for.
        const QString lock = file + QStringLiteral(".LOCK");
        const QByteArray bytes = readFile(file);
        if (lockedBy == QLatin1String("file"))
            STOP_ON_FAILURE(writeFile(lock, "4711 other\n"));
        else if (lockedBy == QLatin1String("link"))
            QCOMPARE(::symlink("/nonexistent", QFile::encodeName(lock).constData()), 0);
        // Does smsd's steps on the real folders up to the one given, so the withdrawal meets
        // exactly the files that smsd would have there at that moment.
        SmsdTake smsd(spool(QStringLiteral("outgoing")), spool(QStringLiteral("checked")), name);
        QVERIFY(smsd.to(SmsdTake::Step(smsdHeldAt)));
        // A message counts as untaken only while no lock of another program stands beside it and
        // smsd has not yet made its own lock in checked.
        QCOMPARE(sms.isUntaken(index), lockedBy.isEmpty() && smsdHeldAt <= SmsdTake::Read);

        QCOMPARE(sms.withdraw(index), withdrawn);
        // After the attempt the answer is no in either case: the message is withdrawn, or it is
        // taken for good.
        QCOMPARE(sms.isUntaken(index), false);
        // Lets smsd go on to its end after the withdrawal, which shows whether it already held the
        // message or now finds nothing.
        QCOMPARE(smsd.whole(), goesOut);
        const QDir checked(spool(QStringLiteral("checked")));
        // The full listing would also show a lock left behind in checked, not only the message.
        QCOMPARE(checked.entryList(QDir::Files | QDir::System | QDir::Hidden), goesOut ? QStringList{name} : QStringList());
        QCOMPARE(readFile(checked.filePath(name)), goesOut ? bytes : QByteArray());
        // QDir::System is needed for the lock that is a dangling link, which a listing of files
        // alone leaves out.
        const QStringList leftInOutgoing = QDir(spool(QStringLiteral("outgoing"))).entryList(QDir::Files | QDir::System | QDir::Hidden);
        if (lockedBy.isEmpty()) {
            // With no foreign lock the file is gone from Outgoing in each of these rows, also when
            // smsd counts as having taken it, and so is the lock made for the withdrawal.
            QCOMPARE(leftInOutgoing, QStringList());
        } else if (goesOut) {
            QCOMPARE(leftInOutgoing, QStringList{name + QStringLiteral(".LOCK")});
        } else {
            // Held by another program's lock and not taken by smsd, the message stays in place
            // with its lock and its content unchanged.
            QCOMPARE(leftInOutgoing, (QStringList{name, name + QStringLiteral(".LOCK")}));
            QCOMPARE(readFile(file), bytes);
        }
        // What was taken still waits: its outcome is reported; a withdrawn one is forgotten.
        QVERIFY(sms.setReference(index, QStringLiteral("7")) != withdrawn);
        m_sms.reset();
        const QJsonObject state = QJsonDocument::fromJson(readFile(QDir(m_settings).filePath(SmsState::fileName()))).object();
        QCOMPARE(state.value(QStringLiteral("pending")).toArray().size(), withdrawn ? 0 : 1);
    }

    // The kill is described by two facts: whether the spool file was still there, and how far smsd
    // had come with it. From these the next start has to decide whether the message is withdrawn
    // or goes on waiting.
    void cutWithdrawalIsFinishedAtStart_data()
    {
        QTest::addColumn<bool>("fileLeft");  // the kill came before our unlink
        QTest::addColumn<int>("smsdHeldAt"); // smsd's last step on the file before the kill
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("killed between its lock and its unlink") << true << int(SmsdTake::NotBegun) << true;
        QTest::newRow("killed after its unlink") << false << int(SmsdTake::NotBegun) << true;
        // smsd's open comes after our unlink at the start and finds nothing; taken all the same.
        QTest::newRow("smsd had locked it in checked") << true << int(SmsdTake::LockedChecked) << false;
        QTest::newRow("smsd had taken it whole before our lock") << false << int(SmsdTake::Done) << false;
    }

    // A watcher killed in the middle of a withdrawal leaves its lock in Outgoing, which holds smsd
    // off the file for good. The next start finishes the withdrawal as withdraw() would have:
    // nothing is left in Outgoing, nothing goes out that smsd did not have already, and what it
    // had still waits for its outcome. Other programs' locks and files are left alone.
    void cutWithdrawalIsFinishedAtStart()
    {
        QFETCH(bool, fileLeft);
        QFETCH(int, smsdHeldAt);
        QFETCH(bool, withdrawn);
        const QDir outgoing(spool(QStringLiteral("outgoing")));
        // Two of these names belong to other programs, and two look like the component's own but
        // have an instance part that is not eight hexadecimal digits. All four have to survive the
        // start.
        const QStringList others{QStringLiteral("other"), QStringLiteral("other.LOCK"), QStringLiteral("sentivo-0-1"),
                                 QStringLiteral("sentivo-0-1.LOCK")};
        for (const QString &other : others)
            STOP_ON_FAILURE(writeFile(outgoing.filePath(other), "x"));
        int index = 0;
        QString name;
        {
            SmsComponent &sms = startComponent();
            index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491711234567"));
            QVERIFY(sms.setReference(index, QStringLiteral("7")));
            // The first pattern also matches the planted "sentivo-0-1"; the expression with eight
            // hexadecimal digits leaves only the component's own file. If there is none, value(0)
            // gives an empty name, which the next check catches.
            name = outgoing.entryList({QStringLiteral("sentivo-*")}, QDir::Files).filter(QRegularExpression(
                QStringLiteral("^sentivo-[0-9a-f]{8}-"))).value(0);
            QVERIFY(!name.isEmpty());
        }
        SmsdTake smsd(outgoing.path(), spool(QStringLiteral("checked")), name);
        QVERIFY(smsd.to(SmsdTake::Step(smsdHeldAt)));
        // The kill: its lock made, the file unlinked or not; the waiting list as last written.
        m_sms.reset();
        // The component makes no such lock when it ends in order, so the test puts it there by
        // hand.
        STOP_ON_FAILURE(writeFile(outgoing.filePath(name + QStringLiteral(".LOCK")), QByteArray()));
        // When smsd had taken the message whole, the file is gone already and there is nothing to
        // remove.
        if (!fileLeft && QFile::exists(outgoing.filePath(name)))
            QVERIFY(QFile::remove(outgoing.filePath(name)));

        SmsComponent &sms = startComponent();
        QStringList left = outgoing.entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.sort();
        QStringList expected = others;
        expected.sort();
        // In each row Outgoing is left with the foreign entries only: the lock is gone, and so is
        // the message's own file, whether withdrawn or taken.
        QCOMPARE(left, expected);
        for (const QString &other : others)
            QCOMPARE(readFile(outgoing.filePath(other)), QByteArray("x"));
        QCOMPARE(sms.isWaiting(index), !withdrawn);
        // smsd holds the content from the step at which it has opened the file. With only its lock
        // in checked, the message is not called withdrawn and yet does not go out.
        const bool goesOut = smsdHeldAt >= SmsdTake::Opened;
        // smsd goes on only after the restart has tidied up, so its open comes after the spool
        // file was removed.
        QCOMPARE(smsd.whole(), goesOut);
        QCOMPARE(QDir(spool(QStringLiteral("checked"))).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 goesOut ? QStringList{name} : QStringList());
        m_sms.reset();
        const QJsonObject state = QJsonDocument::fromJson(readFile(QDir(m_settings).filePath(SmsState::fileName()))).object();
        QCOMPARE(state.value(QStringLiteral("pending")).toArray().size(), withdrawn ? 0 : 1);
    }

    void fileInSentOrFailedIsJudgedOnceWritten_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("addedHeaders");
        QTest::addColumn<QByteArray>("reportStatus"); // written once the file is whole; none when empty
        QTest::addColumn<int>("expected");
        // This is the costly case: if the half-written Sent file were judged for lack of a
        // Message_id, the message would end as sent without a report, and the failure report after
        // it would be lost.
        QTest::newRow("sent, a failure report follows")
            << QStringLiteral("D1") << QStringLiteral("sent") << QByteArray("Sent: 26-12-14 09:05:03\nMessage_id: 117\n")
            << QByteArray("70,Failed,unknown subscriber") << int(SmsStatus::FailedAttempt);
        QTest::newRow("sent, service without reports") << QStringLiteral("Quiet") << QStringLiteral("sent")
                                                       << QByteArray("Sent: 26-12-14 09:05:03\n") << QByteArray()
                                                       << int(SmsStatus::SentWithoutReport);
        QTest::newRow("failed") << QStringLiteral("D1") << QStringLiteral("failed")
                                << QByteArray("Failed: 26-12-14 09:05:03\nError: Modem not registered\n") << QByteArray()
                                << int(SmsStatus::FailedAttempt);
    }

    // smsd writes Sent and Failed files under a lock beside them; a poll between its steps sees
    // nothing yet (an empty or half-written file would pass for "sent without a report" and
    // lose a failure report still to come). Once the lock is gone, the file counts as always.
    void fileInSentOrFailedIsJudgedOnceWritten()
    {
        QFETCH(QString, service);
        QFETCH(QString, folder);
        QFETCH(QByteArray, addedHeaders);
        QFETCH(QByteArray, reportStatus);
        QFETCH(int, expected);
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        const int index = sms.messageCreate(service, QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        QVERIFY(index > 0);
        const QString name = onlyOutgoingFile();
        SmsdTake take(spool(QStringLiteral("outgoing")), spool(QStringLiteral("checked")), name);
        // Brings the message from Outgoing into checked completely, the place from which smsd
        // moves it on to Sent or Failed.
        QVERIFY(take.whole());
        SmsdMove move(spool(QStringLiteral("checked")), spool(folder), name, addedHeaders);
        // Polls after each step up to the file fully written but still locked. Even a complete
        // file must not count while the lock stands beside it.
        for (const SmsdMove::Step step : {SmsdMove::Locked, SmsdMove::Opened, SmsdMove::HalfWritten, SmsdMove::Written}) {
            QVERIFY(move.to(step));
            sms.poll();
            QVERIFY2(sent.isEmpty(), qPrintable(QStringLiteral("an outcome at step %1").arg(int(step))));
            // The message must not count as sent in the meantime either; an outcome that is merely
            // held back would not be enough.
            QVERIFY(!sms.isSent(index));
        }
        QVERIFY(move.whole());
        sms.poll();
        // With a report to come, the finished file only turns the message into a sent one that
        // still waits. In the other rows the poll above has already given the outcome.
        if (!reportStatus.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QVERIFY(sms.isSent(index));
            STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.r1")), statusReport("491711234567", 117, reportStatus)));
            sms.poll();
        }
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), expected);
    }

    // A Sent file without its headers is not what smsd writes: it waits for the next poll.
    void sentFileWithoutHeadersWaits()
    {
        // The empty file is put into Sent while the message still lies in Outgoing. daemonMoves()
        // later replaces it with a whole one, and only from that is the reference taken.
        SmsComponent &sms = startComponent();
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+491711234567"));
        const QString name = onlyOutgoingFile();
        const QString sentFile = QDir(spool(QStringLiteral("sent"))).filePath(name);
        STOP_ON_FAILURE(writeFile(sentFile, QByteArray()));
        sms.poll();
        QVERIFY(sent.isEmpty());
        daemonMoves(name, QStringLiteral("sent"), "Message_id: 117\n");
        // This poll finds the reference 117 and goes on waiting for its report, so the empty file
        // seen earlier has not spoiled anything.
        sms.poll();
        QVERIFY(sent.isEmpty());
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.r1")), statusReport("491711234567", 117, "0,Ok")));
        sms.poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), index);
        QCOMPARE(sent.first().at(1).toInt(), int(SmsStatus::Sent));
    }

    // The modes are octal. 0111 lets anyone look up a known name in the folder but not list it;
    // 0600 gives no search permission even to the owner.
    void checkedFolderNeedsOnlySearchPermission_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smsdLocked"); // smsd's lock for the file stands in checked
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("search only") << 0111 << false << QByteArray("untaken 1\nwithdrawn\n");
        QTest::newRow("search only, smsd has begun") << 0111 << true << QByteArray("untaken 0\ntaken\n");
        // Without access to checked nobody can tell whether smsd has begun. The withdrawal then
        // answers "taken", so that a message that may still go out is not called withdrawn. The
        // marker stands for the folder's path, which is known only when the row runs.
        QTest::newRow("closed") << 0600 << false
                                << QByteArray("problem SMS service D1: checked folder missing or not searchable: @CHECKED@\n"
                                              "untaken 1\ntaken\n");
    }

    // What the start check accepts, a withdrawal can use: a checked folder that grants the
    // watcher's user search permission alone is looked into. Run without root rights, which pass
    // every check (the child becomes "nobody" when the test runs as root).
    void checkedFolderNeedsOnlySearchPermission()
    {
        QFETCH(int, mode);
        QFETCH(bool, smsdLocked);
        QFETCH(QByteArray, expected);
        const QString name = QStringLiteral("sentivo-00000000-1");
        const QString checked = spool(QStringLiteral("checked"));
        // Replaces the usual settings with D1 alone. Broken would add a problem line of its own to
        // the child's output.
        STOP_ON_FAILURE(writeFile(SmsSettings::pathIn(m_settings),
                                  QStringLiteral("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%1\nSent=%2\n"
                                                 "Failed=%3\nReports=%4\nReport=yes\n")
                                      .arg(spool(QStringLiteral("outgoing")), spool(QStringLiteral("sent")),
                                           spool(QStringLiteral("failed")), spool(QStringLiteral("report")))
                                      .toUtf8()));
        STOP_ON_FAILURE(writeFile(QDir(spool(QStringLiteral("outgoing"))).filePath(name), "To: 491711234567\n\na\n"));
        if (smsdLocked)
            STOP_ON_FAILURE(writeFile(QDir(checked).filePath(name + QStringLiteral(".LOCK")), "1 smsd\n"));
        // The lambda takes over the name chmod, so the system call has to be written with its
        // leading colons.
        const auto chmod = [](const QString &path, mode_t m) {
            return ::chmod(QFile::encodeName(path).constData(), m) == 0;
        };
        // A temporary folder is made for its owner alone, and each folder on the way must be
        // searchable for the other user. The empty name stands for the spool folder itself.
        for (const QString &open : {m_dir->path(), spool(QString()), spool(QStringLiteral("sent")),
                                    spool(QStringLiteral("failed")), spool(QStringLiteral("report"))})
            QVERIFY(chmod(open, 0755));
        QVERIFY(chmod(m_settings, 0777));
        // Creating a lock and removing a file both need the right to write to the folder they are
        // in, whoever owns the file.
        QVERIFY(chmod(spool(QStringLiteral("outgoing")), 0777));
        QVERIFY(chmod(SmsSettings::pathIn(m_settings), 0644));
        // This comes last because under either mode the test, when not run as root, could no
        // longer put the lock into the folder.
        QVERIFY(chmod(checked, mode_t(mode)));
        QProcess child;
        child.start(QStringLiteral(SMS_UNPRIVILEGED_CHILD), {m_settings, QStringLiteral("D1"), name});
        const bool finished = child.waitForFinished(60000);
        // Opened again before the first check that may leave the function, so that the temporary
        // folder can be removed however the row ends.
        QVERIFY(chmod(checked, 0755));
        QVERIFY(finished);
        // 77 is the child's own code for a settings folder it cannot reach, for example when a
        // folder above the temporary one is closed to other users.
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77)
            QSKIP("the temporary folder cannot be reached without root rights");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        QCOMPARE(child.readAllStandardOutput(), QByteArray(expected).replace("@CHECKED@", QFile::encodeName(checked)));
        // Taken or withdrawn, the file has left Outgoing: only smsd's copy may go out.
        QVERIFY(!QFile::exists(QDir(spool(QStringLiteral("outgoing"))).filePath(name)));
    }

    // Releasing a reference withdraws its untaken messages only, and forgets its failures, which
    // otherwise outlive a restart.
    void releaseWithdrawsUntakenAndForgetsFailures()
    {
        // Sets up four messages with one fate each: failed, taken, untaken, and one under another
        // reference. Releasing reference 17 must treat the first three differently and leave the
        // fourth alone.
        SmsComponent &sms = startComponent();
        const QString number = QStringLiteral("+491711234567");
        const int failed = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        const QString failedFile = onlyOutgoingFile();
        const int taken = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        const int untaken = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        const int other = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("b"), number);
        for (const int index : {failed, taken, untaken})
            QVERIFY(sms.setReference(index, QStringLiteral("17")));
        QVERIFY(sms.setReference(other, QStringLiteral("18")));
        // Recipients are compared in their international form: with D1's country code, "0171
        // 1234567" becomes 491711234567, the same as the number used above. The same number
        // through another service does not count as the same recipient.
        QVERIFY(sms.sameRecipient(untaken, QStringLiteral("D1"), QStringLiteral("0171 1234567")));
        QVERIFY(!sms.sameRecipient(untaken, QStringLiteral("D1"), QStringLiteral("0172 1234567")));
        QVERIFY(!sms.sameRecipient(untaken, QStringLiteral("Quiet"), number));

        daemonMoves(failedFile, QStringLiteral("failed"), "Failed: now\n");
        QString takenFile;
        QString otherFile;
        // The listing gives no order to rely on, so the files are told apart by the index at the
        // end of their names.
        for (const QString &name : outgoingFiles()) {
            if (name.endsWith(u'-' + QString::number(taken)))
                takenFile = name;
            if (name.endsWith(u'-' + QString::number(other)))
                otherFile = name;
        }
        // smsd has copied it to checked and not yet unlinked it in Outgoing.
        SmsdTake smsd(spool(QStringLiteral("outgoing")), spool(QStringLiteral("checked")), takenFile);
        QVERIFY(smsd.to(SmsdTake::Copied));
        QSignalSpy sent(&sms, &SmsComponent::messageSent);
        sms.poll();
        QCOMPARE(sent.count(), 1);
        // The outcome has ended the waiting, but the failure stays on record under the message's
        // reference.
        QVERIFY(sms.anyFailed(QStringLiteral("17")));
        QVERIFY(!sms.anyFailed(QStringLiteral("18")));

        m_sms.reset();
        SmsComponent &again = startComponent();
        QVERIFY(again.anyFailed(QStringLiteral("17")));
        // The release has to decide from the spool what smsd has already begun, because the
        // component was restarted in between and smsd stands in the middle of its work.
        again.release(QStringLiteral("17"));
        QVERIFY(!again.anyFailed(QStringLiteral("17")));
        const QHash<int, QString> waiting = again.pendingReferences();
        QCOMPARE(waiting.keys().size(), 2);
        QCOMPARE(waiting.value(taken), QStringLiteral("17"));
        QCOMPARE(waiting.value(other), QStringLiteral("18"));
        // The taken message's file is gone from Outgoing as well, although the message still
        // waits: trying to withdraw it removed the entry, and smsd's copy is the one that goes
        // out.
        QCOMPARE(outgoingFiles(), QStringList{otherFile});
        QVERIFY(again.isUntaken(other));
        QVERIFY(smsd.whole());
        QCOMPARE(QDir(spool(QStringLiteral("checked"))).entryList(QDir::Files), QStringList{takenFile});
    }

    // The indices SMS.state lists as waiting, ascending.
    QList<int> waitingInState() const
    {
        // Reads the file and not the component, so it shows what a restart would find. Sorting
        // makes the result comparable whatever order the file keeps.
        const QJsonObject state = QJsonDocument::fromJson(readFile(QDir(m_settings).filePath(SmsState::fileName()))).object();
        QList<int> indices;
        for (const QJsonValue &v : state.value(QStringLiteral("pending")).toArray())
            indices << v.toObject().value(QStringLiteral("index")).toInt();
        std::sort(indices.begin(), indices.end());
        return indices;
    }

    // Once the sender is done with a reference, of its messages the daemon took only the latest
    // three wait for a late report, and only for a day (on the component's clock, also across a
    // restart); the others are forgotten at once, the untaken one withdrawn.
    void releaseKeepsTheLatestTakenForADay()
    {
        // The clock holds a reference to this variable, so moving it on also moves the component's
        // time, with no waiting and no new call to setClock().
        QDateTime now = QDateTime::currentDateTime();
        const auto clock = [&now] { return now; };
        // A pointer and not a reference, because it has to point to another component after the
        // restart.
        SmsComponent *sms = &startComponent();
        sms->setClock(clock);
        const QString number = QStringLiteral("+491711234567");
        QList<int> taken;
        for (int i = 0; i < 5; ++i) {
            taken << sms->messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
            QVERIFY(sms->setReference(taken.last(), QStringLiteral("17")));
            // The references run from 50 to 54, so the last of the five messages has 54. Each is
            // moved on at once, which leaves Outgoing empty for the next.
            daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: " + QByteArray::number(50 + i) + '\n');
        }
        const int untaken = sms->messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        QVERIFY(sms->setReference(untaken, QStringLiteral("17")));
        const int other = sms->messageCreate(QStringLiteral("D1"), QStringLiteral("b"), number);
        QVERIFY(sms->setReference(other, QStringLiteral("18")));
        sms->poll(); // takes up the network's references from Sent
        // Five taken messages, one untaken and one under the other reference make seven.
        QCOMPARE(waitingInState().size(), 7);

        QSignalSpy forgotten(sms, &SmsComponent::messageForgotten);
        sms->release(QStringLiteral("17"));
        // Of the five taken only the last three stay, and the message under reference 18 is not
        // touched. With the three signals counted below, all seven are accounted for.
        QCOMPARE(waitingInState(), (QList<int>{taken.at(2), taken.at(3), taken.at(4), other}));
        QCOMPARE(outgoingFiles().size(), 1); // the other reference's
        QCOMPARE(forgotten.count(), 3); // the two earliest taken, and the untaken one withdrawn
        sms->release(QStringLiteral("17")); // again (a failure after the end): nothing more goes
        QCOMPARE(waitingInState().size(), 4);

        m_sms.reset();
        sms = &startComponent();
        // Set before the event loop turns, so the first poll after the start already uses the
        // test's time.
        sms->setClock(clock);
        // One minute before the time is up. A late report must still count then, even though a
        // restart lies between the release and the report.
        now = now.addSecs(SmsComponent::KeepAfterReleaseSecs - 60);
        QSignalSpy sent(sms, &SmsComponent::messageSent);
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.late")), statusReport("491711234567", 54, "0,Ok")));
        sms->poll();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toInt(), taken.at(4));
        QCOMPARE(waitingInState(), (QList<int>{taken.at(2), taken.at(3), other}));

        QSignalSpy gone(sms, &SmsComponent::messageForgotten);
        // 61 seconds on, the time is passed by one second. The two messages still kept end without
        // an outcome and are only announced as forgotten.
        now = now.addSecs(61);
        sms->poll();
        QCOMPARE(waitingInState(), QList<int>{other});
        QCOMPARE(gone.count(), 2);
        QVERIFY(!sms->isWaiting(taken.at(3)));
        QVERIFY(sms->isWaiting(other));
    }

    // The messages the daemon has sent are kept apart from those still on their way: the failure
    // report of one the sender counted as sent still comes, however many were taken after it.
    void releaseKeepsTheLatestSentAndTheLatestOnTheirWay()
    {
        // Makes four sent messages and then four still on their way, one more of each than is
        // kept. If all eight shared one limit, the later ones would push out the sent ones.
        SmsComponent &sms = startComponent();
        const QString number = QStringLiteral("+491711234567");
        QList<int> sent;
        for (int i = 0; i < 4; ++i) {
            sent << sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
            QVERIFY(sms.setReference(sent.last(), QStringLiteral("17")));
            daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: " + QByteArray::number(60 + i) + '\n');
            // The poll comes after the third message, so the fourth lies in Sent unread when the
            // release begins. It must be counted among the sent ones all the same.
            if (i == 2)
                sms.poll(); // the last one lies in Sent, its reference not yet taken up
        }
        QList<int> onTheirWay;
        for (int i = 0; i < 4; ++i) {
            onTheirWay << sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
            QVERIFY(sms.setReference(onTheirWay.last(), QStringLiteral("17")));
            const QString name = onlyOutgoingFile();
            // Moved to checked without added headers, the message is taken by the daemon but not
            // yet sent.
            QVERIFY(QFile::rename(spool(QStringLiteral("outgoing/")) + name, spool(QStringLiteral("checked/")) + name));
        }
        const int untaken = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        QVERIFY(sms.setReference(untaken, QStringLiteral("17")));

        QSignalSpy forgotten(&sms, &SmsComponent::messageForgotten);
        sms.release(QStringLiteral("17"));
        // The latest three of each kind remain, six in all. The earliest of each kind and the
        // untaken one are the three that go.
        QCOMPARE(waitingInState(), (QList<int>{sent.at(1), sent.at(2), sent.at(3), onTheirWay.at(1), onTheirWay.at(2),
                                               onTheirWay.at(3)}));
        QList<int> gone;
        for (const QList<QVariant> &args : std::as_const(forgotten))
            gone << args.at(0).toInt();
        std::sort(gone.begin(), gone.end());
        QCOMPARE(gone, (QList<int>{sent.at(0), onTheirWay.at(0), untaken}));

        QSignalSpy outcomes(&sms, &SmsComponent::messageSent);
        // Reference 61 belongs to the second sent message (60 + 1), the oldest one kept, after
        // which six others were taken.
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.late")), statusReport("491711234567", 61, "70,Failed")));
        sms.poll();
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first().at(0).toInt(), sent.at(1));
        QCOMPARE(outcomes.first().at(1).toInt(), int(SmsStatus::FailedAttempt));
    }

    // The sender, handling one outcome of a poll, may have SMS.state written (here it releases
    // the reference, and a message still on its way is kept) while the poll's other outcomes wait
    // their turn: a kill at that moment leaves them to be reported after the restart.
    void outcomesOfAPollOutliveAWriteBeforeTheirTurn()
    {
        // The first and third messages share reference 1, so releasing it while the first outcome
        // is handled still leaves the third to be kept, and that is what makes the component write
        // its state at that moment.
        const QString statePath = QDir(m_settings).filePath(SmsState::fileName());
        const QString number = QStringLiteral("+491711234567");
        SmsComponent &sms = startComponent();
        const int first = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        QVERIFY(sms.setReference(first, QStringLiteral("1")));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 71\n");
        const int second = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("b"), number);
        QVERIFY(sms.setReference(second, QStringLiteral("2")));
        daemonMoves(onlyOutgoingFile(), QStringLiteral("sent"), "Message_id: 72\n");
        const int third = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), number);
        QVERIFY(sms.setReference(third, QStringLiteral("1")));
        const QString thirdFile = onlyOutgoingFile();
        QVERIFY(QFile::rename(spool(QStringLiteral("outgoing/")) + thirdFile, spool(QStringLiteral("checked/")) + thirdFile));
        sms.poll(); // takes up the network's references
        // The first report is the older: its outcome comes first.
        const QDateTime now = QDateTime::currentDateTime();
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.a")), statusReport("491711234567", 71, "0,Ok")));
        // The stamps lie one second apart because the outcomes are given in the order of the
        // reports' ages. Written one right after the other, the two could not be told apart
        // dependably.
        QVERIFY(setModified(spool(QStringLiteral("report/GSM1.a")), now));
        STOP_ON_FAILURE(writeFile(spool(QStringLiteral("report/GSM1.b")), statusReport("491711234567", 72, "0,Ok")));
        QVERIFY(setModified(spool(QStringLiteral("report/GSM1.b")), now.addSecs(1)));

        QList<int> heard;
        QByteArray atKill;
        // The handler takes the index alone; Qt lets a receiver leave out later arguments. It acts
        // only on the first outcome, while the second is found but not yet given.
        connect(&sms, &SmsComponent::messageSent, this, [&](int index) {
            heard << index;
            if (index == first) {
                sms.release(QStringLiteral("1"));
                atKill = readFile(statePath);
            }
        });
        sms.poll();
        // In the running component both outcomes are still heard once and in order, the release in
        // between notwithstanding.
        QCOMPARE(heard, (QList<int>{first, second}));
        QVERIFY(!atKill.isEmpty());
        m_sms.reset();

        STOP_ON_FAILURE(writeFile(statePath, atKill));
        SmsComponent &again = startComponent();
        QSignalSpy repeated(&again, &SmsComponent::messageSent);
        again.poll();
        QMap<int, int> codes;
        for (const QList<QVariant> &args : std::as_const(repeated))
            codes.insert(args.at(0).toInt(), args.at(1).toInt());
        // The state copied during the first outcome must still list the second message as waiting,
        // since its turn had not come. The new start then finds its report in the folder again.
        QCOMPARE(codes.value(second), int(SmsStatus::Sent));
        QVERIFY(again.isWaiting(third));
    }

    // However many references end within the day, at most KeptMost messages stay kept: those
    // released first go first.
    void keptMessagesAreBoundedInAll()
    {
        QDateTime now = QDateTime::currentDateTime();
        SmsComponent &sms = startComponent();
        sms.setClock([&now] { return now; });
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("spool/checked")));
        // One reference more than fits. If KeptMost were 100, then with three kept per reference
        // this gives 100 / 3 + 1 = 34 references and 102 messages, two too many.
        const int references = SmsComponent::KeptMost / SmsComponent::KeptAfterRelease + 1;
        QList<int> first;
        for (int r = 0; r < references; ++r) {
            for (int m = 0; m < SmsComponent::KeptAfterRelease; ++m) {
                const int index = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("a"), QStringLiteral("+491711234567"));
                QVERIFY(sms.setReference(index, QString::number(r)));
                const QString name = onlyOutgoingFile();
                // The messages are moved to checked, so the release finds them taken and keeps
                // them instead of withdrawing them.
                QVERIFY(QFile::rename(spool(QStringLiteral("outgoing/")) + name, spool(QStringLiteral("checked/")) + name));
                if (r == 0)
                    first << index;
            }
            // Each release gets a time of its own, one second after the last, which makes plain
            // which messages were released first.
            now = now.addSecs(1);
            sms.release(QString::number(r));
        }
        // The surplus is at least one and at most the number kept per reference, so only messages
        // of the very first reference have to go.
        const int beyond = references * SmsComponent::KeptAfterRelease - SmsComponent::KeptMost;
        QVERIFY(beyond > 0);
        QCOMPARE(waitingInState().size(), SmsComponent::KeptMost);
        // Within the first reference too the earliest go first: with a surplus of two, positions 0
        // and 1 are gone and position 2 still waits.
        for (int i = 0; i < SmsComponent::KeptAfterRelease; ++i)
            QCOMPARE(sms.isWaiting(first.at(i)), i >= beyond);
    }

    // The counter can be moved up but not down. After 500 the next index is 501, the later call
    // with 20 changes nothing, and the new position holds across a restart.
    void indicesInUseElsewhereAreSkipped()
    {
        SmsComponent &sms = startComponent();
        QVERIFY(sms.skipIndicesUpTo(500));
        QVERIFY(sms.skipIndicesUpTo(20)); // lower: nothing changes
        const int next = sms.messageCreate(QStringLiteral("D1"), QStringLiteral("x"), QStringLiteral("+491711234567"));
        QCOMPARE(next, 501);
        m_sms.reset();
        SmsComponent &again = startComponent();
        QVERIFY(again.messageCreate(QStringLiteral("D1"), QStringLiteral("y"), QStringLiteral("+491711234567")) > next);
    }

    // The expected texts are compared whole and in order, so a row also fails when a problem is
    // named that is not there. A null entry stands for a missing SMS.ini, which is no problem in
    // itself.
    void settingsProblemsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("ini"); // none when null
        QTest::addColumn<QStringList>("problems");
        const QByteArray outgoing = "@OUT@"; // the test's spool, which exists only once init() ran
        QTest::newRow("no SMS.ini") << QByteArray() << QStringList();
        QTest::newRow("good") << QByteArray("[Services]\n1=D1\n[D1]\nType=smstools\nOutgoing=" + outgoing + "\n")
                              << QStringList();
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\njunk\xff")
                                 << QStringList{QStringLiteral("SMS.ini: line 1 is no setting"),
                                                QStringLiteral("SMS.ini: no SMS service listed in [Services]")};
        // An empty byte array is not a null one: the file is written without content, and unlike a
        // missing file it is reported for listing no service.
        QTest::newRow("empty") << QByteArray("") << QStringList{QStringLiteral("SMS.ini: no SMS service listed in [Services]")};
        QTest::newRow("unknown type")
            << QByteArray("[Services]\n1=D1\n[D1]\nType=gsm\nOutgoing=" + outgoing + "\n")
            << QStringList{QStringLiteral("SMS service D1: unknown type 'gsm'")};
        QTest::newRow("missing Outgoing")
            << QByteArray("[Services]\n1=D1\n[D1]\nType=smstools\nOutgoing=/nonexistent/out\n")
            << QStringList{QStringLiteral("SMS service D1: Outgoing folder missing or not writable: /nonexistent/out")};
        // Without it a withdrawal cannot tell what the daemon has begun to send.
        QTest::newRow("missing checked folder")
            << QByteArray("[Services]\n1=D1\n[D1]\nType=smstools\nOutgoing=" + outgoing + "\nChecked=/nonexistent/checked\n")
            << QStringList{QStringLiteral("SMS service D1: checked folder missing or not searchable: /nonexistent/checked")};
    }

    void settingsProblemsAreNamed()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, problems);
        // init() has already written a good SMS.ini, which would otherwise stand in for the row
        // with no file.
        QFile::remove(SmsSettings::pathIn(m_settings));
        if (!ini.isNull())
            writeFile(SmsSettings::pathIn(m_settings),
                      QByteArray(ini).replace("@OUT@", QFile::encodeName(spool(QStringLiteral("outgoing")))));
        // The start succeeds in each of these rows. Problems with the settings are listed for the
        // user but do not keep the component from running.
        SmsComponent &sms = startComponent();
        QCOMPARE(sms.startProblems(), problems);
    }

    // The state file holds the index counter. If it cannot be read, the start is refused, since
    // beginning again from the first index could give out numbers already in use; a message
    // created after that is refused too.
    void damagedCounterStopsStart()
    {
        STOP_ON_FAILURE(writeFile(QDir(m_settings).filePath(SmsState::fileName()), "{ not json"));
        SmsComponent sms;
        QVERIFY(!sms.start(m_settings));
        QVERIFY(sms.lastError().contains(SmsState::fileName()));
        QCOMPARE(sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Text"), QStringLiteral("+491")), 0);
    }

    // The order is that of the numbers in [Services]. A position outside the list, on either side,
    // gives an empty name.
    void servicesAreListedInOrder()
    {
        SmsComponent &sms = startComponent();
        QCOMPARE(sms.serviceCount(), 3);
        QCOMPARE(sms.serviceName(0), QStringLiteral("D1"));
        QCOMPARE(sms.serviceName(1), QStringLiteral("Quiet"));
        QCOMPARE(sms.serviceName(2), QStringLiteral("Broken"));
        QCOMPARE(sms.serviceName(3), QString());
        QCOMPARE(sms.serviceName(-1), QString());
    }

    // Works the dialog through its named fields as a user would, then reads the result in two
    // ways: through SmsSettings, and as raw text to see that unrelated sections are kept and
    // dropped ones are gone.
    void setupDialogEditsServices()
    {
        writeIni(QStringLiteral("\n[Other]\nKeep=this\n"));
        SmsSetupDialog dialog(m_settings);
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("services"));
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("D1"));

        // Rename the second, drop the third, add one.
        list->setCurrentRow(1);
        dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("O2"));
        list->setCurrentRow(2);
        dialog.removeCurrentService();
        // The new service is selected right away, and the fields set from here on belong to it.
        dialog.addService();
        dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Notfall"));
        auto *checked = dialog.findChild<QLineEdit *>(QStringLiteral("checked"));
        QCOMPARE(checked->text(), QString());
        const auto labels = dialog.findChildren<QLabel *>();
        // The buddy ties the label to its field. Checking it along with the text shows that the
        // label stands for this field and not for another.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->text() == QStringLiteral("Geprüft:") && label->buddy() == checked;
        }));
        // While the checked field is empty, its placeholder follows Outgoing and shows the folder
        // named "checked" beside it, which is the one used when nothing is entered.
        dialog.findChild<QLineEdit *>(QStringLiteral("outgoing"))->setText(QStringLiteral("/var/spool/sms/outgoing"));
        QCOMPARE(checked->placeholderText(), QStringLiteral("/var/spool/sms/checked"));
        checked->setText(QStringLiteral("/var/spool/sms/geprueft"));
        dialog.findChild<QCheckBox *>(QStringLiteral("report"))->setChecked(false);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        SmsSettings saved;
        QVERIFY(saved.load(m_settings));
        QCOMPARE(saved.serviceNames(), (QStringList{QStringLiteral("D1"), QStringLiteral("O2"), QStringLiteral("Notfall")}));
        // The former Quiet still has its folder and its choice of no reports after the change of
        // name.
        QCOMPARE(saved.service(QStringLiteral("O2"))->outgoing, spool(QStringLiteral("outgoing")));
        QCOMPARE(saved.service(QStringLiteral("O2"))->report, false);
        QCOMPARE(saved.service(QStringLiteral("Notfall"))->report, false);
        QCOMPARE(saved.service(QStringLiteral("Notfall"))->type, QStringLiteral("smstools"));
        QCOMPARE(saved.service(QStringLiteral("Notfall"))->checkedFolder(), QStringLiteral("/var/spool/sms/geprueft"));
        // Not set: the daemon's checked folder beside Outgoing, and it stays unset.
        QCOMPARE(saved.service(QStringLiteral("O2"))->checked, QString());
        QCOMPARE(saved.service(QStringLiteral("O2"))->checkedFolder(), spool(QStringLiteral("checked")));
        const QByteArray ini = readFile(SmsSettings::pathIn(m_settings));
        // The services are numbered again without a gap: the dropped third one makes room, and the
        // new one takes its number.
        QVERIFY(ini.contains("[Services]\n1=D1\n2=O2\n3=Notfall\n"));
        QVERIFY(!ini.contains("[Quiet]"));
        QVERIFY(!ini.contains("[Broken]"));
        QVERIFY(ini.contains("[Other]\nKeep=this\n"));
    }

    // The first row shows that names are compared regardless of case, since D1 exists already. A
    // closing bracket would end the section header early, and "Services" is the section that holds
    // the list itself.
    void setupDialogRefusesBadInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outgoing");
        QTest::newRow("duplicate name") << QStringLiteral("d1") << QStringLiteral("/tmp");
        QTest::newRow("bracket in name") << QStringLiteral("A]B") << QStringLiteral("/tmp");
        QTest::newRow("reserved name") << QStringLiteral("Services") << QStringLiteral("/tmp");
        QTest::newRow("no outgoing folder") << QStringLiteral("Neu") << QString();
    }

    // A refused entry must leave the dialog unaccepted, give a reason and keep SMS.ini byte for
    // byte as it was.
    void setupDialogRefusesBadInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, outgoing);
        const QByteArray before = readFile(SmsSettings::pathIn(m_settings));
        SmsSetupDialog dialog(m_settings);
        dialog.addService();
        dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
        dialog.findChild<QLineEdit *>(QStringLiteral("outgoing"))->setText(outgoing);
        dialog.accept();
        // Rejected is also a dialog's result before it is closed, so this shows that accept() did
        // not go through.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.problem().isEmpty());
        QCOMPARE(readFile(SmsSettings::pathIn(m_settings)), before);
    }
};

// Supplies main() with the application object that the event loop and the setup dialog's widgets
// need. The moc output is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestSms)
#include "tst_sms.moc"
