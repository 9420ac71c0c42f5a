/*
 * Feeds trigger definitions, files and hosts to the trigger functions and compares the event rows
 * they leave in a scratch database. A test inserts definitions with define(), lets start() take
 * the first measurement, changes a file or a stored value, and calls CheckEvents() once for each
 * tick. The database, grsMeldung, grsTriggerState and the modal handler are shared by the whole
 * run, so init() clears what an earlier test left behind. Smaller table-driven tests call
 * GetFileSize, CheckDateiEvent, GeneralDateText and Ping directly. Tests that need a real echo
 * skip themselves where no ICMP socket can be opened.
 */
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "IcmpEcho.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "ScratchNetwork.h"
#include "StopOnFailure.h"
#include "TestDatabase.h"
#include "TriggerCheck.h"
#include "modPingFunctions.h"
#include "modSVFunctionsa.h"
#include "modSVGlobal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// One Meldungsevent row. events() fills it by position, so the fields must stay in the same order
// as the columns of its SELECT.
struct EventRow
{
    QString text;
    int status;
    int statusSms;
    int statusEmail;
    QString sentTo;
    QString timeStamp;
    qint64 smsId;
};

// The answer belongs to the place where it is asked: the ScratchNetwork tests ask again inside
// their callback, because the rights there can differ from those outside.
bool canProbe()
{
    return IcmpEcho::availableSocketKind() != IcmpEcho::SocketKind::None;
}

}

class TestTriggers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fileTrigger_data();
    void fileTrigger();
    void eventRowStartsWithInitialStatus_data();
    void eventRowStartsWithInitialStatus();
    void triggersFireInTableOrder();
    void otherSourcesAreCopiedButNeverMeasured();
    void textIsStoredUnchanged_data();
    void textIsStoredUnchanged();
    void addressThatDoesNotParseNeverFires_data();
    void addressThatDoesNotParseNeverFires();
    void hostBackAndLostInTableOrder();
    void tickDuringDialogIsSkipped();
    void failedInsertIsRaisedAgain();
    void fileOverTwoGibibytes();

    void getFileSize_data();
    void getFileSize();
    void checkDateiEvent_data();
    void checkDateiEvent();
    void generalDateText_data();
    void generalDateText();
    void entryTexts_data();
    void entryTexts();

    void pingLoopback();
    void pingWithoutAddress_data();
    void pingWithoutAddress();
    void pingSilentHost();
    void roundAnswersEachPingInOrder();

private:
    // Only builds the path and does not touch the disk, so it also serves for files that must not
    // exist yet.
    QString file(const QString &name) const { return m_files.path() + u'/' + name; }
    // A failed QVERIFY in here returns from this function only, which is why the tests wrap the
    // call in STOP_ON_FAILURE.
    void writeFile(const QString &name, qint64 size);
    void define(int nr, const QString &text, QVariant source, const QString &trigger, int action, QVariant sms = 1);
    void start();
    QList<EventRow> events();
    QStringList eventTexts();
    qint64 storedValue(int nr);
    void setStoredValue(int nr, qint64 value);

    // Holds the database for the whole run, while the second folder, m_files, is emptied before
    // each test. Watched files therefore belong in m_files.
    QTemporaryDir m_folder;
    QTemporaryDir m_files;
    QString m_database;
    // Every request the modal handler has seen since init(). An empty list at the end of a test
    // shows that no error dialog came up on the way.
    QList<ModalRequest> m_requests;
    // Runs inside the modal handler, before the dialog is answered, so the code that raised the
    // dialog is still waiting at that moment. Left empty, the dialog is simply answered.
    std::function<void()> m_onErrorDialog;
};

