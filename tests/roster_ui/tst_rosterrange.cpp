/*
 * Checks the path of a roster entry from typed text to painted cell: times are parsed, a typed
 * range is planned into one span per stretch of a day, the spans are written to the database, and
 * the month and day pictures are painted from it. Planning needs no stored rows, so its tests
 * compare plain texts, while the writing and painting tests read back through the fixture's
 * database. That database is opened anew for each data row, so no test may rely on what another
 * one wrote. The staff lists are tested last, for order, text and who is left out.
 */
#include "tst_rosterrange.h"

#include "ErrorNumberOf.h"
#include "Functions.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "RosterPicture.h"
#include "RosterRange.h"
#include "RosterUi.h"
#include "SlotTime.h"
#include "modPlanGlobal.h"

#include <QtTest>

namespace {
// Builds a range from literals so a test row reads like the dialog's entries. Dates must be ISO
// text, while the times stay unparsed, so that empty or mistyped ones reach PlanRange as typed.
RosterRangeInput input(const char *from, const char *to, const char *t1, const char *t2, bool repetition = false,
                       bool daily = true, std::array<bool, 7> weekdays = {})
{
    RosterRangeInput in;
    in.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
    in.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    in.timeFrom = QString::fromLatin1(t1);
    in.timeTo = QString::fromLatin1(t2);
    in.repetition = repetition;
    in.daily = daily;
    in.weekdays = weekdays;
    return in;
}

// Turns spans into "date first-last" texts, which a failed comparison can print. The last value is
// the start of the last slot covered, not an end time: a span to the end of the day reads 23:30.
QStringList spanTexts(const std::vector<SlotSpan> &spans)
{
    QStringList out;
    for (const SlotSpan &s : spans)
        out << s.date.toString(Qt::ISODate) + QLatin1Char(' ') + s.first + QLatin1Char('-') + s.last;
    return out;
}

using RosterUi::lines;

// Index 0 is Monday: with this pattern the range from 2024-12-30, a Monday, yields that day,
// Wednesday 1 January and Friday 3 January.
constexpr std::array<bool, 7> monWedFri = {true, false, true, false, true, false, false};
constexpr std::array<bool, 7> none = {};
}

// Lets QTest carry the struct in its data tables, so it has to stand before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(RosterRangeInput)

void TestRosterRange::initTestCase()
{
    ProgramFolder::overrideForTesting(m_fx.folder());
    m_fx.prepare();
    SetMonth();
}

// Qt Test runs this before each data row, not just each test function, so months and people made
// for one row are gone in the next.
void TestRosterRange::init()
{
    gcnPlan().open(m_fx.freshDatabase());
}

void TestRosterRange::cleanup()
{
    // The global recordset is replaced before the connection closes, so it can't carry a result of
    // this row beyond the connection it was read from.
    grsFunctions = Recordset();
    gcnPlan().close();
}

void TestRosterRange::timesAreReadAsTimes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("list entry") << QStringLiteral("8:00") << QStringLiteral("08:00");
    QTest::newRow("two-digit hour") << QStringLiteral("23:30") << QStringLiteral("23:30");
    QTest::newRow("leading zero") << QStringLiteral("07:30") << QStringLiteral("07:30");
    QTest::newRow("blanks around") << QStringLiteral(" 9:00 ") << QStringLiteral("09:00");
    // Reading accepts a time that is no half-hour slot; it judges only whether the text is a time.
    QTest::newRow("odd minute") << QStringLiteral("8:15") << QStringLiteral("08:15");
    // From here on the expected text is empty, which stands for "not readable" because the test
    // maps a missing value to an empty string.
    QTest::newRow("hour 24") << QStringLiteral("24:00") << QString();
    QTest::newRow("minute 60") << QStringLiteral("8:60") << QString();
    QTest::newRow("no colon") << QStringLiteral("800") << QString();
    QTest::newRow("letters") << QStringLiteral("acht") << QString();
    QTest::newRow("one-digit minute") << QStringLiteral("8:0") << QString();
    // A valid time at the start isn't enough: the whole text has to be a time, so nothing trailing
    // gets through.
    QTest::newRow("injection") << QStringLiteral("8:00' OR '1'='1") << QString();
}

