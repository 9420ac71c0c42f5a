/*
 * Runs the real SVMain window against a database in a temporary program folder and checks what its
 * grid, timers, error dialog, protocol file and tray icon do. init() empties that folder's
 * variable parts, then a test writes its rows through short-lived connections of its own, and
 * startedWindow() loads the form on them. Refresh ticks are fired by hand, by signal or by slot
 * call, so no check depends on a real interval elapsing. The handler set in init() records modal
 * requests in m_requests and answers them at once. The program folder, gcnWatcher() and the modal
 * handler are shared by the whole process, so cleanup() and cleanupTestCase() have to release
 * them.
 */
#include "DataGrid.h"
#include "DbConnection.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "FillErrorGrid.h"
#include "GridColumnFit.h"
#include "InstallSettings.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "ProgramInfo.h"
#include "TimerControlInstall.h"
#include "SVMain.h"
#include "SmsComponent.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "UnusableDatabase.h"
#include "TimerControl.h"
#include "TrayIcon.h"
#include "URLLink.h"
#include "modSVGlobal.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The watcher's window: start-up, refresh, tray and exit, in a program folder of the test's own.
class TestWatcher : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: initTestCase() and cleanupTestCase() run once around
    // everything, init() and cleanup() around each test function and, for one with data, around
    // each of its rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // A slot ending in _data is not a test itself; it supplies the rows for the slot of the same
    // name.
    void startWithSeededDatabase();
    void refreshShowsNewEventsNewestFirst();
    void eventLogShowsStatusTextsWholeAndWidensItsTextColumns();
    void windowFitsTheScreenWithItsFrame();
    void refreshIsNotStoppedByAWriter();
    void refreshKeepsTheSelectedEvent();
    void refreshReloadsOnlyAChangedDatabase_data();
    void refreshReloadsOnlyAChangedDatabase();
    void startWithEmptySettings();
    void startWithoutDatabase();
    void startRefusesAnUnusableDatabase_data();
    void startRefusesAnUnusableDatabase();
    void refreshTickDuringItsOwnErrorIsSkipped();
    void smsComponentThatCannotStartIsReportedOnce_data();
    void smsComponentThatCannotStartIsReportedOnce();
    void minimiseHidesIntoTrayAndDoubleClickRestores();
    void minimiseWithoutTrayKeepsWindowReachable();
    void exitButtonAndCloseBoxEndTheProgram_data();
    void exitButtonAndCloseBoxEndTheProgram();

private:
    QString databasePath() const { return m_folder->path() + QStringLiteral("/database/alarm.db"); }
    QString protocolPath() const
    {
        return m_folder->path() + u'/' + ProgramInfo::fileBaseName() + QStringLiteral(".EPT");
    }
    void makeDatabase();
    // Compared as a whole with the first error value, so code, path and wording must all match.
    QString missingDatabaseText() const
    {
        return QStringLiteral("14 (unable to open database file (%1) Error opening database)").arg(databasePath());
    }
    void sql(const QString &statement);
    // stamp is stored as plain text without a check. Tests pass "t1", "t2" and so on in rising
    // order, so their rows sort the same way by stamp as by ID.
    void insertEvent(const QString &text, const QString &stamp, int sms, int eMail, const QString &to);
    // The caller owns the window. Held in a local, it is destroyed when the test function returns,
    // before cleanup() closes the connection.
    std::unique_ptr<SVMain> startedWindow();

    std::unique_ptr<QTemporaryDir> m_folder;
    // In order of opening. After the handler has returned, tests read only the count and the kind;
    // the dialog pointer is used only while the dialog is up.
    QList<ModalRequest> m_requests;
    // Called while the dialog is still open, before its exit button is clicked. The lambdas
    // capture locals of the running test by reference, so init() clears it before the next one.
    std::function<void(const ModalRequest &)> m_onDialog;
    bool m_programEnded = false;
};

void TestWatcher::initTestCase()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test leave out all the test functions, so none of them runs without
    // a folder.
    QVERIFY(m_folder->isValid());
    // Done once for the whole run: init() removes only the database folder, the protocol and the
    // two SMS files, and so leaves this installation in place.
    QVERIFY(installTimerControl(m_folder->path()));
    ProgramFolder::overrideForTesting(m_folder->path());
    // Closing the window would otherwise end the test process with it; here it only sets a flag
    // that a test can read.
    SVMain::overrideProgramEndForTesting([this] { m_programEnded = true; });
}