void TestTriggers::initTestCase()
{
    // The program folder is redirected before the database is made and opened, so that the run
    // works on the temporary copy.
    QVERIFY(m_folder.isValid());
    ProgramFolder::overrideForTesting(m_folder.path());
    QDir().mkpath(m_folder.path() + QStringLiteral("/database"));
    m_database = TestDatabase::make(m_folder.path() + QStringLiteral("/database/alarm.db"));
    gConnectionString = m_database;
    gcnWatcher().open(gConnectionString);

    ModalSeam::setHandler([this](const ModalRequest &request) {
        m_requests << request;
        // The callback comes first and the answer second. In the other order a nested tick would
        // no longer fall into the time the dialog is open.
        if (request.kind == ModalRequest::Kind::Dialog) {
            if (m_onErrorDialog)
                m_onErrorDialog();
            if (auto *dialog = qobject_cast<ErrorDialog *>(request.dialog))
                dialog->cmdContinue_Click(2); // "E&xit Procedure"
            return 0;
        }
        // Message boxes get the default answer for their style, and the remaining kinds get 1, so
        // no test waits for a user.
        return request.kind == ModalRequest::Kind::MessageBox ? ModalSeam::defaultAnswer(request.style) : 1;
    });
}

void TestTriggers::cleanupTestCase()
{
    // The handler captures this object, so it has to be gone before the object is destroyed.
    ModalSeam::setHandler(nullptr);
    gcnWatcher().close();
    ProgramFolder::overrideForTesting(QString());
}

void TestTriggers::init()
{
    gcnWatcher().execute(QStringLiteral("DELETE FROM Meldung"));
    gcnWatcher().execute(QStringLiteral("DELETE FROM Meldungsevent"));
    // A test that fails early never reaches its own DROP, and the leftover trigger would refuse
    // inserts in the tests after it. IF EXISTS covers the normal case where there is nothing to
    // drop.
    gcnWatcher().execute(QStringLiteral("DROP TRIGGER IF EXISTS RefuseEvent"));
    // Fresh recordsets keep a test from finding definitions or measured values of the test before
    // it.
    grsMeldung = Recordset();
    grsTriggerState = Recordset();
    m_requests.clear();
    m_onErrorDialog = nullptr;
    QDir files(m_files.path());
    // removeRecursively() deletes the folder itself along with its content, so it has to be
    // created again before a file can be written.
    QVERIFY(files.removeRecursively());
    QVERIFY(QDir().mkpath(m_files.path()));
}

void TestTriggers::writeFile(const QString &name, qint64 size)
{
    // Truncating first and resizing afterwards gives exactly the wanted size whether the file is
    // new, shorter or longer. Size 0 leaves an existing but empty file, which is not the same as a
    // missing one.
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.resize(size)); // sparse beyond what is written
}

void TestTriggers::define(int nr, const QString &text, QVariant source, const QString &trigger, int action,
                          QVariant sms)
{
    // The values are bound to placeholders, so quotes in a text need no escaping, and an empty
    // QVariant can stand for a missing source or SMS value.
    gcnWatcher().execute(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, "
                                        "AktionID, SMS) VALUES (?, ?, ?, ?, ?, ?)"),
                         {nr, text, source, trigger, action, sms});
}

// Goes through the start sequence without a tick. Afterwards grsTriggerState holds the first
// measurement: a watched file of 10 bytes is stored as 10, a missing one as -1. Later ticks
// compare against that, so the definitions are inserted before this call.
void TestTriggers::start()
{
    ReadMessages();
    MakeMessageRecordset();
    InitializeMessageEvents();
}

QList<EventRow> TestTriggers::events()
{
    QList<EventRow> rows;
    // Sorting by ID returns the rows in the order they were inserted, and the tests about table
    // order depend on that.
    Recordset rs = gcnWatcher().openRecordset(QStringLiteral(
        "SELECT Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn, Zeitstempel, SMSID FROM Meldungsevent "
        "ORDER BY ID"));
    for (; !rs.isEOF(); rs.moveNext())
        rows << EventRow{rs.value(0).toString(),    rs.value(1).toInt(),      rs.value(2).toInt(),
                         rs.value(3).toInt(),       rs.value(4).toString(),   rs.value(5).toString(),
                         rs.value(6).toLongLong()};
    return rows;
}

QStringList TestTriggers::eventTexts()
{
    QStringList texts;
    for (const EventRow &row : events())
        texts << row.text;
    return texts;
}

// Scans the shared grsTriggerState and moves its current row while doing so. An unknown number
// gives -99, because -1 is a real stored value, used for a missing file or a host that did not
// answer.
qint64 TestTriggers::storedValue(int nr)
{
    for (grsTriggerState.moveFirst(); !grsTriggerState.isEOF(); grsTriggerState.moveNext())
        if (grsTriggerState.value(TriggerField::Nr).toInt() == nr)
            return grsTriggerState.value(TriggerField::Value).toLongLong();
    return qint64(-99);
}