void TestRosterRange::timesAreReadAsTimes()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const std::optional<QTime> t = ReadSlotTime(typed);
    QCOMPARE(t ? SlotText(*t) : QString(), stored);
}

void TestRosterRange::rangesArePlanned_data()
{
    QTest::addColumn<RosterRangeInput>("in");
    QTest::addColumn<QStringList>("spans");
    // Both ends are included: 8:00 to 16:00 covers 17 half-hour slots, the last one starting at
    // 16:00.
    QTest::newRow("one day 8 to 16") << input("2024-03-04", "2024-03-04", "8:00", "16:00")
                                     << lines({"2024-03-04 08:00-16:00"});
    QTest::newRow("one slot") << input("2024-03-04", "2024-03-04", "8:00", "8:00") << lines({"2024-03-04 08:00-08:00"});
    // Compared as text, "8:00" would sort after "10:00" and the range would be refused as
    // reversed.
    QTest::newRow("8:00 before 10:00, not as text") << input("2024-03-04", "2024-03-04", "8:00", "10:00")
                                                    << lines({"2024-03-04 08:00-10:00"});
    // Without repetition the range is one unbroken stretch: the first day runs from 18:00 to its
    // last slot, the middle day is full, the last ends at 6:00. An end time earlier than the start
    // is fine here because the dates differ.
    QTest::newRow("Monday 18:00 to Wednesday 6:00")
        << input("2024-03-04", "2024-03-06", "18:00", "6:00")
        << lines({"2024-03-04 18:00-23:30", "2024-03-05 00:00-23:30", "2024-03-06 00:00-06:00"});
    // With repetition, an end before the start means the window passes midnight. Each start day
    // gives two spans, so the window begun on 29 February ends on 1 March, one day after the end
    // date.
    QTest::newRow("daily over a leap February, overnight")
        << input("2024-02-28", "2024-02-29", "22:00", "2:00", true)
        << lines({"2024-02-28 22:00-23:30", "2024-02-29 00:00-02:00", "2024-02-29 22:00-23:30",
                  "2024-03-01 00:00-02:00"});
    QTest::newRow("chosen weekdays across a year end")
        << input("2024-12-30", "2025-01-05", "7:00", "9:00", true, false, monWedFri)
        << lines({"2024-12-30 07:00-09:00", "2025-01-01 07:00-09:00", "2025-01-03 07:00-09:00"});
    // In Central Europe the clock skips from 2:00 to 3:00 on 30 March 2025, yet the plan keeps
    // these slots: spans follow the slot grid, not elapsed time.
    QTest::newRow("spring daylight-saving weekend")
        << input("2025-03-29", "2025-03-30", "1:00", "3:30", true)
        << lines({"2025-03-29 01:00-03:30", "2025-03-30 01:00-03:30"});
    QTest::newRow("autumn daylight-saving night")
        << input("2025-10-25", "2025-10-25", "23:00", "3:00", true)
        << lines({"2025-10-25 23:00-23:30", "2025-10-26 00:00-03:00"});
    // Two slots, one on each side of midnight. The window is repeated, so equal dates with an end
    // before the start are allowed; without repetition they are refused.
    QTest::newRow("smallest overnight window at a month end")
        << input("2025-01-31", "2025-01-31", "23:30", "0:00", true)
        << lines({"2025-01-31 23:30-23:30", "2025-02-01 00:00-00:00"});
    // No weekday chosen is not an error: the plan has neither a message nor spans.
    QTest::newRow("pattern without a box") << input("2024-03-04", "2024-03-08", "8:00", "9:00", true, false, none)
                                           << QStringList();
}

void TestRosterRange::rangesArePlanned()
{
    QFETCH(RosterRangeInput, in);
    QFETCH(QStringList, spans);
    const RangePlan plan = PlanRange(in, true, QStringLiteral("7"));
    QCOMPARE(plan.message, QString());
    QCOMPARE(spanTexts(plan.spans), spans);
    // The flag depends on repetition alone, so even a single day without repetition counts as
    // continuous.
    QCOMPARE(plan.continuous, !in.repetition);
}