void TestWatcher::init()
{
    // The whole folder goes, so side files such as -wal or -journal disappear along with alarm.db.
    // Results are not checked here or below, because a missing file is the normal case.
    QDir(m_folder->path() + QStringLiteral("/database")).removeRecursively();
    QFile::remove(protocolPath());
    // An SMS.ini or SMS.state left from one row would change how the SMS component starts in the
    // next test.
    QFile::remove(m_folder->filePath(QStringLiteral("SMS.ini")));
    QFile::remove(m_folder->filePath(QStringLiteral("SMS.state")));
    ErrPtnr::resetForTesting();
    // 1 forces a tray and 0 forces none; -1 forces neither.
    TrayIcon::overrideAvailabilityForTesting(-1);
    m_requests.clear();
    m_onDialog = nullptr;
    m_programEnded = false;
    // Dialogs are answered with "Exit Procedure", message boxes with OK.
    ModalSeam::setHandler([this](const ModalRequest &request) {
        // Recorded before anything else, so a dialog opened from within m_onDialog would be
        // counted as well.
        m_requests.append(request);
        if (request.kind == ModalRequest::Kind::Dialog) {
            if (m_onDialog)
                m_onDialog(request);
            // The button is found by its caption, "&" included. If that caption changes, nothing
            // is clicked here.
            for (QPushButton *button : request.dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("E&xit Procedure"))
                    button->click();
            }
        }
        return MsgBoxResult::OK;
    });
}

void TestWatcher::cleanup()
{
    // The connection is shared and outlives the test's window. It must let go of the file before
    // the next init() deletes the database folder.
    gcnWatcher().close();
    ModalSeam::setHandler({});
    TrayIcon::overrideAvailabilityForTesting(-1);
    ErrPtnr::resetForTesting();
}

void TestWatcher::cleanupTestCase()
{
    // The installed function captures this object, so it is taken out before the object goes.
    SVMain::overrideProgramEndForTesting({});
    ProgramFolder::overrideForTesting(QString());
}

// The seeded settings are where the 30 seconds, 60 seconds and 3 in startWithSeededDatabase() come
// from; with the settings tables emptied, startWithEmptySettings() finds 0 for all three.
void TestWatcher::makeDatabase()
{
    TestDatabase::make(databasePath());
}

// Uses a connection of its own for one statement, so to the watcher the change looks like a commit
// by another program.
void TestWatcher::sql(const QString &statement)
{
    DbConnection cn;
    cn.open(databasePath());
    cn.execute(statement);
}

void TestWatcher::insertEvent(const QString &text, const QString &stamp, int sms, int eMail, const QString &to)
{
    DbConnection cn;
    cn.open(databasePath());
    // Values are bound, not pasted into the statement, so quotes, umlauts and trailing blanks
    // arrive unchanged. Status is always 0; the tests vary only the SMS and e-mail states.
    cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, StatusEMail, "
                              "GesendetAn) VALUES (?, 0, ?, ?, ?, ?)"),
               {text, stamp, sms, eMail, to});
}

// Form_Load() is called directly and runs to its end before the window is shown. A start error
// therefore opens its dialog inside this call, and m_onDialog must be set beforehand.
std::unique_ptr<SVMain> TestWatcher::startedWindow()
{
    auto window = std::make_unique<SVMain>();
    window->Form_Load();
    window->show();
    return window;
}