// Rewrites the last measurement in the shared table, which lets a test pretend that the previous
// tick saw something else. A number that is not in the table changes nothing.
void TestTriggers::setStoredValue(int nr, qint64 value)
{
    for (grsTriggerState.moveFirst(); !grsTriggerState.isEOF(); grsTriggerState.moveNext())
        if (grsTriggerState.value(TriggerField::Nr).toInt() == nr)
            grsTriggerState.setValue(TriggerField::Value, value);
}

// Steps between ticks: "size:N" writes the file with N bytes, "delete" removes it, "-" leaves it.
// `expected` is the number of events after each tick.
void TestTriggers::fileTrigger_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("expected");

    // Blanks separate steps and commas join several changes into one step. The first step runs
    // before the start and has no count, so a row needs one step more than it has expected
    // numbers: "size:10 delete size:10 -" goes with {0, 1, 1}.
    const auto row = [](const char *name, int action, const char *steps, QList<int> expected) {
        QTest::newRow(name) << action << QString::fromUtf8(steps).split(u' ') << expected;
    };
    // The first step prepares the file before the start.
    row("appeared: present at start", 1, "size:10 -", {0});
    // The first tick measures -1 and raises nothing, the second goes from -1 to 10 and raises the
    // event, and the third finds 10 again, so the count stays at 1.
    row("appeared: after a tick saw it missing", 1, "size:10 delete size:10 -", {0, 1, 1});
    // The comma puts both changes before one tick, so 10 is compared with 10 and the gap goes
    // unnoticed.
    row("appeared: deleted and re-created between ticks", 1, "size:10 delete,size:10 -", {0, 0});
    // Going from -1 to 0 counts as appearing, since an empty file is still a file.
    row("appeared: missing at start", 1, "delete size:0", {1});
    // Traced sizes are 10, 20, -1, 20, 20. Each of the first three changes counts for this action,
    // the deletion and the return included, and the last tick adds nothing.
    row("size changed: grow, delete, re-create", 5, "size:10 size:20 delete size:20 -", {1, 2, 3, 3});
    // Only sizes are compared, so a new file of the same length is no change.
    row("size changed: same size again", 5, "size:10 delete,size:10", {0});
    // A file missing from the beginning has not vanished: -1 to -1 and -1 to 5 stay silent, and
    // only 5 to -1 raises the event.
    row("vanished: missing at start", 2, "delete - size:5 delete", {0, 0, 1});
    row("vanished: present at start", 2, "size:5 delete -", {1, 1});
}

void TestTriggers::fileTrigger()
{
    QFETCH(int, action);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, expected);

    // A step of "-" matches neither branch, so the tick after it sees an unchanged file.
    const auto apply = [this](const QString &step) {
        for (const QString &part : step.split(u',')) {
            if (part.startsWith(QStringLiteral("size:")))
                STOP_ON_FAILURE(writeFile(QStringLiteral("watched.txt"), part.mid(5).toLongLong()));
            else if (part == QStringLiteral("delete"))
                QFile::remove(file(QStringLiteral("watched.txt")));
        }
    };
    define(1, QStringLiteral("watched file"), 1, file(QStringLiteral("watched.txt")), action);
    // Taking the preparing step off the list makes the index of each remaining step match the
    // index of its expected count.
    apply(steps.takeFirst());
    start();
    // Stops a badly written data row here, before expected.at(i) could run past the end.
    QCOMPARE(steps.size(), expected.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        apply(steps.at(i));
        CheckEvents();
        QCOMPARE(events().size(), expected.at(i));
    }
    QVERIFY(m_requests.isEmpty());
}

void TestTriggers::eventRowStartsWithInitialStatus_data()
{
    QTest::addColumn<QVariant>("sms");
    QTest::addColumn<int>("status");
    // Only the value 1 leads to status 0. The rows for -1 and null make sure that neither "not
    // zero" nor "not set" is taken for a wish to notify.
    QTest::newRow("notify") << QVariant(1) << 0;
    QTest::newRow("log only") << QVariant(0) << 998;
    QTest::newRow("minus one") << QVariant(-1) << 998;
    QTest::newRow("null") << QVariant() << 998;
}

