/*
 * Drives the month plan, the daily plan and the staff swap dialog through their own controls, on a
 * database file, and compares what is stored and painted afterwards. A typical test prepares rows
 * through m_fx, sets up a ModalRecorder that answers and records message boxes and dialogs, opens
 * the window, fills in the range and clicks. The month window works on the global connection
 * gcnPlan, so init makes the database anew and cleanup closes that connection between tests. The
 * last test goes on from the window to the message dispatcher, which reads the assignments back
 * under a clock the test sets.
 */
#include "tst_rosterwindows.h"

#include "DefaultLocale.h"
#include "ErrorDialog.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "RosterUi.h"
#include "RosterRange.h"
#include "SheetGrid.h"
#include "StaffCombo.h"
#include "frmDailyPlan.h"
#include "frmPersonaltausch.h"
#include "frmPlan.h"
#include "DataCombo.h"
#include "DatePicker.h"
#include "Dispatch.h"
#include "SmsComponent.h"
#include "TcpClient.h"
#include "modSVGlobal.h"
#include "modPlanGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace RosterUi;

namespace {
// A message box does not count, nor does another kind of dialog: qobject_cast gives null for both
// a foreign type and a null pointer.
bool isErrorDialog(const ModalRequest &r)
{
    return r.kind == ModalRequest::Kind::Dialog && qobject_cast<ErrorDialog *>(r.dialog);
}

// The period label of a whole month, its dates as a date picker shows them.
QString monthLegend(const QDate &anyDay)
{
    // Letting real pickers format both dates keeps the expected label right under whatever locale
    // the tests run. A date such as 14 February 2003 gives the 1st and the 28th.
    DatePicker first;
    first.setDate(QDate(anyDay.year(), anyDay.month(), 1));
    DatePicker last;
    last.setDate(QDate(anyDay.year(), anyDay.month(), anyDay.daysInMonth()));
    return QStringLiteral("Anzeige für den Zeitraum von: ") + first.text() + QStringLiteral(" bis ") + last.text();
}
}

void TestRosterWindows::initTestCase()
{
    ProgramFolder::overrideForTesting(m_fx.folder());
    m_fx.prepare();
}

void TestRosterWindows::init()
{
    m_fx.freshDatabase();
    // Comes after the new database is made, and again for every data row, so the staff is the same
    // whatever an earlier test wrote.
    m_fx.addWindowStaff();
}

void TestRosterWindows::cleanup()
{
    // Qt Test calls cleanup even when a failed check has left the test early, so the globals are
    // reset here and not at the end of each test. The recordset is let go before the connection is
    // closed.
    grsFunctions = Recordset();
    gcnPlan().close();
}