void TestWatcher::startWithSeededDatabase()
{
    makeDatabase();
    // The trailing blanks in stamp and recipient are intended: the grid must show both untrimmed,
    // as the checks on row 1 demand.
    insertEvent(QStringLiteral("Datei erschienen"), QStringLiteral("01.03.2024 08:00:00 "), 100, 100,
                QStringLiteral("Muster, Max "));
    insertEvent(QStringLiteral("Host verloren"), QStringLiteral("01.03.2024 09:00:00 "), 998, 998, QString());
    const auto window = startedWindow();

    // Loading the form extends the title by version and company. A start that fails leaves the
    // bare SVMain::windowCaption(), as startWithoutDatabase() checks.
    QCOMPARE(window->windowTitle(), ProgramInfo::title() + QStringLiteral("  Version ")
                                        + QString::number(InstallSettings::versionMajor) + u'.'
                                        + QString::number(InstallSettings::versionMinor) + u'.'
                                        + QString::number(InstallSettings::versionRevision) + QStringLiteral("   -   ")
                                        + InstallSettings::companyName());
    QCOMPARE(window->ovtCheckEvents()->seconds(), 30);
    QVERIFY(window->ovtCheckEvents()->enabled());
    QCOMPARE(window->ovtMeldungenSenden()->seconds(), 60);
    QVERIFY(window->ovtMeldungenSenden()->enabled());
    // This interval does not come from the settings: it is 10 seconds in startWithEmptySettings()
    // too, where the other two drop to 0.
    QCOMPARE(window->ovtErrorRefresh()->seconds(), 10);
    QVERIFY(window->ovtErrorRefresh()->enabled());
    QCOMPARE(gWahlWiederholung, qint16(3));
    QCOMPARE(gConnectionString, databasePath());
    QVERIFY(gcnWatcher().isOpen());

    DataGrid *grid = window->grdMess();
    QCOMPARE(grid->columnCount(), 5);
    const QStringList captions = {QStringLiteral("Zeitstempel"), QStringLiteral("Meldung"),
                                  QStringLiteral("Status SMS"), QStringLiteral("Status E-Mail"),
                                  QStringLiteral("Empfänger")};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(grid->columnCaption(column), captions.at(column));
    QCOMPARE(grid->rows(), 2);
    // The 09:00 event was inserted last and stands in row 0. Its state 998 reads "keine SMS" in
    // one column and "keine EMail" in the other; 100 in row 1 reads "gesendet".
    QCOMPARE(grid->cellText(0, 1), QStringLiteral("Host verloren"));
    QCOMPARE(grid->cellText(0, 2), QStringLiteral("keine SMS"));
    QCOMPARE(grid->cellText(0, 3), QStringLiteral("keine EMail"));
    QCOMPARE(grid->cellText(1, 0), QStringLiteral("01.03.2024 08:00:00 "));
    QCOMPARE(grid->cellText(1, 2), QStringLiteral("gesendet"));
    QCOMPARE(grid->cellText(1, 4), QStringLiteral("Muster, Max "));

    QCOMPARE(window->cmdExit()->text(), QStringLiteral("&Beenden"));
    QCOMPARE(window->URLLink1()->text(), URLLink::defaultText());
    QCOMPARE(window->URLLink1()->url(), URLLink::defaultURL());
    QVERIFY(window->mmSMSTool() != nullptr);
    QCOMPARE(SVMain::instance(), window.get());
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::eventLogShowsStatusTextsWholeAndWidensItsTextColumns()
{
    makeDatabase();
    // State 5 is a repeat count and appears as "Wiederhlg. 5", while 997 for the e-mail appears as
    // "keine SMTP Daten".
    insertEvent(QStringLiteral("Kühlhaus 2 Temperatur zu hoch"), QStringLiteral("2026-12-17 08:00:00"), 5, 997,
                QStringLiteral("Albers, Anna "));
    insertEvent(QStringLiteral("Kühlhaus 2 antwortet nicht"), QStringLiteral("2026-12-17 08:01:00"), 999, 999, QString());
    const auto window = startedWindow();
    DataGrid *grid = window->grdMess();
    // The text as the cell lays it out (fractional advances, rounded up), its margins, the grid line.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // Rounding up matters, since a column one pixel short would cut the text. With an advance of
    // 83.2 and a style margin of 2, margins is 2 * (2 + 1) + 1 = 7 and the column needs 84 + 7 =
    // 91 pixels.
    const auto need = [&](const QString &text) {
        return int(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(text))) + margins;
    };
    // Column number and text. Column 3 is checked for three status texts although the grid has
    // only two rows, so its width must also suffice for a status that no event shows yet.
    const QList<std::pair<int, QString>> whole{
        {0, QStringLiteral("2026-12-17 08:00:00")}, {2, QStringLiteral("Wiederhlg. 5")},
        {2, QStringLiteral("keine Bereitschaft")},  {3, QStringLiteral("keine SMTP Daten")},
        {3, QStringLiteral("keine Bereitschaft")},  {3, QStringLiteral("Sendefehler")},
        {1, QStringLiteral("Kühlhaus 2 Temperatur zu hoch")}, {4, QStringLiteral("Albers, Anna ")}};
    for (const auto &[column, text] : whole)
        QVERIFY2(grid->columnWidth(column) >= need(text), qPrintable(text));
    // The columns must not reach their width by running out of view, which would call for sideways
    // scrolling.
    QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/grid-screenshots"));
    // A picture for looking at by eye; the result of save() is not checked, so a failed save does
    // not fail the test.
    window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/grid-screenshots/SVMain.png"));

    // A wider window gives its room to the message and the recipients, not to the last column alone.
    QList<int> before;
    for (int c = 0; c < 5; ++c)
        before.append(grid->columnWidth(c));
    // The 300 extra pixels are to be split between columns 1 and 4, 150 each. The checks ask for
    // 149 to leave a pixel for rounding, and the other three columns must not move at all.
    window->resize(window->width() + 300, window->height());
    QCOMPARE(grid->columnWidth(0), before.at(0));
    QCOMPARE(grid->columnWidth(2), before.at(2));
    QCOMPARE(grid->columnWidth(3), before.at(3));
    QVERIFY(grid->columnWidth(1) >= before.at(1) + 149);
    QVERIFY(grid->columnWidth(4) >= before.at(4) + 149);
}