void TestTriggers::eventRowStartsWithInitialStatus()
{
    QFETCH(QVariant, sms);
    QFETCH(int, status);
    define(1, QStringLiteral("Datei da"), 1, file(QStringLiteral("a.txt")), 1, sms);
    start();
    STOP_ON_FAILURE(writeFile(QStringLiteral("a.txt"), 3));
    CheckEvents();

    const QList<EventRow> rows = events();
    QCOMPARE(rows.size(), 1);
    const EventRow &row = rows.first();
    QCOMPARE(row.text, QStringLiteral("Datei da"));
    QCOMPARE(row.status, status);
    QCOMPARE(row.statusSms, status);
    QCOMPARE(row.statusEmail, status);
    QCOMPARE(row.sentTo, QString());
    QCOMPARE(row.smsId, qint64(0));
    // The time is optional because the date text leaves it out at exactly midnight, as
    // generalDateText_data shows. The blank at the end is part of the stored value.
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)? $"));
    QVERIFY2(stamp.match(row.timeStamp).hasMatch(), qPrintable(row.timeStamp));
}

void TestTriggers::triggersFireInTableOrder()
{
    // Defined out of order: the table and its events follow the definition numbers.
    define(20, QStringLiteral("second"), 1, file(QStringLiteral("b.txt")), 1);
    define(3, QStringLiteral("first"), 1, file(QStringLiteral("a.txt")), 1);
    define(41, QStringLiteral("quiet"), 1, file(QStringLiteral("c.txt")), 1);
    start();
    // The files are created in the opposite order to the expected events, so neither creation
    // order nor insertion order of the definitions can produce the right result by accident. The
    // file c.txt is never made, which keeps definition 41 silent.
    STOP_ON_FAILURE(writeFile(QStringLiteral("b.txt"), 1));
    STOP_ON_FAILURE(writeFile(QStringLiteral("a.txt"), 1));
    CheckEvents();
    QCOMPARE(eventTexts(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
}

// Definitions with source 3 or no source still get a row in the table, but their value stays at -1
// although the file exists. Action 5 would react to any measured change, so growing the file from
// 7 to 70 bytes would betray a measurement.
void TestTriggers::otherSourcesAreCopiedButNeverMeasured()
{
    STOP_ON_FAILURE(writeFile(QStringLiteral("present.txt"), 7));
    define(1, QStringLiteral("source three"), 3, file(QStringLiteral("present.txt")), 5);
    define(2, QStringLiteral("no source"), QVariant(), file(QStringLiteral("present.txt")), 5);
    start();
    QCOMPARE(grsTriggerState.recordCount(), 2);
    QCOMPARE(storedValue(1), qint64(-1));
    QCOMPARE(storedValue(2), qint64(-1));
    STOP_ON_FAILURE(writeFile(QStringLiteral("present.txt"), 70));
    CheckEvents();
    QCOMPARE(storedValue(1), qint64(-1));
    QVERIFY(events().isEmpty());
}

void TestTriggers::textIsStoredUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pathLength"); // at least
    QTest::newRow("apostrophe") << QStringLiteral("Tür 'Lager' offen; Kunde's \"Datei\"") << 0;
    QTest::newRow("message over 100 characters") << QString(300, u'M') << 0;
    QTest::newRow("trigger over 255 characters") << QStringLiteral("deep") << 400;
}

void TestTriggers::textIsStoredUnchanged()
{
    QFETCH(QString, text);
    QFETCH(int, pathLength);
    QString folder = m_files.path();
    // Each round adds 91 characters, a slash and 90 letters, so no single folder name gets too
    // long for usual file systems. A start of 30 characters grows to 121, 212, 303, 394 and then
    // 485, the first length that reaches 400. With pathLength 0 the loop does not run.
    while (folder.size() < pathLength)
        folder += u'/' + QString(90, u'd');
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/x.txt");

    define(1, text, 1, path, 1);
    start();
    QVERIFY2(m_requests.isEmpty(), "the start raised an error");
    QCOMPARE(grsTriggerState.recordCount(), 1);
    grsTriggerState.moveFirst();
    // Comparing the whole path catches a cut in the table itself, which would otherwise show up
    // only as a missing event.
    QCOMPARE(grsTriggerState.value(TriggerField::Ausloeser).toString(), path);

    // Opening for writing is enough to create an empty file, and that already counts as appearing.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    CheckEvents();
    QCOMPARE(eventTexts(), QStringList{text});
}

void TestTriggers::addressThatDoesNotParseNeverFires_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("action");
    QTest::newRow("host name, lost") << QStringLiteral("localhost") << 6;
    QTest::newRow("host name, back") << QStringLiteral("localhost") << 7;
    QTest::newRow("empty, lost") << QString() << 6;
    // This one is a well-formed address, but the classic inet_addr returns the same value for it
    // as for a parse failure, so it is expected to behave like a host name.
    QTest::newRow("broadcast, back") << QStringLiteral("255.255.255.255") << 7;
}