void TestRosterWindows::monthWindowControls()
{
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QCOMPARE(w.windowTitle(), QStringLiteral("Einsatzplan"));
    QVERIFY(modal.requests().isEmpty());
    // A label's buddy is the field that gets the focus when the label's shortcut key is pressed,
    // so a wrong pair would send the user to the wrong field.
    const QList<std::pair<const char *, const char *>> buddies = {
        {"lblVon", "dtpFrom"}, {"lblBis", "dtpTo"}, {"Label1", "cmbFrom"}, {"Label2", "cmbTo"}, {"Label4", "cmbStaff"}};
    for (const auto &[label, field] : buddies)
        QCOMPARE(child<QLabel>(w, label)->buddy(), child<QWidget>(w, field));
    const QList<std::pair<const char *, const char *>> buttons = {
        {"cmdSetzen", "Setzen"}, {"cmdLoeschen", "Löschen"}, {"cmdTauschen", "Personal tauschen"},
        {"cmdPrev", "<<"}, {"cmdRefresh", "Ansicht aktualisieren"}, {"cmdNext", ">>"}, {"cmdClose", "Schließen"}};
    for (const auto &[name, caption] : buttons)
        QCOMPARE(child<QPushButton>(w, name)->text(), QString::fromUtf8(caption));
    QCOMPARE(child<QPushButton>(w, "cmdPrev")->toolTip(), QStringLiteral("Monat zurück"));
    // The seven boxes share one object name, so a search by name cannot tell them apart; chkDay
    // picks one by index. Index 2 reads "Mitt", which makes Monday 0 and Sunday 6.
    QCOMPARE(w.findChildren<QCheckBox *>(QStringLiteral("chkDay")).size(), 7);
    QCOMPARE(w.chkDay(2)->text().remove(u'&'), QStringLiteral("Mitt"));
    // The window is not shown in this test, so isVisible would be false for every child.
    // isVisibleTo asks whether the combo would appear if the window did.
    QVERIFY(!child<QComboBox>(w, "cmbGroup")->isVisibleTo(&w));

    QComboBox *cmbFrom = child<QComboBox>(w, "cmbFrom");
    // One entry for each half hour, the index being twice the hour plus one for the half: 9:30 is
    // 2 * 9 + 1 = 19, and 23:30 is 47.
    QCOMPARE(cmbFrom->count(), 48);
    QCOMPARE(cmbFrom->itemText(0), QStringLiteral("0:00"));
    QCOMPARE(cmbFrom->itemText(19), QStringLiteral("9:30"));
    QCOMPARE(cmbFrom->itemText(47), QStringLiteral("23:30"));
    QCOMPARE(cmbFrom->currentText(), QStringLiteral("0:00"));
    QCOMPARE(child<QComboBox>(w, "cmbTo")->currentText(), QStringLiteral("0:00"));

    // Staff ordered by surname, the first chosen.
    QComboBox *staff = child<QComboBox>(w, "cmbStaff");
    QCOMPARE(staff->count(), 3);
    QCOMPARE(staff->currentText(), QStringLiteral("Roth"));

    // A newly opened window shows the current month, so the expected sizes and dates are worked
    // out from today and not written as constants.
    const QDate today = QDate::currentDate();
    SheetGrid &grid = w.grid();
    QCOMPARE(grid.maxRow(), today.daysInMonth());
    // 48 slot columns and a closing "24 00" column. Columns count from 1, so a slot stands at
    // twice the hour plus one, and one more for the half: 8:00 is column 17, 22:00 is 45, 23:30 is
    // 48.
    QCOMPARE(grid.maxCol(), 49);
    QCOMPARE(grid.colText(1), QStringLiteral("0\n00"));
    QCOMPARE(grid.colText(2), QStringLiteral("0\n30"));
    QCOMPARE(grid.colText(48), QStringLiteral("23\n30"));
    QCOMPARE(grid.colText(49), QStringLiteral("24\n00"));
    QCOMPARE(grid.rowText(1), QStringLiteral("1"));
    QCOMPARE(child<DatePicker>(w, "dtpFrom")->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(child<DatePicker>(w, "dtpTo")->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    QCOMPARE(child<QLabel>(w, "lblLegende")->text(), monthLegend(today));
    // Opening the window has already created the month's rows, one for each half hour: 1488 for a
    // month of 31 days.
    QCOMPARE(m_fx.monthRows(today.year(), today.month()), qlonglong(48 * today.daysInMonth()));
    // A slot with nobody on duty shows a single blank, not an empty text; the other grid checks
    // rely on this too.
    QCOMPARE(grid.text(1, 1), QStringLiteral(" "));
    QCOMPARE(grid.pattern(1, 49), 0);
    QVERIFY(gcnPlan().isOpen());
    w.close();
    // Closing releases the shared connection at once, while the window object still exists.
    QVERIFY(!gcnPlan().isOpen());
}

void TestRosterWindows::missingDatabaseIsReportedOnce()
{
    // The recorder answers the error dialog itself; without an answer the test would stop inside
    // the window's constructor.
    ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
    {
        // The folder is missing as well as the file. SQLite creates a missing file when it opens a
        // database, but not a missing folder, so this path is sure to fail.
        frmPlan w(m_fx.folder() + QStringLiteral("/nowhere/alarm.db"));
        QCOMPARE(modal.requests().size(), 1);
        QVERIFY(isErrorDialog(modal.requests().first()));
        // The rest of the set-up is skipped; closing still works.
        QCOMPARE(child<QComboBox>(w, "cmbStaff")->count(), 0);
        w.close();
    }
    // Counted again after the window is destroyed, so neither close nor the destructor may report
    // the failed connection a second time.
    QCOMPARE(modal.requests().size(), 1);
    // A fresh window on a good database works again.
    frmPlan again(m_fx.path());
    QCOMPARE(modal.requests().size(), 1);
    // The failed attempt used the same global connection, which must still be usable for the next
    // window.
    QVERIFY(gcnPlan().isOpen());
}

void TestRosterWindows::navigationShowsWholeMonths_data()
{
    // The column "to" may be an invalid date, which stands for an end date the button leaves as it
    // was.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("<< in January") << QDate(2025, 1, 20) << QStringLiteral("cmdPrev") << QDate(2024, 12, 1)
                                   << QDate(2024, 12, 31);
    QTest::newRow(">> in December") << QDate(2024, 12, 5) << QStringLiteral("cmdNext") << QDate(2025, 1, 1)
                                    << QDate(2025, 1, 31);
    // Refreshing keeps the chosen day, here the 14th, and does not touch the end date, although
    // the grid and the label cover the whole month.
    QTest::newRow("refresh February 2003") << QDate(2003, 2, 14) << QStringLiteral("cmdRefresh") << QDate(2003, 2, 14)
                                           << QDate();
    // Starts on a 31st, a day February does not have: the step must land on 1 February and not run
    // over into March. The end date checks the leap day.
    QTest::newRow(">> into February 2004") << QDate(2004, 1, 31) << QStringLiteral("cmdNext") << QDate(2004, 2, 1)
                                           << QDate(2004, 2, 29);
}

void TestRosterWindows::navigationShowsWholeMonths()
{
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    DatePicker *dtpTo = child<DatePicker>(w, "dtpTo");
    // Read before the click, because a row without an end date expects this value to be unchanged.
    const QDate toBefore = dtpTo->date();
    child<DatePicker>(w, "dtpFrom")->setDate(start);
    // The temporary byte array lives until the end of the whole expression, so the pointer into it
    // stays valid while child searches for the button.
    click(child<QPushButton>(w, button.toLatin1().constData()));
    QCOMPARE(child<DatePicker>(w, "dtpFrom")->date(), from);
    QCOMPARE(dtpTo->date(), to.isValid() ? to : toBefore);
    QCOMPARE(child<QLabel>(w, "lblLegende")->text(), monthLegend(from));
    // The shown month is kept as its first day, even when the start date is in the middle of it:
    // 14 February 2003 gives 1 February 2003.
    QCOMPARE(w.shownMonth(), QDate(from.year(), from.month(), 1));
    QCOMPARE(w.grid().maxRow(), from.daysInMonth());
    QCOMPARE(w.grid().rowText(from.daysInMonth()), QString::number(from.daysInMonth()));
    // Showing a month also creates its rows. None of the months in the data table is prepared
    // beforehand, so February 2004 must get its 48 * 29 = 1392 rows from the click.
    QCOMPARE(m_fx.monthRows(from.year(), from.month()), qlonglong(48 * from.daysInMonth()));
    QVERIFY(modal.requests().isEmpty());
}

void TestRosterWindows::periodLabelIsInThePickersFormat_data()
{
    // Two locales with clearly different date formats, each tried on both paths that write the
    // label: opening the window and the refresh button.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("refresh");
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("German, opened") << german << QStringLiteral("dd.MM.yyyy") << false;
    QTest::newRow("German, refreshed") << german << QStringLiteral("dd.MM.yyyy") << true;
    QTest::newRow("C, opened") << QLocale::c() << QStringLiteral("d MMM yyyy") << false;
    QTest::newRow("C, refreshed") << QLocale::c() << QStringLiteral("d MMM yyyy") << true;
}

// Opening the window and "Ansicht aktualisieren" name the month alike: in the format the date
// pickers beside the label show.
void TestRosterWindows::periodLabelIsInThePickersFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(bool, refresh);
    // Set before the window is built, so that its widgets start out with this default locale.
    const DefaultLocale shown(locale);
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    DatePicker *dtpFrom = child<DatePicker>(w, "dtpFrom");
    QDate month = QDate::currentDate();
    if (refresh) {
        // A day in the middle of the month, so a label that merely repeated the chosen date would
        // differ from the expected first and last day.
        month = QDate(2026, 12, 17);
        dtpFrom->setDate(month);
        click(child<QPushButton>(w, "cmdRefresh"));
    }
    const QDate first(month.year(), month.month(), 1);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    // The expected text comes from a format written out in the data table. monthLegend asks a
    // picker instead, and so could not notice a wrong format that label and picker have in common.
    QCOMPARE(child<QLabel>(w, "lblLegende")->text(), QStringLiteral("Anzeige für den Zeitraum von: ")
                                                         + locale.toString(first, format) + QStringLiteral(" bis ")
                                                         + locale.toString(last, format));
    // Also holds the picker itself to the written format, which ties the label and the field
    // beside it together.
    dtpFrom->setDate(first);
    QCOMPARE(dtpFrom->text(), locale.toString(first, format));
    QVERIFY(modal.requests().isEmpty());
}

void TestRosterWindows::repetitionControls()
{
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCheckBox *rep = child<QCheckBox>(w, "chkRepetition");
    QRadioButton *daily = child<QRadioButton>(w, "optDaily");
    QRadioButton *pattern = child<QRadioButton>(w, "optPattern");
    // With repetition off, neither the choice of kind nor the day boxes can be used.
    QVERIFY(!daily->isEnabled());
    QVERIFY(!w.chkDay(0)->isEnabled());
    click(rep);
    // Switching repetition on selects daily. The day boxes stay disabled, since they count only
    // for a pattern of weekdays.
    QVERIFY(daily->isEnabled() && daily->isChecked());
    QVERIFY(!w.chkDay(0)->isEnabled());
    click(pattern);
    QVERIFY(w.chkDay(6)->isEnabled());
    click(w.chkDay(6));
    click(rep);
    // Switching off only disables: the ticked day and the chosen kind are both kept.
    QVERIFY(!w.chkDay(6)->isEnabled());
    QVERIFY(w.chkDay(6)->isChecked());
    QVERIFY(pattern->isChecked());
    click(rep);
    // Switching on again goes back to daily, whatever was chosen before, so the day boxes stay
    // disabled until the pattern is picked anew.
    QVERIFY(daily->isChecked());
    QVERIFY(!w.chkDay(6)->isEnabled());
}

void TestRosterWindows::assigningWritesTheRangeAndRepaints()
{
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    // January is shown first, so that the range set below begins in the shown month and ends
    // outside it.
    child<DatePicker>(w, "dtpFrom")->setDate(QDate(2025, 1, 1));
    click(child<QPushButton>(w, "cmdRefresh"));
    // Continuous from 31 January evening into February, which nobody has shown yet.
    setRange(w, QDate(2025, 1, 31), QDate(2025, 2, 1), QStringLiteral("22:00"), QStringLiteral("1:00"));
    choosePerson(w, QStringLiteral("1"));
    click(child<QPushButton>(w, "cmdSetzen"));
    QVERIFY(modal.requests().isEmpty());
    // The end time names the last slot held, not the moment duty ends: 1:00 is itself assigned.
    // Without repetition the range runs through midnight in one piece.
    QCOMPARE(m_fx.held(QStringLiteral("1")), lines({"2025-01-31 22:00-23:30", "2025-02-01 00:00-01:00"}));
    // Writing has created all of February, 1344 rows, and not just the slots of the range.
    QCOMPARE(m_fx.monthRows(2025, 2), qlonglong(48 * 28));
    // The shown month stays January, repainted with its own rows and label.
    QCOMPARE(w.shownMonth(), QDate(2025, 1, 1));
    QCOMPARE(w.grid().maxRow(), 31);
    QCOMPARE(child<QLabel>(w, "lblLegende")->text(), monthLegend(QDate(2025, 1, 1)));
    // Column 45 is 22:00, the first slot of the range, and row 31 is the 31st. Column 44, which is
    // 21:30, must stay blank.
    QCOMPARE(w.grid().text(31, 45), QStringLiteral("1"));
    QCOMPARE(w.grid().foreColor(31, 45), QColor(Qt::red));
    QCOMPARE(w.grid().text(31, 44), QStringLiteral(" "));
    QCOMPARE(w.grid().foreColor(31, 44), QColor(Qt::white));
}

void TestRosterWindows::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("one");
    QTest::addColumn<QStringList>("two");
    // The range has four slots, and person 2 holds the one at 8:30. "No" leaves that slot alone
    // and splits the new duty in two; "Yes" takes it, so person 2 ends up with nothing. In the
    // expected texts a single slot is written with equal start and end.
    QTest::newRow("No: free slots only") << MsgBoxResult::No << lines({"2024-03-04 08:00-08:00,09:00-09:30"})
                                         << lines({"2024-03-04 08:30-08:30"});
    QTest::newRow("Yes: overwrite") << MsgBoxResult::Yes << lines({"2024-03-04 08:00-09:30"}) << QStringList();
}