// On any screen (ctest runs this on 800 x 800 and on 1024 x 768): a log whose columns ask for more
// than the screen's width widens the window only as far as its frame still lies on the screen.
void TestWatcher::windowFitsTheScreenWithItsFrame()
{
    makeDatabase();
    // 67 characters four times over make a message of 268, meant to ask for more room than the
    // screen has.
    insertEvent(QStringLiteral("Pumpwerk Nord, Druckleitung 3: Druck seit 10 Minuten unter 2,5 bar ").repeated(4),
                QStringLiteral("2026-12-17 08:00:00"), 100, 100, QStringLiteral("Albers, Anna; Berger, Bernd "));
    const auto window = startedWindow();
    // Frame sizes mean nothing until the platform has put the window on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = window->screen()->availableGeometry();
    // The precondition of the case: columns that fitted anyway would let the checks below pass
    // without any limiting.
    QVERIFY(GridColumnFit::naturalLength(*window->grdMess()) > available.width());
    // The platform frames the window as a window manager does, or the case would show nothing.
    QTRY_VERIFY(window->frameGeometry().width() > window->width());
    // Polled, because the platform may report or move the frame some time after the window is
    // exposed. A failure prints the frame and the available size.
    QTRY_VERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3 x %4 on %5 x %6")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    // Lying inside the screen would also be true of a window left too narrow; with columns this
    // wide, the full width must be used.
    QCOMPARE(window->frameGeometry().width(), available.width());
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::refreshShowsNewEventsNewestFirst()
{
    makeDatabase();
    insertEvent(QStringLiteral("alt"), QStringLiteral("t1"), 0, 0, QString());
    const auto window = startedWindow();
    QCOMPARE(window->grdMess()->rows(), 1);

    insertEvent(QStringLiteral("neu"), QStringLiteral("t2"), 3, 997, QStringLiteral("Muster, Max "));
    // Emitting the signal also tests that the timer is connected to the refresh, which a direct
    // call of ovtErrorRefresh_OnTimer() would not.
    emit window->ovtErrorRefresh()->OnTimer();
    QCOMPARE(window->grdMess()->rows(), 2);
    QCOMPARE(window->grdMess()->cellText(0, 1), QStringLiteral("neu"));
    QCOMPARE(window->grdMess()->cellText(0, 2), QStringLiteral("Wiederhlg. 3"));
    QCOMPARE(window->grdMess()->cellText(0, 3), QStringLiteral("keine SMTP Daten"));
    QCOMPARE(window->grdMess()->cellText(1, 1), QStringLiteral("alt"));
    QVERIFY(m_requests.isEmpty());
}

// The log shares the administration program's grid: a new event above the one the user clicked
// leaves that one selected.
void TestWatcher::refreshKeepsTheSelectedEvent()
{
    makeDatabase();
    insertEvent(QStringLiteral("eins"), QStringLiteral("t1"), 0, 0, QString());
    insertEvent(QStringLiteral("zwei"), QStringLiteral("t2"), 0, 0, QString());
    const auto window = startedWindow();
    DataGrid *grid = window->grdMess();
    // Newest first, row 0 is "zwei" and row 1 is "eins".
    grid->selectRow(1);
    QCOMPARE(grid->cellText(grid->selectionModel()->selectedRows().first().row(), 1), QStringLiteral("eins"));

    insertEvent(QStringLiteral("drei"), QStringLiteral("t3"), 0, 0, QString());
    window->ovtErrorRefresh_OnTimer();
    QCOMPARE(grid->rows(), 3);
    // "drei" has pushed "eins" from row 1 to row 2. A refresh that merely kept the row number
    // would now have "zwei" selected.
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(grid->cellText(selected.first().row(), 1), QStringLiteral("eins"));
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::refreshIsNotStoppedByAWriter()
{
    makeDatabase();
    insertEvent(QStringLiteral("eins"), QStringLiteral("t1"), 0, 0, QString());
    const auto window = startedWindow();

    // The administration program (or the watcher's own dispatch) holds the write lock.
    DbConnection writer;
    writer.open(databasePath());
    // The transaction stays open across the next refresh, so that refresh has to read while the
    // lock is held.
    writer.beginTrans();
    writer.execute(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 100"));
    writer.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel) VALUES ('zwei', 't2')"));
    window->ovtErrorRefresh_OnTimer();
    QVERIFY(m_requests.isEmpty());
    // Only the last committed state may appear: one row, its SMS state still 0, shown as "neu".
    QCOMPARE(window->grdMess()->rows(), 1);
    QCOMPARE(window->grdMess()->cellText(0, 2), QStringLiteral("neu"));

    writer.commitTrans();
    window->ovtErrorRefresh_OnTimer();
    // After the commit both changes arrive together: "zwei" is in row 0 and "eins", now with state
    // 100, has moved to row 1.
    QCOMPARE(window->grdMess()->rows(), 2);
    QCOMPARE(window->grdMess()->cellText(1, 2), QStringLiteral("gesendet"));
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::refreshReloadsOnlyAChangedDatabase_data()
{
    QTest::addColumn<int>("writer"); // 0 nobody, 1 the watcher's own connection, 2 another program
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("nothing changed") << 0 << QString() << false;
    // Own writes need rows of their own: SQLite's data_version, for one, does not move for commits
    // made on the connection that asks, so a check resting on it alone would miss them.
    QTest::newRow("the watcher's own status write")
        << 1 << QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 100, GesendetAn = 'Meier, Hans ' WHERE ID = 1") << true;
    QTest::newRow("the watcher's own new event")
        << 1 << QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel, StatusSMS, StatusEMail) "
                               "VALUES ('drei', 't3', 0, 0)")
        << true;
    // An update changes neither the number of events nor the highest ID, so comparing those two
    // would not notice it.
    QTest::newRow("another program's commit")
        << 2 << QStringLiteral("UPDATE Meldungsevent SET StatusEMail = -1 WHERE ID = 2") << true;
    // Here the highest ID stays 2 while the count falls from 2 to 1.
    QTest::newRow("another program deletes")
        << 2 << QStringLiteral("DELETE FROM Meldungsevent WHERE ID = 1") << true;
}

// A refresh that finds the database as the grid shows it skips the reload; any change, by the
// watcher itself or by another program, brings every row as a full reload shows them.
void TestWatcher::refreshReloadsOnlyAChangedDatabase()
{
    QFETCH(int, writer);
    QFETCH(QString, change);
    QFETCH(bool, reloaded);
    makeDatabase();
    insertEvent(QStringLiteral("eins"), QStringLiteral("t1"), 0, 0, QString());
    insertEvent(QStringLiteral("zwei"), QStringLiteral("t2"), 3, 100, QStringLiteral("Schulz, Eva "));
    const auto window = startedWindow();
    QCOMPARE(window->grdMess()->rows(), 2);
    // One tick without any change first, so that the tick under test follows an ordinary refresh
    // and not only the load.
    window->ovtErrorRefresh_OnTimer();

    if (writer == 1)
        gcnWatcher().execute(change);
    else if (writer == 2)
        sql(change);
    // Marks what a skipped refresh leaves alone.
    window->grdMess()->removeAll();
    // The grid was emptied by hand, so rows can be back only if this tick reloaded them.
    window->ovtErrorRefresh_OnTimer();
    QVERIFY(m_requests.isEmpty());
    if (!reloaded) {
        QCOMPARE(window->grdMess()->rows(), 0);
        return;
    }

    DbConnection cn;
    cn.open(databasePath());
    // The reference is a second grid filled with the same query and the same fill routine. The
    // comparison shows that a refresh equals a full reload; whether the texts themselves are right
    // is tested elsewhere.
    Recordset rs = cn.openRecordset(EventLog::query());
    DataGrid full;
    full.setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung"), QStringLiteral("Status SMS"),
                     QStringLiteral("Status E-Mail"), QStringLiteral("Empfänger")});
    QVERIFY(EventLog::FillErrorGrid(rs, full, QStringLiteral("Test")));
    QCOMPARE(window->grdMess()->rows(), full.rows());
    for (int row = 0; row < full.rows(); ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(window->grdMess()->cellText(row, column), full.cellText(row, column));
    }

    // Unchanged since: skipped again.
    window->grdMess()->removeAll();
    // The reload must also have noted the new state of the database, or each later tick would load
    // everything again.
    window->ovtErrorRefresh_OnTimer();
    QCOMPARE(window->grdMess()->rows(), 0);
}