void TestTriggers::addressThatDoesNotParseNeverFires()
{
    QFETCH(QString, address);
    QFETCH(int, action);
    define(1, QStringLiteral("host"), 7, address, action);
    start();
    QCOMPARE(storedValue(1), qint64(-1));
    // Two ticks are needed: a value wrongly changed by the first one might raise its event only at
    // the second.
    CheckEvents();
    CheckEvents();
    QCOMPARE(storedValue(1), qint64(-1));
    QVERIFY(events().isEmpty());
}

void TestTriggers::hostBackAndLostInTableOrder()
{
    if (!canProbe())
        QSKIP("this process may open neither a ping socket nor a raw socket");
    define(1, QStringLiteral("file 1"), 1, file(QStringLiteral("1.txt")), 1);
    define(2, QStringLiteral("back A"), 7, QStringLiteral("127.0.0.1"), 7);
    define(3, QStringLiteral("file 3"), 1, file(QStringLiteral("3.txt")), 1);
    define(4, QStringLiteral("back B"), 7, QStringLiteral("127.0.0.1"), 7);
    define(5, QStringLiteral("lost"), 7, QStringLiteral("watch-host"), 6);
    define(6, QStringLiteral("steady"), 7, QStringLiteral("127.0.0.3"), 7);
    start();
    QCOMPARE(storedValue(2), qint64(0));
    QCOMPARE(storedValue(4), qint64(0));
    QCOMPARE(storedValue(5), qint64(-1));
    QCOMPARE(storedValue(6), qint64(0));

    // As if hosts 2 and 4 had been lost and host 5 had answered at the tick before.
    setStoredValue(2, -1);
    setStoredValue(4, -1);
    setStoredValue(5, 0);
    STOP_ON_FAILURE(writeFile(QStringLiteral("1.txt"), 1));
    STOP_ON_FAILURE(writeFile(QStringLiteral("3.txt"), 1));
    CheckEvents();
    // File and host events have to appear mixed, by definition number, and not grouped by source.
    // Hosts 2 and 4 go from -1 to 0, host 5 goes from 0 to -1, and host 6 stays at 0 and adds no
    // row.
    QCOMPARE(eventTexts(), QStringList({QStringLiteral("file 1"), QStringLiteral("back A"), QStringLiteral("file 3"),
                                        QStringLiteral("back B"), QStringLiteral("lost")}));
    QCOMPARE(storedValue(5), qint64(-1));

    // The first tick stored what it measured, so a second one finds no difference and the count
    // stays at 5.
    CheckEvents();
    QCOMPARE(events().size(), 5);
}