void TestRosterWindows::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, one);
    QFETCH(QStringList, two);
    m_fx.makeMonth(2024, 3);
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum = '2024-03-04' AND Uhrzeit = '08:30'"));
    // Every request gets the answer of the data row, so the same test covers both buttons of the
    // question.
    ModalRecorder modal([answer](const ModalRequest &) { return answer; });
    frmPlan w(m_fx.path());
    setRange(w, QDate(2024, 3, 4), QDate(2024, 3, 4), QStringLiteral("8:00"), QStringLiteral("9:30"));
    choosePerson(w, QStringLiteral("1"));
    click(child<QPushButton>(w, "cmdSetzen"));
    // One question for the whole range, not one for each occupied slot.
    QCOMPARE(modal.requests().size(), 1);
    QCOMPARE(modal.requests().first().text, QString::fromUtf8(RosterText::OverwriteQuestion));
    QCOMPARE(modal.requests().first().style, MsgBoxStyle::YesNo);
    QCOMPARE(m_fx.held(QStringLiteral("1")), one);
    QCOMPARE(m_fx.held(QStringLiteral("2")), two);

    // The same person over slots already theirs is asked too.
    modal.clear();
    click(child<QPushButton>(w, "cmdSetzen"));
    // After either answer person 1 holds slots in the range, so the second click finds it occupied
    // and has to ask again.
    QCOMPARE(modal.requests().size(), 1);
}