void TestWatcher::startWithEmptySettings()
{
    makeDatabase();
    sql(QStringLiteral("DELETE FROM Einstellungen"));
    sql(QStringLiteral("DELETE FROM Telefon"));
    // A global that keeps its value between tests: the 3 read in an earlier start could otherwise
    // still be there at the check below.
    gWahlWiederholung = 0;
    insertEvent(QStringLiteral("eins"), QStringLiteral("t1"), 0, 0, QString());
    const auto window = startedWindow();

    QVERIFY(m_requests.isEmpty());
    // Without settings the interval is 0, yet the timer is still switched on and no error is
    // reported.
    QCOMPARE(window->ovtCheckEvents()->seconds(), 0);
    QVERIFY(window->ovtCheckEvents()->enabled());
    QCOMPARE(window->ovtMeldungenSenden()->seconds(), 0);
    QVERIFY(window->ovtMeldungenSenden()->enabled());
    QCOMPARE(gWahlWiederholung, qint16(0));
    QCOMPARE(window->ovtErrorRefresh()->seconds(), 10);
    QVERIFY(window->ovtErrorRefresh()->enabled());
    QCOMPARE(window->grdMess()->rows(), 1);

    insertEvent(QStringLiteral("zwei"), QStringLiteral("t2"), 0, 0, QString());
    emit window->ovtErrorRefresh()->OnTimer();
    QCOMPARE(window->grdMess()->rows(), 2);
}