void TestTriggers::tickDuringDialogIsSkipped()
{
    // Only rows with the text 'refused' are rejected. Definition 1 could still insert its row, so
    // an event written by the nested tick would be visible.
    gcnWatcher().execute(QStringLiteral("CREATE TRIGGER RefuseEvent BEFORE INSERT ON Meldungsevent "
                                        "WHEN NEW.Meldungstext = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    STOP_ON_FAILURE(writeFile(QStringLiteral("grows.txt"), 10));
    // At the outer tick this file still has its 10 bytes, so definition 1 is silent and the
    // failing insert of definition 2 is what opens the dialog.
    define(1, QStringLiteral("grown"), 1, file(QStringLiteral("grows.txt")), 5);
    define(2, QStringLiteral("refused"), 1, file(QStringLiteral("new.txt")), 1);
    start();

    bool nestedWhileRunning = false;
    m_onErrorDialog = [&] {
        // Another tick arrives while the first one waits in the dialog; the file it would see changed.
        m_onErrorDialog = nullptr;
        STOP_ON_FAILURE(writeFile(QStringLiteral("grows.txt"), 20));
        nestedWhileRunning = CheckEventsRunning();
        CheckEvents();
    };
    STOP_ON_FAILURE(writeFile(QStringLiteral("new.txt"), 1));
    CheckEvents();
    QVERIFY(nestedWhileRunning);
    QVERIFY(!CheckEventsRunning());
    // A nested tick that did any work would have hit the same refused insert and asked for a
    // second dialog.
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(eventTexts().isEmpty()); // the skipped tick wrote nothing

    gcnWatcher().execute(QStringLiteral("DROP TRIGGER RefuseEvent"));
    // The size goes from 10 to 20 for definition 1, and the refused event of definition 2 is still
    // due, so one tick now writes both rows in table order.
    CheckEvents(); // sees the change the skipped tick did not look at
    QCOMPARE(eventTexts(), QStringList({QStringLiteral("grown"), QStringLiteral("refused")}));
}

// An event whose insert fails must not be lost. The trigger has to stay due until a row is really
// written, so two ticks give two error dialogs, and after the refusal ends exactly one row
// appears, even with another tick behind it.
void TestTriggers::failedInsertIsRaisedAgain()
{
    gcnWatcher().execute(QStringLiteral("CREATE TRIGGER RefuseEvent BEFORE INSERT ON Meldungsevent "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    define(1, QStringLiteral("appeared"), 1, file(QStringLiteral("a.txt")), 1);
    start();
    STOP_ON_FAILURE(writeFile(QStringLiteral("a.txt"), 1));
    CheckEvents();
    CheckEvents();
    QCOMPARE(m_requests.size(), 2); // reported at every tick while the database refuses it
    QVERIFY(events().isEmpty());
    gcnWatcher().execute(QStringLiteral("DROP TRIGGER RefuseEvent"));
    CheckEvents();
    CheckEvents();
    QCOMPARE(eventTexts(), QStringList{QStringLiteral("appeared")});
}

void TestTriggers::fileOverTwoGibibytes()
{
    // This is 2147483653, just above the largest signed 32-bit number, 2147483647. A size held in
    // 32 bits would come out negative.
    const qint64 big = (qint64(1) << 31) + 5;
    STOP_ON_FAILURE(writeFile(QStringLiteral("big.bin"), big));
    QCOMPARE(GetFileSize(file(QStringLiteral("big.bin"))), big);

    define(1, QStringLiteral("big grew"), 1, file(QStringLiteral("big.bin")), 5);
    start();
    QCOMPARE(storedValue(1), big);
    // A tick without a change shows that start and tick measure the large size alike; a difference
    // between them would raise a false event.
    CheckEvents();
    QVERIFY(events().isEmpty());
    STOP_ON_FAILURE(writeFile(QStringLiteral("big.bin"), 3 * big));
    CheckEvents();
    QCOMPARE(eventTexts(), QStringList{QStringLiteral("big grew")});
    QCOMPARE(storedValue(1), 3 * big);
    QVERIFY(m_requests.isEmpty());
}

void TestTriggers::getFileSize_data()
{
    QTest::addColumn<QString>("name");
    // The column serves twice: -1 tells the test not to create the file and is also the result
    // GetFileSize must return for it.
    QTest::addColumn<qint64>("size"); // -1: not made
    QTest::newRow("missing") << QStringLiteral("missing.txt") << qint64(-1);
    QTest::newRow("empty file") << QStringLiteral("empty.txt") << qint64(0);
    QTest::newRow("ten bytes") << QStringLiteral("ten.txt") << qint64(10);
    // Cut to 32 bits, 5 GiB would read as 1 GiB, a believable but wrong size, so this row finds a
    // truncation that a sign check would miss.
    QTest::newRow("five gibibytes, sparse") << QStringLiteral("huge.bin") << (qint64(5) << 30);
}

void TestTriggers::getFileSize()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    if (size >= 0)
        STOP_ON_FAILURE(writeFile(name, size));
    QCOMPARE(GetFileSize(file(name)), size);
    QCOMPARE(GetFileSize(m_files.path()), qint64(-1)); // a folder
    QCOMPARE(GetFileSize(QString()), qint64(-1));
}

void TestTriggers::checkDateiEvent_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<qint64>("oldValue");
    QTest::addColumn<qint64>("newValue");
    QTest::addColumn<bool>("event");
    QTest::newRow("appeared") << 1 << qint64(-1) << qint64(0) << true;
    QTest::newRow("appeared: still missing") << 1 << qint64(-1) << qint64(-1) << false;
    QTest::newRow("appeared: grew") << 1 << qint64(3) << qint64(4) << false;
    QTest::newRow("vanished") << 2 << qint64(0) << qint64(-1) << true;
    QTest::newRow("vanished: still missing") << 2 << qint64(-1) << qint64(-1) << false;
    QTest::newRow("vanished: appeared") << 2 << qint64(-1) << qint64(5) << false;
    QTest::newRow("size changed") << 5 << qint64(10) << qint64(20) << true;
    // The new value is 4294967297, whose lower 32 bits are 1. A comparison in 32 bits would see 1
    // and 1 and report no change.
    QTest::newRow("size changed: beyond 32 bits") << 5 << qint64(1) << (qint64(1) << 32) + 1 << true;
    QTest::newRow("size changed: same") << 5 << qint64(10) << qint64(10) << false;
    // Vanishing counts as a change of size as well, since 10 and -1 differ.
    QTest::newRow("size changed: vanished") << 5 << qint64(10) << qint64(-1) << true;
    // An action other than 1, 2 or 5 gives no file event, even for a change from -1 to 10 that
    // action 1 would report.
    QTest::newRow("other action") << 6 << qint64(-1) << qint64(10) << false;
}

void TestTriggers::checkDateiEvent()
{
    QFETCH(int, action);
    QFETCH(qint64, oldValue);
    QFETCH(qint64, newValue);
    QFETCH(bool, event);
    QCOMPARE(CheckDateiEvent(action, oldValue, newValue), event);
}

void TestTriggers::generalDateText_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    // The time is dropped only at exactly 00:00:00; the next row shows that a single second brings
    // it back.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)) << QStringLiteral("05.03.2024");
    QTest::newRow("one second after") << QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))
                                      << QStringLiteral("05.03.2024 00:00:01");
    QTest::newRow("afternoon") << QDateTime(QDate(2023, 12, 31), QTime(17, 4, 9))
                               << QStringLiteral("31.12.2023 17:04:09");
}