void TestRosterRange::refusedRangesSayWhy_data()
{
    QTest::addColumn<RosterRangeInput>("in");
    QTest::addColumn<bool>("assigning");
    QTest::addColumn<QString>("message");
    const QString dates = QString::fromUtf8(RosterText::StartDateAfterEnd);
    const QString missing = QString::fromUtf8(RosterText::TimeMissing);
    QTest::newRow("start date after end") << input("2024-03-05", "2024-03-04", "8:00", "9:00") << true << dates;
    // Dates are reversed and both times empty, and the date message wins: the order of the dates
    // is checked before missing times.
    QTest::newRow("start date after end, clearing") << input("2024-03-05", "2024-03-04", "", "") << false << dates;
    QTest::newRow("same day, start after end") << input("2024-03-04", "2024-03-04", "22:00", "2:00") << true
                                               << RosterText::startTimeAfterEnd();
    // The time order is checked for clearing as well, not only when a person is being assigned.
    QTest::newRow("same day, start after end, clearing") << input("2024-03-04", "2024-03-04", "22:00", "2:00")
                                                         << false << RosterText::startTimeAfterEnd();
    QTest::newRow("same day, missing time") << input("2024-03-04", "2024-03-04", "", "9:00") << true << missing;
    QTest::newRow("several days, missing time") << input("2024-03-04", "2024-03-08", "8:00", "") << true << missing;
    // A time that is filled in but unreadable gets its own message quoting the text, distinct from
    // the one for an empty field.
    QTest::newRow("several days, mistyped time") << input("2024-03-04", "2024-03-08", "8:00", "25:00") << true
                                                 << RosterText::invalidTime(QStringLiteral("25:00"));
    QTest::newRow("repeated, mistyped time") << input("2024-03-04", "2024-03-08", "8.00", "9:00", true) << false
                                             << RosterText::invalidTime(QStringLiteral("8.00"));
}

void TestRosterRange::refusedRangesSayWhy()
{
    QFETCH(RosterRangeInput, in);
    QFETCH(bool, assigning);
    QFETCH(QString, message);
    const RangePlan plan = PlanRange(in, assigning, QStringLiteral("7"));
    QCOMPARE(plan.message, message);
    // A refused range carries no spans, so a message never comes with a partial plan.
    QVERIFY(plan.spans.empty());
    // A valid range with an empty person is refused when assigning. This check doesn't depend on
    // the data row.
    QCOMPARE(PlanRange(input("2024-03-04", "2024-03-04", "8:00", "9:00"), true, QString()).message,
             RosterText::noPerson());
}

void TestRosterRange::writingCreatesEveryMonthTouched_data()
{
    QTest::addColumn<RosterRangeInput>("in");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QList<int>>("months"); // year, month, days, ...
    // The expected texts hold one entry per date, with separate runs joined by a comma. 29
    // February has two: the tail of the first night and the start of the second.
    QTest::newRow("leap February, overnight tail into March")
        << input("2024-02-28", "2024-02-29", "22:00", "2:00", true)
        << lines({"2024-02-28 22:00-23:30", "2024-02-29 00:00-02:00,22:00-23:30", "2024-03-01 00:00-02:00"})
        << QList<int>{2024, 2, 29, 2024, 3, 31};
    QTest::newRow("continuous over a month end")
        << input("2025-01-30", "2025-02-02", "20:00", "4:00")
        << lines({"2025-01-30 20:00-23:30", "2025-01-31 00:00-23:30", "2025-02-01 00:00-23:30", "2025-02-02 00:00-04:00"})
        << QList<int>{2025, 1, 31, 2025, 2, 28};
    QTest::newRow("weekdays across a year end")
        << input("2024-12-30", "2025-01-05", "7:00", "9:00", true, false, monWedFri)
        << lines({"2024-12-30 07:00-09:00", "2025-01-01 07:00-09:00", "2025-01-03 07:00-09:00"})
        << QList<int>{2024, 12, 31, 2025, 1, 31};
    QTest::newRow("daylight-saving weekend keeps every slot")
        << input("2025-03-29", "2025-03-30", "1:00", "3:30", true)
        << lines({"2025-03-29 01:00-03:30", "2025-03-30 01:00-03:30"}) << QList<int>{2025, 3, 31};
    QTest::newRow("smallest overnight window at a month end")
        << input("2025-01-31", "2025-01-31", "23:30", "0:00", true)
        << lines({"2025-01-31 23:30-23:30", "2025-02-01 00:00-00:00"}) << QList<int>{2025, 1, 31, 2025, 2, 28};
}