// The window must not hold a write transaction while its question is open, or other programs could
// not write until the user answers. A second connection tries exactly that from inside the
// recorder's answer.
void TestRosterWindows::writeLockIsFreeWhileTheQuestionWaits()
{
    m_fx.makeMonth(2024, 3);
    // One occupied slot in the middle of the range is enough to bring up the question.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum = '2024-03-05' AND Uhrzeit = '23:30'"));
    const QString path = m_fx.path();
    // Starts as a text and not empty, so the test fails if the question never comes and the probe
    // does not run.
    QString writerError = QStringLiteral("not asked");
    ModalRecorder modal([&](const ModalRequest &r) {
        if (r.kind != ModalRequest::Kind::MessageBox)
            return 0;
        // Another program writes while the box waits, without waiting for a lock itself.
        {
            // The connection and its query live in a block of their own, because Qt wants no
            // object using a connection left when removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("roster_lock_probe"));
            db.setDatabaseName(path);
            // With no waiting time a lock shows up as an immediate error. With the driver's usual
            // timeout the probe would first wait while the window stands still in this very call.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            writerError.clear();
            if (!db.open()) {
                writerError = db.lastError().text();
            } else {
                QSqlQuery q(db);
                // BEGIN IMMEDIATE asks for the write lock at once and not at the first write.
                // After a failure the remaining statements are skipped, so writerError keeps the
                // first cause.
                for (const char *sql : {"BEGIN IMMEDIATE", "INSERT INTO Meldungsevent (Meldungstext) VALUES ('probe')", "COMMIT"})
                    if (writerError.isEmpty() && !q.exec(QString::fromLatin1(sql)))
                        writerError = q.lastError().text();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("roster_lock_probe"));
        return MsgBoxResult::Yes;
    });
    frmPlan w(m_fx.path());
    setRange(w, QDate(2024, 3, 4), QDate(2024, 3, 6), QStringLiteral("12:00"), QStringLiteral("6:00"));
    choosePerson(w, QStringLiteral("10"));
    click(child<QPushButton>(w, "cmdSetzen"));
    QCOMPARE(writerError, QString());
    // The window still writes the whole range after another program has changed the file: noon on
    // the 4th to 6:00 on the 6th, including the slot that was occupied.
    QCOMPARE(m_fx.held(QStringLiteral("10")),
             lines({"2024-03-04 12:00-23:30", "2024-03-05 00:00-23:30", "2024-03-06 00:00-06:00"}));
    // The probe's row was committed and is still there; exactly one also means the box was
    // answered only once.
    QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Meldungsevent WHERE Meldungstext = 'probe'")), 1);
}

void TestRosterWindows::refusedInputWritesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<bool>("repetition");
    QTest::addColumn<QString>("message");
    const QDate d(2024, 3, 4);
    const QString dates = QString::fromUtf8(RosterText::StartDateAfterEnd);
    // Setting and clearing have to refuse the same input with the same words, so each of the four
    // cases is listed for both buttons.
    for (const char *button : {"cmdSetzen", "cmdLoeschen"}) {
        const QString b = QString::fromLatin1(button);
        QTest::addRow("%s: start after end", button) << b << d.addDays(1) << d << QStringLiteral("8:00")
                                                     << QStringLiteral("9:00") << false << dates;
        // Without repetition the range is continuous, so on a single day 22:00 to 2:00 would end
        // before it starts.
        QTest::addRow("%s: same day, start time after end", button)
            << b << d << d << QStringLiteral("22:00") << QStringLiteral("2:00") << false << RosterText::startTimeAfterEnd();
        // Minutes of 75 must be refused and not carried over to 10:15. The message quotes the text
        // as it was typed.
        QTest::addRow("%s: mistyped end of a repeated range", button)
            << b << d << d.addDays(3) << QStringLiteral("8:00") << QStringLiteral("9:75") << true
            << RosterText::invalidTime(QStringLiteral("9:75"));
        // An empty start time must not be taken for midnight, even though the dates alone would
        // make a valid range.
        QTest::addRow("%s: missing time over days", button)
            << b << d << d.addDays(3) << QString() << QStringLiteral("9:00") << false
            << QString::fromUtf8(RosterText::TimeMissing);
    }
}

void TestRosterWindows::refusedInputWritesNothing()
{
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, t1);
    QFETCH(QString, t2);
    QFETCH(bool, repetition);
    QFETCH(QString, message);
    m_fx.makeMonth(2024, 3);
    // Person 2 holds four whole days that cover the ranges tried, so a stray write by either
    // button would show as a gap.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum >= '2024-03-04' AND Datum <= '2024-03-07'"));
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    setRange(w, from, to, t1, t2);
    if (repetition)
        click(child<QCheckBox>(w, "chkRepetition"));
    choosePerson(w, QStringLiteral("1"));
    click(child<QPushButton>(w, button.toLatin1().constData()));
    // Exactly one message: the refusal comes before the overwrite question, although the slots are
    // occupied.
    QCOMPARE(modal.requests().size(), 1);
    QCOMPARE(modal.requests().first().text, message);
    QCOMPARE(modal.requests().first().style, MsgBoxStyle::OKOnly);
    // One entry for each day held, so 4 to 7 March give four; the next check shows that the first
    // of them is still complete.
    QCOMPARE(m_fx.held(QStringLiteral("2")).size(), 4);
    QCOMPARE(m_fx.held(QStringLiteral("2")).first(), QStringLiteral("2024-03-04 00:00-23:30"));
    QCOMPARE(m_fx.held(QStringLiteral("1")), QStringList());
}