void TestTriggers::generalDateText()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(GeneralDateText(when), text);
}

// Each routine records its declaration line as written, after the time and a blank.
void TestTriggers::entryTexts_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("entry");
    QTest::newRow("ReadMessages") << QStringLiteral("ReadMessages")
                                  << QStringLiteral("[modSVFunctionsa] Sub ReadMessages()");
    QTest::newRow("MakeMessageRecordset") << QStringLiteral("MakeMessageRecordset")
                                          << QStringLiteral("[modSVFunctionsa] Sub MakeMessageRecordset()");
    QTest::newRow("InitializeMessageEvents") << QStringLiteral("InitializeMessageEvents")
                                             << QStringLiteral("[modSVFunctionsa] Sub InitializeMessageEvents()");
    QTest::newRow("GetFileSize") << QStringLiteral("GetFileSize")
                                 << QStringLiteral("[modSVFunctionsa] Function GetFileSize(p_strAusloeser As String) As Long");
    QTest::newRow("CheckDateiEvent")
        << QStringLiteral("CheckDateiEvent")
        << QStringLiteral("[modSVFunctionsa] Function CheckDateiEvent(p_nAktionID As Integer, p_OldValue As Long, "
                          "p_newValue As Long) As Boolean");
}

void TestTriggers::entryTexts()
{
    QFETCH(QString, routine);
    QFETCH(QString, entry);
    if (routine == QLatin1String("ReadMessages")) {
        ReadMessages();
    } else if (routine == QLatin1String("MakeMessageRecordset")) {
        // The table is built after the definitions have been read, the same order that start()
        // keeps.
        ReadMessages();
        MakeMessageRecordset();
    } else if (routine == QLatin1String("InitializeMessageEvents")) {
        // Source 3 is never measured, so the definition gives the start a row to work on without
        // needing a file called "x".
        define(1, QStringLiteral("a"), 3, QStringLiteral("x"), 1);
        start();
    } else if (routine == QLatin1String("GetFileSize")) {
        GetFileSize(file(QStringLiteral("none")));
    } else {
        CheckDateiEvent(1, -1, 0);
    }
    QStringList entries;
    // Lines that begin with a tab are not entry lines. From the others, mid(9) removes the eight
    // characters of the time and the blank after it.
    for (const QString &line : ErrPtnr::callStackLines()) {
        if (!line.startsWith(u'\t'))
            entries << line.mid(9);
    }
    // The list may hold entries of other routines too, for example from the whole start sequence,
    // so the test looks for the entry anywhere and prints the full list on failure.
    QVERIFY2(entries.contains(entry), qPrintable(entries.join(u'\n')));
}