void TestRosterRange::writingCreatesEveryMonthTouched()
{
    QFETCH(RosterRangeInput, in);
    QFETCH(QStringList, held);
    QFETCH(QList<int>, months);
    ModalRecorder modal;
    // No month is made beforehand, so WriteRange itself has to create the rows of each month the
    // spans touch, including one reached only by an overnight tail.
    const RangePlan plan = PlanRange(in, true, QStringLiteral("7"));
    QVERIFY(plan.message.isEmpty());
    WriteRange(plan.spans, QStringLiteral("7"), false);
    QCOMPARE(m_fx.held(QStringLiteral("7")), held);
    // Walks the list in threes. A month must be complete, not just hold the written days: February
    // 2024 needs 48 * 29 = 1392 rows. The daylight-saving month also has 48 slots for each day.
    for (int i = 0; i + 2 < months.size(); i += 3)
        QCOMPARE(m_fx.monthRows(months[i], months[i + 1]), qlonglong(48 * months[i + 2]));
    QVERIFY(modal.requests().isEmpty());

    // Clearing the same range leaves nobody.
    WriteRange(plan.spans, QStringLiteral("0"), false);
    QCOMPARE(m_fx.held(QStringLiteral("7")), QStringList());
}

void TestRosterRange::freeOnlyKeepsOccupiedSlots()
{
    // The month has to exist first, because the UPDATE below changes nothing if the 08:30 row is
    // missing.
    m_fx.makeMonth(2024, 3);
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum = '2024-03-04' AND Uhrzeit = '08:30'"));
    const RangePlan plan = PlanRange(input("2024-03-04", "2024-03-04", "8:00", "9:30"), true, QStringLiteral("1"));
    QVERIFY(AnyOccupied(gcnPlan(), plan.spans));
    QVERIFY(!AnyOccupied(gcnPlan(), PlanRange(input("2024-03-04", "2024-03-04", "9:00", "9:30"), true,
                                              QStringLiteral("1")).spans));
    // The range has four slots, 08:00 to 09:30, and 08:30 is taken. With the last argument true
    // only the three free ones are written, and the return value counts those.
    QCOMPARE(WriteRange(plan.spans, QStringLiteral("1"), true), 3);
    QCOMPARE(m_fx.held(QStringLiteral("1")), lines({"2024-03-04 08:00-08:00,09:00-09:30"}));
    QCOMPARE(m_fx.held(QStringLiteral("2")), lines({"2024-03-04 08:30-08:30"}));
}