void TestRosterWindows::aFailingDayIsReportedAndNothingWritten()
{
    m_fx.makeMonth(2024, 3);
    // The trigger fails only for 6 March, the third of five days. SQLite's ABORT undoes the
    // failing statement alone and keeps earlier ones of the transaction, so days already written
    // go away only if the window rolls back.
    m_fx.exec(QStringLiteral("CREATE TRIGGER fail_one_day BEFORE UPDATE ON Einsatz WHEN NEW.Datum = '2024-03-06' "
                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
    frmPlan w(m_fx.path());
    setRange(w, QDate(2024, 3, 4), QDate(2024, 3, 8), QStringLiteral("8:00"), QStringLiteral("16:00"));
    click(child<QCheckBox>(w, "chkRepetition"));
    choosePerson(w, QStringLiteral("1"));
    click(child<QPushButton>(w, "cmdSetzen"));
    QCOMPARE(modal.requests().size(), 1);
    QVERIFY(isErrorDialog(modal.requests().first()));
    // The 4th and 5th come before the failing day, yet they must be empty too: the range is
    // written whole or not at all.
    QCOMPARE(m_fx.held(QStringLiteral("1")), QStringList());
    // A transaction left open here would stay on the shared connection and keep the database
    // locked for others.
    QVERIFY(!gcnPlan().inTransaction());
}

void TestRosterWindows::clearingNeverAsks()
{
    m_fx.makeMonth(2024, 3);
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum = '2024-03-04'"));
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    // An end before the start on a single day, which would be refused without repetition. With
    // repetition it is a duty that runs past midnight.
    setRange(w, QDate(2024, 3, 4), QDate(2024, 3, 4), QStringLiteral("10:00"), QStringLiteral("8:00"));
    click(child<QCheckBox>(w, "chkRepetition"));
    click(child<QPushButton>(w, "cmdLoeschen"));
    QVERIFY(modal.requests().isEmpty());
    // Only 10:00 to 23:30 is cleared on the 4th. The hours up to 8:00 belong to the following
    // morning, so the early slots of the 4th itself stay with person 2.
    QCOMPARE(m_fx.held(QStringLiteral("2")), lines({"2024-03-04 00:00-09:30"}));
}

void TestRosterWindows::gridShowsHolidaysAndColours()
{
    m_fx.makeMonth(2024, 3);
    // The same person and time on an ordinary Thursday and on the holiday after it, so the cells
    // compared differ only in the kind of day.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '1' WHERE Datum IN ('2024-03-28', '2024-03-29') AND Uhrzeit = '08:00'"));
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    // Any day picks its month; the 10th shows that the grid does not start at the chosen date.
    child<DatePicker>(w, "dtpFrom")->setDate(QDate(2024, 3, 10));
    click(child<QPushButton>(w, "cmdRefresh"));
    const SheetGrid &g = w.grid();
    QCOMPARE(g.pattern(28, 17), 1); // Thursday
    QCOMPARE(g.pattern(29, 17), 4); // Good Friday
    // The holiday pattern covers free slots as well, so it belongs to the row and not to the
    // assignment.
    QCOMPARE(g.pattern(29, 1), 4);
    QCOMPARE(g.pattern(30, 1), 4);  // Saturday
    QCOMPARE(g.text(29, 17), QStringLiteral("1"));
    QCOMPARE(g.foreColor(29, 17), QColor(Qt::red));
    QCOMPARE(g.backColor(29, 17), QColor(0xCF, 0xCF, 0xCF));
    QCOMPARE(g.foreColor(28, 18), QColor(Qt::white));
    // The closing column has no slot behind it and stays without a pattern, as in the other
    // months.
    QCOMPARE(g.pattern(28, 49), 0);

    // A month shown after a longer one leaves nothing of it behind.
    child<DatePicker>(w, "dtpFrom")->setDate(QDate(2024, 2, 1));
    click(child<QPushButton>(w, "cmdRefresh"));
    QCOMPARE(g.maxRow(), 29);
    // The same cell showed person 1 on 28 March, so a number left over from the longer month would
    // be seen here.
    QCOMPARE(g.text(28, 17), QStringLiteral(" "));
    QCOMPARE(g.pattern(28, 17), 1); // a Wednesday
    QVERIFY(modal.requests().isEmpty());
}

// Each number of the month stands whole in its cell, a margin on both sides, in the grid's own
// font; the slot columns are alike and never narrower than the usual two-digit width. A month of
// at most two digits keeps its usual view: all slots in a window of 1280 pixels, unscrolled; a
// wider month scrolls sideways, and the next two-digit month is back to the usual width.
void TestRosterWindows::slotColumnsHoldTheWidestNumber_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<bool>("widens");
    // The second column says whether the columns must grow beyond their usual width. Two digits
    // fit; three already do not.
    QTest::newRow("1 and 10") << QStringList{QStringLiteral("1"), QStringLiteral("10")} << false;
    QTest::newRow("7, 107 and 1234") << QStringList{QStringLiteral("7"), QStringLiteral("107"), QStringLiteral("1234")}
                                     << true;
    QTest::newRow("107") << QStringList{QStringLiteral("107")} << true;
}

void TestRosterWindows::slotColumnsHoldTheWidestNumber()
{
    QFETCH(QStringList, numbers);
    QFETCH(bool, widens);
    m_fx.makeMonth(2024, 3);
    m_fx.makeMonth(2024, 4);
    // Counts half hours from midnight, so 16 is 8:00. Each number goes into the next slot: three
    // numbers fill 08:00, 08:30 and 09:00.
    int slot = 16;
    for (const QString &number : std::as_const(numbers)) {
        // Persons 1 and 10 are already among the window's staff; other numbers need a person of
        // their own first.
        if (number != QLatin1String("1") && number != QLatin1String("10"))
            m_fx.addPerson(number, QStringLiteral("Vorname"), QStringLiteral("Nummer ") + number);
        // The time is padded to two digits because it is compared as stored text: slot 17 has to
        // become "08:30", since "8:30" would match no row.
        m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = ? WHERE Datum = '2024-03-05' AND Uhrzeit = ?"),
                  {number, QStringLiteral("%1:%2").arg(slot / 2, 2, 10, QLatin1Char('0')).arg(slot % 2 ? QLatin1String("30") : QLatin1String("00"))});
        ++slot;
    }
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    w.resize(1280, 900);
    w.show();
    // Cell rectangles and scroll bar ranges are only dependable once the window is really on
    // screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SheetGrid &g = w.grid();
    // Taken while the current month is shown, where the new database has nobody on duty, so this
    // is the width before any number can widen it.
    const int usual = g.colWidthPixels(1);
    const int digit = QFontMetrics(g.font()).horizontalAdvance(QLatin1Char('0'));
    // The usual width is 713/256 of a digit, about 2.8 digits. With a digit 7 pixels wide that is
    // 19.5, rounded to 19, so all 49 columns take 931 pixels.
    QCOMPARE(usual, int(std::lround(713.0 * digit / 256.0)));
    QCOMPARE(g.horizontalScrollBar()->maximum(), 0); // this month: nobody on duty

    child<DatePicker>(w, "dtpFrom")->setDate(QDate(2024, 3, 1));
    click(child<QPushButton>(w, "cmdRefresh"));
    // Lets pending layout work finish, so that the sizes read below belong to the new month.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(g.font());
    int widest = 0;
    for (int c = 1; c <= 48; ++c) {
        const QString text = g.text(5, c);
        if (text.trimmed().isEmpty())
            continue;
        widest = qMax(widest, metrics.horizontalAdvance(text));
        // The grid's own calls count from 1 and the model counts from 0, so day 5 is model row 4
        // and column c is c - 1.
        const QRect cell = g.visualRect(g.model()->index(4, c - 1));
        const QRect ink = metrics.boundingRect(cell, Qt::AlignCenter, text);
        // Two pixels must stay free on the left and right, so numbers in neighbouring cells do not
        // run together.
        QVERIFY2(cell.adjusted(2, 0, -2, 0).contains(ink),
                 qPrintable(QStringLiteral("\"%1\" in a cell of %2 px").arg(text).arg(cell.width())));
    }
    // Makes sure the loop met at least one number; otherwise its checks would pass without testing
    // anything.
    QVERIFY(widest > 0);
    for (int c = 1; c <= 49; ++c)
        QCOMPARE(g.colWidthPixels(c), g.colWidthPixels(1));
    QVERIFY(g.colWidthPixels(1) >= usual);
    // Only what does not fit the usual width widens the columns, and then by a small margin.
    QCOMPARE(g.colWidthPixels(1) > usual, widens);
    // An upper bound as well, so columns cannot pass by being made far too wide: the widest number
    // plus 12 pixels at most.
    QVERIFY(g.colWidthPixels(1) <= qMax(usual, widest + 12));
    // The header's length is the sum of the column widths, so scrolling must be possible exactly
    // when that sum exceeds the visible width.
    const bool wider = g.horizontalHeader()->length() > g.viewport()->width();
    QCOMPARE(g.horizontalScrollBar()->maximum() > 0, wider);
    if (!widens)
        QVERIFY(!wider);
    if (numbers.contains(QStringLiteral("1234")))
        QVERIFY(wider);
    if (wider) {
        // The last slot comes into view by scrolling.
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        // Model column 47 is the 23:30 slot. It has to be visible in full, not cut off at the
        // edge.
        const QRect last = g.visualRect(g.model()->index(4, 47));
        QVERIFY(g.viewport()->rect().contains(last));
    }

    click(child<QPushButton>(w, "cmdNext"));
    QCoreApplication::processEvents();
    QCOMPARE(w.shownMonth(), QDate(2024, 4, 1));
    // April has rows but nobody on duty, so the width must be worked out afresh for each month and
    // not just grow.
    QCOMPARE(g.colWidthPixels(1), usual);
    QCOMPARE(g.horizontalScrollBar()->maximum(), 0);
    QVERIFY(modal.requests().isEmpty());
}