void TestWatcher::startWithoutDatabase()
{
    QStringList reported;
    // The values are copied while the dialog is open, since ErrorDialog::current() refers to the
    // dialog being shown.
    m_onDialog = [&](const ModalRequest &) { reported = ErrorDialog::current()->errorValues(); };
    const auto window = startedWindow();

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, ModalRequest::Kind::Dialog);
    QVERIFY(reported.contains(QStringLiteral("SVMain")));
    QVERIFY(reported.contains(QStringLiteral("Form_Load")));
    QVERIFY(QFileInfo(protocolPath()).size() > 0);
    QFile protocol(protocolPath());
    QVERIFY(protocol.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(protocol.readAll()).contains(QStringLiteral("Form_Load")));

    // Exit Procedure: the window stays open with the remaining steps undone.
    QVERIFY(!m_programEnded);
    QVERIFY(window->isVisible());
    // The bare caption shows that the load stopped before it set the full title.
    QCOMPARE(window->windowTitle(), SVMain::windowCaption());
    QVERIFY(!window->ovtCheckEvents()->enabled());
    QVERIFY(!window->ovtMeldungenSenden()->enabled());
    QVERIFY(!window->ovtErrorRefresh()->enabled());
    QCOMPARE(window->grdMess()->rows(), 0);
    QVERIFY(!QFileInfo::exists(databasePath())); // opening never creates the file
    QCOMPARE(reported.value(0), missingDatabaseText());
    // The start must fail on the database before the SMS component gets to write its state.
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("SMS.state"))));
}

void TestWatcher::startRefusesAnUnusableDatabase_data()
{
    // The rows and their column "file" come from the shared helper; each value names the kind of
    // unusable file that make() builds.
    UnusableDatabase::addRows(UnusableDatabase::ReadOnlyFolder);
}