void TestRosterRange::aFailingDayLeavesNothingWritten()
{
    m_fx.makeMonth(2024, 3);
    // The trigger fails on the third of five days, when two may already be written. In SQLite,
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
    // earlier days vanish only if WriteRange rolls back.
    m_fx.exec(QStringLiteral("CREATE TRIGGER fail_one_day BEFORE UPDATE ON Einsatz WHEN NEW.Datum = '2024-03-06' "
                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    const RangePlan plan = PlanRange(input("2024-03-04", "2024-03-08", "8:00", "9:00", true), true, QStringLiteral("5"));
    QCOMPARE(plan.spans.size(), size_t(5));
    QVERIFY(errorNumberOf([&] { WriteRange(plan.spans, QStringLiteral("5"), false); }) != 0);
    QCOMPARE(m_fx.held(QStringLiteral("5")), QStringList());
    // A transaction left open here would get in the way of the later writes on the same
    // connection.
    QVERIFY(!gcnPlan().inTransaction());
    // The connection stays usable.
    m_fx.exec(QStringLiteral("DROP TRIGGER fail_one_day"));
    WriteRange(plan.spans, QStringLiteral("5"), false);
    QCOMPARE(m_fx.held(QStringLiteral("5")).size(), 5);
}

// Pattern 4 marks weekends and nationwide holidays, pattern 1 ordinary weekdays. Holidays kept
// only in some German states, such as Epiphany, count as ordinary.
void TestRosterRange::monthIsPaintedBySlotTime_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("pattern");
    QTest::newRow("Good Friday 2024") << QDate(2024, 3, 29) << 4;
    QTest::newRow("Easter Monday 2024") << QDate(2024, 4, 1) << 4;
    QTest::newRow("Saturday") << QDate(2024, 3, 2) << 4;
    QTest::newRow("Sunday") << QDate(2024, 3, 3) << 4;
    QTest::newRow("Monday") << QDate(2024, 3, 4) << 1;
    QTest::newRow("Epiphany, a regional holiday") << QDate(2025, 1, 6) << 1;
    QTest::newRow("Corpus Christi, regional") << QDate(2025, 6, 19) << 1;
    QTest::newRow("New Year") << QDate(2025, 1, 1) << 4;
    QTest::newRow("German Unity Day") << QDate(2025, 10, 3) << 4;
    QTest::newRow("Christmas, a Thursday") << QDate(2025, 12, 25) << 4;
}

void TestRosterRange::monthIsPaintedBySlotTime()
{
    QFETCH(QDate, day);
    QFETCH(int, pattern);
    m_fx.makeMonth(day.year(), day.month());
    const QString date = IsoDate(day);
    m_fx.addPerson(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Roth"), 255);
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '1' WHERE Datum = ? AND Uhrzeit = '08:00'"), {date});
    // A day missing its first slot still shows 08:00 under 08:00, and nothing under 00:00.
    m_fx.exec(QStringLiteral("DELETE FROM Einsatz WHERE Datum = ? AND Uhrzeit = '00:00'"), {date});
    const RosterPicture picture = PaintMonth(gcnPlan(), day);
    QCOMPARE(picture.rows, day.daysInMonth());
    // The row is the day of the month and the column the slot counted from 1: 08:00 is 8 * 2 + 1 =
    // 17. Placing cells by counting the rows read would shift everything by one here, as 00:00 is
    // gone.
    const RosterCell &held = picture.at(day.day(), 17);
    QCOMPARE(held.text, QStringLiteral("1"));
    QCOMPARE(held.pattern, pattern);
    QCOMPARE(held.fore, quint32(255));
    QCOMPARE(held.back, RosterColours::Background);
    const RosterCell &free = picture.at(day.day(), 18);
    // A free slot holds a single blank and keeps the day's pattern, whereas a slot without a
    // database row, checked below, has empty text and pattern 0.
    QCOMPARE(free.text, QStringLiteral(" "));
    QCOMPARE(free.pattern, pattern);
    QCOMPARE(free.fore, RosterColours::Free);
    QCOMPARE(picture.at(day.day(), 1).pattern, 0);
    QCOMPARE(picture.at(day.day(), 1).text, QString());
}

void TestRosterRange::coloursAndFallback()
{
    m_fx.makeMonth(2024, 3);
    m_fx.addPerson(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Roth"), 255);
    m_fx.addPerson(QStringLiteral("10"), QStringLiteral("Bernd"), QStringLiteral("Blau"), 0xFF0000);
    // This person has no colour stored, so their cells must use the fallback colour, as must
    // number 99 below, who isn't on the staff at all.
    m_fx.addPerson(QStringLiteral("3"), QStringLiteral("Carl"), QStringLiteral("Ohne"), QVariant());
    // Fills all slots from one time to another, both included. The times are compared as text,
    // which works only because they are stored with two-digit hours.
    const auto set = [&](const char *who, const char *from, const char *to) {
        m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = ? WHERE Datum = '2024-03-04' AND Uhrzeit >= ? AND Uhrzeit <= ?"),
                  {QString::fromLatin1(who), QString::fromLatin1(from), QString::fromLatin1(to)});
    };
    set("1", "08:00", "09:30");
    set("10", "10:00", "10:30");
    set("3", "11:00", "11:00");
    set("99", "12:00", "12:00");
    set("1", "13:00", "13:00");
    const RosterPicture picture = PaintMonth(gcnPlan(), QDate(2024, 3, 15));
    QCOMPARE(picture.at(4, 17).fore, quint32(255));
    QCOMPARE(picture.at(4, 20).fore, quint32(255));
    QCOMPARE(picture.at(4, 21).text, QStringLiteral("10"));
    QCOMPARE(picture.at(4, 21).fore, quint32(0xFF0000));
    QCOMPARE(picture.at(4, 23).fore, RosterColours::Fallback);
    QCOMPARE(picture.at(4, 25).text, QStringLiteral("99"));
    QCOMPARE(picture.at(4, 25).fore, RosterColours::Fallback);
    QCOMPARE(picture.at(4, 27).fore, quint32(255));
    // Five stretches but four people: 1, 10, 3 and 99. Person 1 appears again at 13:00 without a
    // second lookup, and the unknown 99 costs one too.
    QCOMPARE(picture.colourLookups, 4);

    // The daily view: each role in its own colour column, on black.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Elektriker = '1' WHERE Datum = '2024-03-04' AND Uhrzeit = '08:00'"));
    const RosterPicture today = PaintDay(gcnPlan(), QDate(2024, 3, 4));
    QCOMPARE(today.rows, 3);
    // Person 1 holds both of the first two rows at 08:00, so the differing colours show that the
    // colour is chosen by role as well as by person.
    QCOMPARE(today.at(1, 17).fore, quint32(255));
    QCOMPARE(today.at(2, 17).text, QStringLiteral("1"));
    QCOMPARE(today.at(2, 17).fore, quint32(0x00FF00));
    QCOMPARE(today.at(3, 17).text, QStringLiteral(" "));
    QCOMPARE(today.at(3, 17).fore, RosterColours::Free);
    QCOMPARE(today.at(3, 17).back, RosterColours::Black);
    QCOMPARE(today.at(1, 17).pattern, 1);
    // April was never made, so painting a day without rows has to give unpainted cells instead of
    // failing.
    QCOMPARE(PaintDay(gcnPlan(), QDate(2024, 4, 4)).at(1, 1).pattern, 0);
}

void TestRosterRange::staffRowTexts()
{
    m_fx.addPerson(QStringLiteral("2"), QString(), QStringLiteral("Zander"));
    m_fx.addPerson(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Adler"));
    m_fx.addPerson(QStringLiteral("10"), QStringLiteral("Bea"), QString());
    const std::vector<StaffRow> byName = ReadStaff(gcnPlan());
    QStringList texts;
    for (const StaffRow &r : byName)
        texts << r.rowText();
    // Sorted by surname, with the empty one first. An empty name is shown as a blank, so each row
    // text keeps its three fields.
    QCOMPARE(texts, lines({"10;Bea; ;", "1;Anna;Adler;", "2; ;Zander;"}));
    QStringList numbers;
    for (const StaffRow &r : ReadStaffByNumber(gcnPlan()))
        numbers << r.lfdNr;
    // Numbers sort as text, hence "10" before "2".
    QCOMPARE(numbers, lines({"1", "10", "2"}));
}

void TestRosterRange::staffWithoutNobody()
{
    // A person stored as "0" would be offered for the roster's empty slots: "Setzen" with them
    // would clear the range, a swap from them would fill every empty slot of the range.
    m_fx.addPerson(QStringLiteral("0"), QStringLiteral("Niemand"), QStringLiteral("Null"));
    // An ordinary person beside "0" shows that just the one entry is dropped and the list isn't
    // simply empty. Both readers are checked, since each has to leave it out.
    m_fx.addPerson(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Adler"));
    QStringList byName;
    for (const StaffRow &r : ReadStaff(gcnPlan()))
        byName << r.lfdNr;
    QCOMPARE(byName, lines({"1"}));
    QStringList byNumber;
    for (const StaffRow &r : ReadStaffByNumber(gcnPlan()))
        byNumber << r.lfdNr;
    QCOMPARE(byNumber, lines({"1"}));
}