void TestRosterWindows::dailyView()
{
    m_fx.makeMonth(2024, 3);
    // The same person in two jobs at once, which lets the checks below tell a colour that follows
    // the person from one that follows the job.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '1', Elektriker = '1' WHERE Datum = '2024-03-30' AND Uhrzeit >= '08:00' AND Uhrzeit <= '12:00'"));
    // No person has the number 77: the staff is 1, 2 and 10. This tests how an unknown number is
    // painted.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '77' WHERE Datum = '2024-03-30' AND Uhrzeit = '23:30'"));
    ModalRecorder modal;
    frmDailyPlan w(m_fx.path(), nullptr, QDate(2024, 3, 30));
    QVERIFY(modal.requests().isEmpty());
    const SheetGrid &g = w.grid();
    QCOMPARE(g.maxRow(), 3);
    QCOMPARE(g.rowText(1), QStringLiteral("Bediener"));
    QCOMPARE(g.rowText(2), QStringLiteral("Elektriker"));
    QCOMPARE(g.rowText(3), QStringLiteral("Schlosser"));
    QCOMPARE(g.colText(49), QStringLiteral("24\n00"));
    QCOMPARE(g.text(1, 17), QStringLiteral("1"));
    QCOMPARE(g.foreColor(1, 17), QColor(Qt::red));
    // Person 1 is red in the first row but green on black here, so the Elektriker row does not use
    // the person's colour.
    QCOMPARE(g.foreColor(2, 17), QColor(Qt::green));
    QCOMPARE(g.backColor(2, 17), QColor(Qt::black));
    QCOMPARE(g.pattern(1, 17), 1); // a Saturday looks like any day
    QCOMPARE(g.text(3, 17), QStringLiteral(" "));
    QCOMPARE(g.foreColor(3, 17), QColor(Qt::white));
    QCOMPARE(g.text(1, 48), QStringLiteral("77"));
    // An unknown number is still shown, in grey, and not hidden or reported as an error.
    QCOMPARE(g.foreColor(1, 48), QColor(0x80, 0x80, 0x80));
    QCOMPARE(g.pattern(1, 49), 0);
    QCOMPARE(child<QPushButton>(w, "cmdSave")->text(), QStringLiteral("Schließen"));
    QVERIFY(w.connectionOpen());
    click(child<QPushButton>(w, "cmdSave"));
    // The daily view has a connection of its own, which its button releases while the window
    // object still exists.
    QVERIFY(!w.connectionOpen());

    frmDailyPlan empty(m_fx.path(), nullptr, QDate(2030, 1, 1));
    // A day without rows leaves the slots unpainted, but the column headings are there all the
    // same.
    QCOMPARE(empty.grid().pattern(1, 1), 0);
    QCOMPARE(empty.grid().colText(1), QStringLiteral("0\n00"));
}