// A file the watcher cannot work with ends its start as a missing one does, before anything is
// written to it, and before the SMS component writes its state: otherwise every tick would fail
// on it, or it would not be the file it was.
void TestWatcher::startRefusesAnUnusableDatabase()
{
    QFETCH(QString, file);
    const QString folder = QFileInfo(databasePath()).absolutePath();
    UnusableDatabase::File unusable(databasePath());
    // A skip or failure raised inside a helper returns only from that helper, so the test function
    // has to leave by itself when make() gives false.
    if (!unusable.make(file))
        return;
    // Contents and both folder listings are taken before the start, to be compared with what is
    // there afterwards.
    const QByteArray bytes = readFile(databasePath());
    // Hidden and system entries are listed too, so no side file is overlooked. Sorting by name
    // lets two listings be compared directly.
    const auto entries = [](const QString &path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    QCOMPARE(entries(folder), QStringList{QStringLiteral("alarm.db")});
    const QStringList programFolder = entries(m_folder->path());

    QStringList reported;
    m_onDialog = [&](const ModalRequest &) { reported = ErrorDialog::current()->errorValues(); };
    const auto window = startedWindow();

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, ModalRequest::Kind::Dialog);
    // The fourth value is compared with itself, so its text is free, but it has to exist: with
    // only three values reported the lists would differ in length.
    QCOMPARE(reported, (QStringList{missingDatabaseText(), QStringLiteral("SVMain"), QStringLiteral("Form_Load"),
                                    reported.value(3)}));
    QFile protocol(protocolPath());
    QVERIFY(protocol.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(protocol.readAll()).contains(QStringLiteral("unable to open database file (%1)").arg(databasePath())));
    QVERIFY(!gcnWatcher().isOpen());
    QVERIFY(!window->ovtCheckEvents()->enabled());
    QVERIFY(!window->ovtMeldungenSenden()->enabled());
    QVERIFY(!window->ovtErrorRefresh()->enabled());
    QVERIFY(!window->mmSMSTool()->isStarted());

    QCOMPARE(entries(folder), QStringList{QStringLiteral("alarm.db")}); // no -wal, -shm or -journal
    QVERIFY(readFile(databasePath()) == bytes);
    // Beside the protocol file nothing new in the program folder: no SMS.state above all.
    QStringList expected = programFolder;
    // The protocol file is the one permitted addition. Duplicates are removed in case it was
    // already listed, and the sort restores the order that entries() delivers.
    expected << QFileInfo(protocolPath()).fileName();
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(entries(m_folder->path()), expected);
}

void TestWatcher::refreshTickDuringItsOwnErrorIsSkipped()
{
    makeDatabase();
    const auto window = startedWindow();
    QVERIFY(m_requests.isEmpty());
    // Renaming the table makes the refresh query fail while the file stays a database that can be
    // opened. It is also a change from another connection, so the tick cannot skip the reload.
    sql(QStringLiteral("ALTER TABLE Meldungsevent RENAME TO Meldungsevent_alt"));

    // While the error dialog of one refresh waits, the next tick comes: it must not run.
    qint64 protocolBefore = -1;
    // -1 marks a hook that never ran; the check for a size above 0 would then fail.
    qint64 protocolAfter = -1;
    m_onDialog = [&](const ModalRequest &) {
        protocolBefore = QFileInfo(protocolPath()).size();
        // Fired from inside the first tick's dialog. If it ran, it would fail on the same missing
        // table, add a second request and lengthen the protocol.
        emit window->ovtErrorRefresh()->OnTimer();
        protocolAfter = QFileInfo(protocolPath()).size();
    };
    emit window->ovtErrorRefresh()->OnTimer();
    QCOMPARE(m_requests.size(), 1);
    // The error is written to the protocol before its dialog opens, so the file already has
    // content when the hook looks.
    QVERIFY(protocolBefore > 0);
    QCOMPARE(protocolAfter, protocolBefore);

    // The tick after the dialog runs again.
    m_onDialog = nullptr;
    sql(QStringLiteral("ALTER TABLE Meldungsevent_alt RENAME TO Meldungsevent"));
    insertEvent(QStringLiteral("wieder da"), QStringLiteral("t"), 0, 0, QString());
    emit window->ovtErrorRefresh()->OnTimer();
    // Still the one request from the first error; the new row shows that the guard was lifted once
    // the dialog had closed.
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(window->grdMess()->rows(), 1);
}

void TestWatcher::smsComponentThatCannotStartIsReportedOnce_data()
{
    QTest::addColumn<QByteArray>("ini");
    // QByteArray() is null and writes no file, whereas QByteArray("") is empty but not null and
    // writes a file of 0 bytes. The two rows for a bad SMS.state depend on that difference.
    QTest::addColumn<QByteArray>("state"); // none when null
    QTest::addColumn<QString>("cause");
    // A usable configuration whose Outgoing folder is the existing test folder, so that in the
    // rows using it only SMS.state can be the cause.
    const QByteArray goodIni = "[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=" + QFile::encodeName(m_folder->path())
        + "\nReport=no\n";
    QTest::newRow("damaged SMS.state") << goodIni << QByteArray("{ not json") << QStringLiteral("SMS.state");
    QTest::newRow("empty SMS.state") << goodIni << QByteArray("") << QStringLiteral("SMS.state");
    QTest::newRow("garbage SMS.ini") << QByteArray("\x89PNG\r\n\x1a\nbinary junk\xff\xfe") << QByteArray()
                                     << QStringLiteral("SMS.ini");
    QTest::newRow("missing Outgoing folder")
        << QByteArray("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=/nonexistent/outgoing\n") << QByteArray()
        << QStringLiteral("Outgoing folder missing or not writable: /nonexistent/outgoing");
}