void TestTriggers::pingLoopback()
{
    if (!canProbe())
        QSKIP("this process may open neither a ping socket nor a raw socket");
    ICMP_ECHO_REPLY echo;
    // Starts from a value that success does not produce, so the later check for 0 proves that Ping
    // wrote the status.
    echo.Status = 99;
    QVERIFY(SocketsInitialize());
    QCOMPARE(Ping(QStringLiteral("127.0.0.1"), QStringLiteral("Test"), echo), 0L);
    QCOMPARE(echo.Status, quint32(0));
    SocketsCleanup();
    QVERIFY(m_requests.isEmpty());
}

void TestTriggers::pingWithoutAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("host name") << QStringLiteral("localhost");
    QTest::newRow("empty") << QString();
}

void TestTriggers::pingWithoutAddress()
{
    QFETCH(QString, address);
    ICMP_ECHO_REPLY echo;
    echo.Status = 99;
    // Text that is no address is answered with -1, which differs from the 0 of a successful echo.
    QCOMPARE(Ping(address, QStringLiteral("Test"), echo), -1L);
    QCOMPARE(echo.Status, quint32(99)); // no probe: the record is untouched
}

void TestTriggers::pingSilentHost()
{
    long result = 0;
    ICMP_ECHO_REPLY echo;
    // QSKIP inside the lambda would leave only the lambda. The result is therefore carried out in
    // this flag, and the skip is decided in the test function.
    bool probed = false;
    const QString problem = ScratchNetwork::run(
        ScratchNetwork::silentLoopback() + ScratchNetwork::pingSocketsAllowed(), [&] {
            probed = canProbe();
            if (probed)
                result = Ping(QStringLiteral("127.0.0.1"), QStringLiteral("Test"), echo);
        });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (!probed)
        QSKIP("no ICMP socket inside the test's network namespace");
    // 0 means success and is also the starting value of result, so this check rules out both an
    // answered ping and a call that never stored its result.
    QVERIFY(result != 0);
    QCOMPARE(result, IcmpEcho::TimedOut);
    QCOMPARE(echo.Status, quint32(IcmpEcho::TimedOut));
}

void TestTriggers::roundAnswersEachPingInOrder()
{
    // The silent host appears twice, with other hosts between, so the results must line up with
    // the calls and a repeated address must be answered again.
    const QStringList addresses = {QStringLiteral("10.66.0.2"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("watch-host"), QStringLiteral("10.66.0.2"),
                                   QStringLiteral("10.66.0.1")};
    QList<long> results;
    bool probed = false;
    const QString problem = ScratchNetwork::run(
        ScratchNetwork::answeringAndSilentHosts() + ScratchNetwork::pingSocketsAllowed(), [&] {
            probed = canProbe();
            if (!probed)
                return;
            // The round needs a name so that it lives until the lambda ends; an unnamed temporary
            // would be destroyed before the first Ping. It gets the addresses in the same order as
            // the calls below.
            const PingRound round(addresses, QStringLiteral("Test"));
            ICMP_ECHO_REPLY echo;
            for (const QString &address : addresses)
                results << Ping(address, QStringLiteral("Test"), echo);
        });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (!probed)
        QSKIP("no ICMP socket inside the test's network namespace");
    QCOMPARE(results, QList<long>({IcmpEcho::TimedOut, 0, -1, IcmpEcho::TimedOut, 0}));
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it for the test to link.
QTEST_MAIN(TestTriggers)
#include "tst_triggers.moc"