void TestRosterWindows::swapChangesOnlyTheExactNumber()
{
    m_fx.makeMonth(2024, 3);
    // A column name cannot be a bound value, so it is put into the text; the rest is bound. Both
    // times are inclusive. The calls below give person 1 duty inside the period, on the day after
    // it and in two other jobs, and give person 10 a duty that a search for the digit 1 would
    // catch.
    const auto set = [&](const char *column, const char *who, const char *date, const char *from, const char *to) {
        m_fx.exec(QStringLiteral("UPDATE Einsatz SET %1 = ? WHERE Datum = ? AND Uhrzeit >= ? AND Uhrzeit <= ?")
                      .arg(QString::fromLatin1(column)),
                  {QString::fromLatin1(who), QString::fromLatin1(date), QString::fromLatin1(from), QString::fromLatin1(to)});
    };
    set("Bediener", "1", "2024-03-01", "08:00", "09:00");
    set("Bediener", "1", "2024-03-15", "22:00", "23:30");
    set("Bediener", "10", "2024-03-05", "08:00", "08:30");
    set("Bediener", "1", "2024-03-16", "00:00", "00:00");
    set("Elektriker", "1", "2024-03-01", "08:00", "08:00");
    set("Schlosser", "1", "2024-03-02", "10:00", "10:00");

    int shown = 0;
    ModalRecorder modal([&](const ModalRequest &r) {
        if (r.kind != ModalRequest::Kind::Dialog)
            return ModalRecorder::defaultAnswer(r);
        ++shown;
        // Two typed letters must be enough to choose "Roth", and "zw" to choose the other person,
        // by the combo's type-ahead.
        typeInto(r.dialog, "cboPersonalAlt", QStringLiteral("ro"));
        typeInto(r.dialog, "cboPersonalNeu", QStringLiteral("zw"));
        auto &dialog = *qobject_cast<frmPersonaltausch *>(r.dialog);
        // Only a warning, since QVERIFY returns without a value and cannot stand in a function
        // that returns one. If nothing was chosen, the comparisons after the dialog fail.
        if (dialog.cboPersonalAlt().row() < 0 || dialog.cboPersonalNeu().row() < 0)
            qWarning("type-ahead did not choose");
        r.dialog->findChild<QPushButton *>(QStringLiteral("cmdChange"))->click();
        // The swap is carried out within the first click, so cancelling afterwards only closes the
        // dialog and does not undo it.
        r.dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        return 0;
    });
    frmPlan w(m_fx.path());
    // Both times are 0:00, yet duties at 8:00 and 22:00 are swapped below: the swap goes by whole
    // days, with 15 March included.
    setRange(w, QDate(2024, 3, 1), QDate(2024, 3, 15), QStringLiteral("0:00"), QStringLiteral("0:00"));
    click(child<QPushButton>(w, "cmdRefresh"));
    click(child<QPushButton>(w, "cmdTauschen"));
    QCOMPARE(shown, 1);
    // Only the dialog itself was recorded, so a successful swap shows no message box.
    QCOMPARE(modal.requests().size(), 1);
    QCOMPARE(m_fx.held(QStringLiteral("2")), lines({"2024-03-01 08:00-09:00", "2024-03-15 22:00-23:30"}));
    // 16 March is one day after the period and stays with person 1.
    QCOMPARE(m_fx.held(QStringLiteral("1")), lines({"2024-03-16 00:00-00:00"}));
    QCOMPARE(m_fx.held(QStringLiteral("10")), lines({"2024-03-05 08:00-08:30"}));
    // The swap works on the Bediener column alone; the same person's other jobs keep their number.
    QCOMPARE(m_fx.held(QStringLiteral("1"), QStringLiteral("Elektriker")), lines({"2024-03-01 08:00-08:00"}));
    QCOMPARE(m_fx.held(QStringLiteral("1"), QStringLiteral("Schlosser")), lines({"2024-03-02 10:00-10:00"}));
    // The month window shows the new person in the new colour.
    QCOMPARE(w.grid().text(1, 17), QStringLiteral("2"));
    QCOMPARE(w.grid().foreColor(1, 17), QColor(Qt::green));
    // The dialog object outlives its closing, but its connection must not.
    QVERIFY(!w.swapDialog()->connectionOpen());

    // Opened again: fresh combos, the new period, a connection of its own.
    setRange(w, QDate(2024, 3, 16), QDate(2024, 3, 16), QStringLiteral("0:00"), QStringLiteral("0:00"));
    click(child<QPushButton>(w, "cmdTauschen"));
    QCOMPARE(shown, 2);
    // The recorder has typed and clicked the same again, this time for the 16th, which was the
    // last duty person 1 had as Bediener.
    QCOMPARE(m_fx.held(QStringLiteral("1")), QStringList());
    // Three and not six: the list is filled anew at the second opening, not added to.
    QCOMPARE(w.swapDialog()->cboPersonalAlt().rowCount(), 3);
    QCOMPARE(child<QLabel>(*w.swapDialog(), "lblVon")->text(), QLocale().toString(QDate(2024, 3, 16), QLocale::ShortFormat));
}

void TestRosterWindows::swapRefuses_data()
{
    QTest::addColumn<QString>("oldPerson");
    QTest::addColumn<QString>("newPerson");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    const QDate d(2024, 3, 1);
    QTest::newRow("typed name not in the list") << QStringLiteral("Xaver") << QStringLiteral("Zwei") << d << d
                                                << QStringLiteral("Bitte wählen Sie beide Personen aus der Liste aus!");
    QTest::newRow("nobody chosen") << QString() << QStringLiteral("Zwei") << d << d
                                   << QStringLiteral("Bitte wählen Sie beide Personen aus der Liste aus!");
    // The different case is deliberate: "roth" finds the same person, so the comparison has to be
    // between persons and not between typed texts.
    QTest::newRow("same person twice") << QStringLiteral("Roth") << QStringLiteral("roth") << d << d
                                       << QStringLiteral("Bitte wählen Sie zwei verschiedene Personen aus!");
    // Two valid persons, so that only the dates can be the reason for refusing.
    QTest::newRow("start after end") << QStringLiteral("Roth") << QStringLiteral("Zwei") << d.addDays(1) << d
                                     << QString::fromUtf8(RosterText::StartDateAfterEnd);
}