// Nothing but a line on stderr would otherwise tell why every SMS fails.
void TestWatcher::smsComponentThatCannotStartIsReportedOnce()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, state);
    QFETCH(QString, cause);
    makeDatabase();
    QFile iniFile(m_folder->filePath(QStringLiteral("SMS.ini")));
    QVERIFY(iniFile.open(QIODevice::WriteOnly));
    iniFile.write(ini);
    // Closed before the window starts, so that the component finds the whole content on disk.
    iniFile.close();
    if (!state.isNull()) {
        QFile stateFile(m_folder->filePath(QStringLiteral("SMS.state")));
        QVERIFY(stateFile.open(QIODevice::WriteOnly));
        stateFile.write(state);
    }
    QStringList reported;
    m_onDialog = [&](const ModalRequest &) { reported = ErrorDialog::current()->errorValues(); };
    const auto window = startedWindow();

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, ModalRequest::Kind::Dialog);
    QVERIFY2(reported.value(0).contains(QStringLiteral("SMS component not ready: ")), qPrintable(reported.join(u'|')));
    // The cause must name the file or folder concerned, not merely say that the component is not
    // ready.
    QVERIFY2(reported.value(0).contains(cause), qPrintable(reported.value(0)));
    QCOMPARE(reported.value(1), QStringLiteral("SVMain"));
    QFile protocol(protocolPath());
    QVERIFY(protocol.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(protocol.readAll()).contains(cause));

    // The rest of the start went on: the watcher works, and says it only once.
    QVERIFY(window->ovtCheckEvents()->enabled());
    QVERIFY(window->ovtMeldungenSenden()->enabled());
    QVERIFY(window->ovtErrorRefresh()->enabled());
    // A refresh tick and a sending tick follow; neither may report the same cause a second time.
    emit window->ovtErrorRefresh()->OnTimer();
    window->ovtMeldungenSenden_OnTimer();
    QCOMPARE(m_requests.size(), 1);
}

void TestWatcher::minimiseHidesIntoTrayAndDoubleClickRestores()
{
    makeDatabase();
    // Forced to 1 so that the test does not depend on whether the desktop running it has a tray.
    TrayIcon::overrideAvailabilityForTesting(1);
    const auto window = startedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->SysTray()->isShown());

    window->setWindowState(Qt::WindowMinimized);
    // Polled, because hiding may follow the change of state only after further events.
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window->SysTray()->isShown());
    QVERIFY(window->ovtErrorRefresh()->enabled()); // the work goes on while hidden

    // The signal is emitted in place of a real double click on the icon. The checks after it do
    // not wait, so the window must be back when the signal returns.
    emit window->SysTray()->doubleClicked();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowState(), Qt::WindowNoState);
    QVERIFY(!window->SysTray()->isShown());
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::minimiseWithoutTrayKeepsWindowReachable()
{
    makeDatabase();
    TrayIcon::overrideAvailabilityForTesting(0);
    const auto window = startedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    window->setWindowState(Qt::WindowMinimized);
    // A fixed wait, because the test is that nothing happens: a polling check would succeed at
    // once, before a late hide could show itself.
    QTest::qWait(50);
    // Qt counts a minimised window as visible. Visible and minimised together mean that the user
    // can still bring it back.
    QVERIFY(window->isVisible());
    QVERIFY(window->isMinimized());
    QVERIFY(!window->SysTray()->isShown());

    window->setWindowState(Qt::WindowNoState);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    QVERIFY(m_requests.isEmpty());
}

void TestWatcher::exitButtonAndCloseBoxEndTheProgram_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("exit button") << true;
    QTest::newRow("close box") << false;
}

void TestWatcher::exitButtonAndCloseBoxEndTheProgram()
{
    QFETCH(bool, viaButton);
    makeDatabase();
    const auto window = startedWindow();
    // Both must be running first, or finding them stopped at the end would prove nothing.
    QVERIFY(gcnWatcher().isOpen());
    QVERIFY(window->mmSMSTool()->isStarted());

    if (viaButton)
        QTest::mouseClick(window->cmdExit(), Qt::LeftButton);
    else
        window->close();
    // The window object still exists after closing, since the local pointer owns it; that is why
    // its SMS component can still be asked here.
    QVERIFY(m_programEnded);
    QVERIFY(!gcnWatcher().isOpen());
    QVERIFY(!window->mmSMSTool()->isStarted());
    QVERIFY(m_requests.isEmpty());
}

// Supplies main() with the application object that widgets need. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWatcher)
#include "tst_watcher.moc"