void TestRosterWindows::swapRefuses()
{
    QFETCH(QString, oldPerson);
    QFETCH(QString, newPerson);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    m_fx.makeMonth(2024, 3);
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '1' WHERE Datum <= '2024-03-02'"));
    int refreshed = 0;
    // The callback counts how often the dialog asks its owner to repaint; a refused swap must not
    // do so.
    frmPersonaltausch dialog(m_fx.path(), [&] { ++refreshed; });
    ModalRecorder modal([&](const ModalRequest &r) {
        if (r.kind != ModalRequest::Kind::Dialog)
            return ModalRecorder::defaultAnswer(r);
        typeInto(r.dialog, "cboPersonalAlt", oldPerson);
        typeInto(r.dialog, "cboPersonalNeu", newPerson);
        r.dialog->findChild<QPushButton *>(QStringLiteral("cmdChange"))->click();
        return 0; // the seam closes the dialog as the window's close box would
    });
    // The call returns only when the dialog is closed, so the typing and clicking happen in the
    // recorder above. The cast gives both sides the same type, as QCOMPARE requires.
    QCOMPARE(dialog.ChangePersonal(from, to), qint16(1));
    // The dialog comes first and the refusal, raised from within it, second.
    QCOMPARE(modal.requests().size(), 2);
    QCOMPARE(modal.requests().at(1).text, message);
    // Person 1 held 1 and 2 March, one entry for each day, and must still hold both.
    QCOMPARE(m_fx.held(QStringLiteral("1")).size(), 2);
    QCOMPARE(refreshed, 0);
    QVERIFY(!dialog.connectionOpen());
}

namespace {
// The clock is handed over as a plain function pointer, which cannot carry a value of its own, so
// the time passes through this variable.
QDateTime g_dispatchNow;
QDateTime dispatchClock()
{
    return g_dispatchNow;
}
}

void TestRosterWindows::theWatcherNotifiesTheAssignedPerson_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<QString>("sentTo");
    // Assigned: 30 April 23:00 to 1 May 1:00, continuous; nobody has shown either month.
    QTest::newRow("first slot") << QDateTime(QDate(2024, 4, 30), QTime(23, 0)) << QStringLiteral("0/998/997")
                                << QStringLiteral("Roth, Anna ");
    // The slot of 1:00 lasts until 1:29, and the next row shows that duty ends at 1:30. The date
    // also makes the dispatcher look in the month after the one where the range began.
    QTest::newRow("after midnight, next month") << QDateTime(QDate(2024, 5, 1), QTime(1, 29)) << QStringLiteral("0/998/997")
                                                << QStringLiteral("Roth, Anna ");
    QTest::newRow("after the range") << QDateTime(QDate(2024, 5, 1), QTime(1, 30)) << QStringLiteral("999/999/999")
                                     << QString();
    // One minute before the first slot, which pins the start as exactly as the rows above pin the
    // end.
    QTest::newRow("before the range") << QDateTime(QDate(2024, 4, 30), QTime(22, 59)) << QStringLiteral("999/999/999")
                                      << QString();
}

void TestRosterWindows::theWatcherNotifiesTheAssignedPerson()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, statuses);
    QFETCH(QString, sentTo);
    // Mail only, and no mail server: the person is chosen, nothing leaves the machine.
    m_fx.exec(QStringLiteral("UPDATE Personal SET EMailAktiv = 1, EMailAdresse = 'anna@localhost' WHERE lfdNr = '1'"));
    m_fx.exec(QStringLiteral("DELETE FROM SMTPParameter"));
    ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
    {
        // The window is gone before the dispatcher starts, so the dispatcher can rely only on what
        // was stored and not on the window's connection.
        frmPlan w(m_fx.path());
        setRange(w, QDate(2024, 4, 30), QDate(2024, 5, 1), QStringLiteral("23:00"), QStringLiteral("1:00"));
        choosePerson(w, QStringLiteral("1"));
        click(child<QPushButton>(w, "cmdSetzen"));
    }
    QCOMPARE(m_fx.held(QStringLiteral("1")), lines({"2024-04-30 23:00-23:30", "2024-05-01 00:00-01:00"}));
    // A single waiting message, with all three status fields at zero, so any other value found
    // later was set by the dispatcher.
    m_fx.exec(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, StatusSMS, StatusEMail) VALUES ('Pumpe', 0, 0, 0)"));

    // Set before the clock is installed, so the dispatcher cannot read the time of an earlier data
    // row.
    g_dispatchNow = now;
    setDispatchClock(&dispatchClock);
    gcnWatcher().open(m_fx.path());
    // Runs after the watcher's connection is open and before sending, so SendMessages finds the
    // parameters already looked up, here from an empty table.
    GetSMTPParameter();
    {
        TcpClient winSock;
        SmsComponent sms;
        SendMessages(winSock, sms);
    }
    grsSMTP = Recordset();
    gcnWatcher().close();
    // The recordset, the connection and the clock are reset before the first check, because a
    // failing check leaves the function at once and cleanup does not touch these globals.
    setDispatchClock(nullptr);
    QVERIFY(modal.requests().isEmpty());
    DbConnection cn;
    // Read through a new connection, so the values come from the database and not from something
    // the dispatcher still holds.
    cn.open(m_fx.path());
    Recordset rs = cn.openRecordset(QStringLiteral("SELECT Status, StatusSMS, StatusEMail, GesendetAn FROM Meldungsevent"));
    // Joined into one text, so a failure shows all three fields together.
    QCOMPARE(rs.value(0).toString() + u'/' + rs.value(1).toString() + u'/' + rs.value(2).toString(), statuses);
    QCOMPARE(rs.value(3).toString(), sentTo);
}
