/*
 * Checks the Easter, holiday and month-length functions and the filling of a month's rows in table
 * Einsatz. Expected holidays come from a reference calendar built here without calling the code
 * under test; checkCalendar() walks a year day by day and compares the two. The database is a
 * fresh copy of one template for each test, opened through the global gcnPlan(). A handler
 * installed once answers message boxes and error dialogs and notes them in m_boxes and m_errors,
 * which init() empties. The month table gMonths is shared as well, so tests that append a month
 * call SetMonth() first.
 */
#include "ErrorDialog.h"
#include "Feiertage.h"
#include "Functions.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "RosterTypes.h"
#include "TestDatabase.h"
#include "modPlanGlobal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <vector>

namespace {

// NS and the empty code at the end occur in no state list below, so for them only the holidays of
// all states are expected.
const QStringList stateCodes = {
    QStringLiteral("BW"), QStringLiteral("BAY"), QStringLiteral("HE"), QStringLiteral("NW"),
    QStringLiteral("RPF"), QStringLiteral("SAR"), QStringLiteral("SA"), QStringLiteral("SAA"),
    QStringLiteral("TH"), QStringLiteral("BB"), QStringLiteral("MV"), QStringLiteral("NS"), QString()};

// Easter Sunday by the anonymous Gregorian algorithm (Meeus/Jones/Butcher), written apart from
// the Gauss table under test.
QDate easterMeeus(int year)
{
    // Example 2024: a=10, b=20, c=24, d=5, e=0, f=1, g=6, h=4, i=6, k=0, l=5, m=0. The sum 4+5+114
    // is 123, which gives month 3 and day 30+1, the 31st of March.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    // Days from 21 March to the Easter full moon; 4 in 2024, which is 25 March.
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // Moves on from the full moon to the Sunday after it; a full moon on a Sunday leads to the
    // next one.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    // Is 1 in the rare years that would come out a week too late. In 1981 h=29 and l=6 would give
    // 26 April; m=1 takes off seven days and leaves the 19th.
    const int m = (a + 11 * h + 22 * l) / 451;
    // 114 is 3*31+21, so an offset of 0 gives month 3 and day 22, the earliest possible Easter.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// Wednesday before 23 November.
QDate bussUndBettag(int year)
{
    // The 22nd itself counts, and at most six steps back are needed, so the result lies between
    // the 16th and the 22nd. In 2024 the 22nd is a Friday and the result the 20th.
    QDate day(year, 11, 22);
    while (day.dayOfWeek() != Qt::Wednesday)
        day = day.addDays(-1);
    return day;
}

struct Holiday
{
    // UTF-8 bytes because of the umlauts; users convert it with fromUtf8().
    const char *name;
    QDate date;
    QStringList states;     // empty: all states
    QStringList kathStates; // further states, only with kath
};

// The holidays of a year in the calendar's order (a later one names a shared day).
std::vector<Holiday> referenceHolidays(int year, bool easterKnown)
{
    const QDate easter = easterMeeus(year);
    auto codes = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *c : list)
            out << QString::fromLatin1(c);
        return out;
    };
    // Order matters, since expectedCalendar() lets a later entry replace an earlier one on the
    // same date. In 2008 Easter is 23 March, 39 days later is 1 May, and Christi Himmelfahrt
    // replaces Maifeiertag. Easter Sunday and Whit Sunday are not in the list, so those days are
    // expected to be no holiday.
    std::vector<Holiday> all = {
        {"Ostermontag", easter.addDays(1), {}, {}},
        {"Karfreitag", easter.addDays(-2), {}, {}},
        {"Neujahr", QDate(year, 1, 1), {}, {}},
        {"Hl. 3 Könige", QDate(year, 1, 6), codes({"BW", "BAY", "SAA"}), {}},
        {"Maifeiertag", QDate(year, 5, 1), {}, {}},
        {"Christi Himmelfahrt", easter.addDays(39), {}, {}},
        {"Pfingstmontag", easter.addDays(50), {}, {}},
        {"Fronleichnam", easter.addDays(60), codes({"BW", "BAY", "HE", "NW", "RPF", "SAR"}), codes({"SA", "TH"})},
        {"Mariä Himmelfahrt", QDate(year, 8, 15), codes({"SAR"}), codes({"BAY"})},
        {"Tag der Deutschen Einheit", QDate(year, 10, 3), {}, {}},
        {"Reformationstag", QDate(year, 10, 31), codes({"BB", "MV", "SA", "SAA", "TH"}), {}},
        {"Allerheiligen", QDate(year, 11, 1), codes({"BW", "BAY", "NW", "RPF", "SAR"}), {}},
        {"1. Weihnachtstag", QDate(year, 12, 25), {}, {}},
        {"2. Weihnachtstag", QDate(year, 12, 26), {}, {}},
        {"Buß- und Bettag", bussUndBettag(year), codes({"SA"}), {}},
    };
    if (easterKnown)
        return all;
    // Drops the days counted from Easter. Buß- und Bettag goes as well, although its date here
    // does not depend on Easter, because it is not expected outside the Easter years either.
    std::vector<Holiday> fixed;
    for (const Holiday &h : all) {
        const QString name = QString::fromUtf8(h.name);
        if (name != QStringLiteral("Ostermontag") && name != QStringLiteral("Karfreitag")
            && name != QStringLiteral("Christi Himmelfahrt") && name != QStringLiteral("Pfingstmontag")
            && name != QStringLiteral("Fronleichnam") && name != QStringLiteral("Buß- und Bettag"))
            fixed.push_back(h);
    }
    return fixed;
}

// An empty state list means everywhere. kath can only add states, never remove one: on 15 August
// SAR has the holiday in both cases, BAY only with kath. The code is compared in upper case, so
// "bw" works too.
bool observedIn(const Holiday &h, const QString &land, bool kath)
{
    if (h.states.isEmpty())
        return true;
    const QString code = land.toUpper();
    return h.states.contains(code) || (kath && h.kathStates.contains(code));
}

// Expected name per day of the year for one state; a day without holiday is absent.
std::map<QDate, QString> expectedCalendar(int year, const QString &land, bool kath, bool easterKnown)
{
    std::map<QDate, QString> out;
    for (const Holiday &h : referenceHolidays(year, easterKnown)) {
        // Filtering comes before the assignment, so a holiday of other states cannot take over the
        // name of a shared day.
        if (observedIn(h, land, kath))
            out[h.date] = QString::fromUtf8(h.name);
    }
    return out;
}

}

class TestRoster : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and holds the template and the copies made from it.
    QTemporaryDir m_dir;
    // Built once in initTestCase() and afterwards only copied.
    QString m_template;
    QString m_db;
    // Gives each copy a name of its own; QFile::copy() refuses to overwrite an existing file.
    int m_dbCounter = 0;
    // Message boxes shown since the last init().
    QList<ModalRequest> m_boxes;
    QStringList m_errors; // error dialogs: "<number> (<description>)" as shown

    // Compares Feiertag() with the reference for one whole year, state and kath setting. A failed
    // check returns from this function only: the test is marked as failed, while the caller's loop
    // goes on with the next state.
    void checkCalendar(int year, const QString &land, bool kath)
    {
        // The years for which Osterdatum() gives a date. Outside them only fixed dates are
        // expected.
        const bool easterKnown = year >= 1583 && year <= 2299;
        const std::map<QDate, QString> expected = expectedCalendar(year, land, kath, easterKnown);
        // Runs until the year changes, so 29 February is included in leap years.
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            // Feiertag() must leave the name alone on an ordinary day, and this preset text shows
            // whether it did.
            QString name = QStringLiteral("unchanged");
            const bool holiday = Feiertag(day, name, land, kath);
            const auto it = expected.find(day);
            const QString where = QStringLiteral("%1 %2 kath=%3").arg(day.toString(Qt::ISODate), land).arg(kath);
            if (it == expected.end()) {
                QVERIFY2(!holiday, qPrintable(where + QStringLiteral(" is no holiday, got ") + name));
                QCOMPARE(name, QStringLiteral("unchanged"));
            } else {
                QVERIFY2(holiday, qPrintable(where + QStringLiteral(" should be ") + it->second));
                QCOMPARE(name, it->second);
            }
        }
    }

    // First column of the first row as a number. The queries here are counts, which return a row
    // even when nothing matches.
    qlonglong scalar(const QString &sql, const QVariantList &params = {})
    {
        Recordset rs = gcnPlan().openRecordset(sql, params);
        return rs.value(0).toLongLong();
    }

    qlonglong monthRows(int year, int month)
    {
        // The first eight characters of a date such as 2025-03-01 are "2025-03-", which picks out
        // the month by comparing text.
        const QString prefix = RosterDate(year, month, 1).left(8);
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE substr(Datum, 1, 8) = ?"), {prefix});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::overrideForTesting(m_dir.path());
        m_template = TestDatabase::make(m_dir.filePath(QStringLiteral("template.db")));
        // Stays in place for the whole run, so no test waits for a user. A message box is answered
        // with OK, an error dialog by leaving the procedure.
        ModalSeam::setHandler([this](const ModalRequest &request) {
            if (request.kind == ModalRequest::Kind::MessageBox) {
                m_boxes << request;
                return MsgBoxResult::OK;
            }
            // The cast gives null for other dialogs; they are answered with 1 and not recorded.
            if (auto *dialog = qobject_cast<ErrorDialog *>(request.dialog)) {
                // The text is taken before the dialog is answered.
                m_errors << dialog->errorValues().value(0);
                dialog->cmdContinue_Click(2); // leave the procedure
            }
            return 1;
        });
    }

    void init()
    {
        m_boxes.clear();
        m_errors.clear();
        m_db = m_dir.filePath(QStringLiteral("alarm%1.db").arg(++m_dbCounter));
        // Working on a copy keeps the template unchanged, so each test and each data row starts
        // with the same tables.
        QVERIFY(QFile::copy(m_template, m_db));
        gcnPlan().open(m_db);
    }

    void cleanup()
    {
        // The global recordset is emptied before the connection closes, so nothing of it is
        // carried into the next test.
        grsFunctions = Recordset();
        gcnPlan().close();
        // Message boxes count as failures in all tests but one. Error dialogs are not checked
        // here, so a test has to look at m_errors itself.
        QVERIFY2(m_boxes.isEmpty() || QTest::currentTestFunction() == QByteArray("osterdatumOutOfRange"),
                 "unexpected message box");
    }

    // --- Feiertage ---

    void easterSunday_data()
    {
        // Besides ordinary years the rows hold both ends of the range and the years in which a
        // computed 25 or 26 April has to move back a week.
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("easter");
        QTest::newRow("2008 in March") << 2008 << QDate(2008, 3, 23);
        QTest::newRow("2011") << 2011 << QDate(2011, 4, 24);
        QTest::newRow("2024 last of March") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("1981 April 26 -> 19") << 1981 << QDate(1981, 4, 19);
        QTest::newRow("1954 April 25 -> 18") << 1954 << QDate(1954, 4, 18);
        QTest::newRow("2049 April 25 -> 18") << 2049 << QDate(2049, 4, 18);
        QTest::newRow("2076 April 26 -> 19") << 2076 << QDate(2076, 4, 19);
        QTest::newRow("1609 April 26 -> 19") << 1609 << QDate(1609, 4, 19);
        QTest::newRow("first year") << 1583 << QDate(1583, 4, 10);
        QTest::newRow("last year") << 2299 << QDate(2299, 4, 16);
    }

    void easterSunday()
    {
        QFETCH(int, year);
        QFETCH(QDate, easter);
        // Holds the reference against a known date first; later tests rely on it for the other
        // years.
        QCOMPARE(easterMeeus(year), easter);
        // A variable is needed because Osterdatum() can change the year it is given.
        qint16 j = static_cast<qint16>(year);
        // The result is a day of the year: 31 March 2024 is 31+29+31 = 91.
        QCOMPARE(int(Osterdatum(j)), easter.dayOfYear());
        // A year within the range is left as it was.
        QCOMPARE(int(j), year);
    }

    void easterSundayEveryYear()
    {
        // All 717 years of the range, so the exceptions are covered without naming them.
        for (int year = 1583; year <= 2299; ++year) {
            qint16 j = static_cast<qint16>(year);
            const int got = Osterdatum(j);
            QVERIFY2(got == easterMeeus(year).dayOfYear(),
                     qPrintable(QStringLiteral("%1: %2 instead of %3")
                                    .arg(year)
                                    .arg(got)
                                    .arg(easterMeeus(year).toString(Qt::ISODate))));
        }
    }

    // A short year counts from 1900, and the full year is handed back through the argument: 24
    // becomes 1924.
    void osterdatumTwoDigitYear_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("year");
        QTest::newRow("24") << 24 << 1924;
        QTest::newRow("0") << 0 << 1900;
        QTest::newRow("99") << 99 << 1999;
    }

    void osterdatumTwoDigitYear()
    {
        QFETCH(int, given);
        QFETCH(int, year);
        qint16 j = static_cast<qint16>(given);
        QCOMPARE(int(Osterdatum(j)), easterMeeus(year).dayOfYear());
        QCOMPARE(int(j), year);
    }

    // These years have 1900 added as well and are still out of range afterwards: 400 becomes 2300,
    // one past the end. The changed year stays in the argument even though the call fails.
    void osterdatumOutOfRange_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("after");
        QTest::newRow("2300") << 2300 << 4200;
        QTest::newRow("1582") << 1582 << 3482;
        QTest::newRow("400") << 400 << 2300;
    }

    // The roster must go on: the message is shown, the result is 0, the program lives.
    void osterdatumOutOfRange()
    {
        QFETCH(int, given);
        QFETCH(int, after);
        qint16 j = static_cast<qint16>(given);
        QCOMPARE(int(Osterdatum(j)), 0);
        QCOMPARE(int(j), after);
        // Exactly one message, and cleanup() lets this test alone show it.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().text, QStringLiteral("Jahr nicht im erlaubten Bereich 1583-2299"));
        QCOMPARE(m_boxes.first().title, QStringLiteral("Osterdatum"));
        QCOMPARE(m_boxes.first().style, MsgBoxStyle::OKOnly | MsgBoxStyle::Critical);
        // The year is refused by a message box, not through the error trap.
        QVERIFY(m_errors.isEmpty());
    }

    void holidaysEveryStateAndKath_data()
    {
        QTest::addColumn<int>("year");
        // Includes both ends of the range, years with and without a leap day, and 2008 with its
        // shared 1 May.
        for (int year : {2008, 2022, 2023, 2024, 2025, 1583, 1700, 1954, 2100, 2299})
            QTest::newRow(qPrintable(QString::number(year))) << year;
    }

    void holidaysEveryStateAndKath()
    {
        QFETCH(int, year);
        // 13 codes with and without kath make 26 full calendars for each year.
        for (const QString &land : stateCodes) {
            for (bool kath : {false, true})
                checkCalendar(year, land, kath);
        }
    }

    // Outside the years of the Easter table only the fixed dates are known, and nothing asks.
    void holidaysOutsideEasterYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::newRow("2300") << 2300;
        QTest::newRow("2400") << 2400;
        QTest::newRow("1500") << 1500;
        // Stays the year 24 for Feiertag(), whereas Osterdatum() would make it 1924.
        QTest::newRow("24") << 24;
    }

    void holidaysOutsideEasterYears()
    {
        QFETCH(int, year);
        for (const QString &land : {QStringLiteral("SA"), QStringLiteral("BAY"), QStringLiteral("SAR"), QString()}) {
            for (bool kath : {false, true})
                checkCalendar(year, land, kath);
        }
        // Osterdatum() shows a message for such years; asking for a holiday must not.
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_errors.isEmpty());
    }

    // Dates written out by hand, which do not depend on the reference calendar above. "unchanged"
    // is the name expected on days without a holiday.
    void holidayCases_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("land");
        QTest::addColumn<bool>("kath");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<QString>("name");
        const QString none = QStringLiteral("unchanged");
        // Two holidays on one day: the later one in the calendar gives the name.
        QTest::newRow("1 May 2008 is Ascension too") << QDate(2008, 5, 1) << QString() << false << true
                                                    << QStringLiteral("Christi Himmelfahrt");
        QTest::newRow("Fronleichnam 2024 BW") << QDate(2024, 5, 30) << QStringLiteral("BW") << false << true
                                              << QStringLiteral("Fronleichnam");
        // In SA this day needs kath, as the next row shows; in BW it does not.
        QTest::newRow("Fronleichnam 2024 SA") << QDate(2024, 5, 30) << QStringLiteral("SA") << false << false << none;
        QTest::newRow("Fronleichnam 2024 SA kath") << QDate(2024, 5, 30) << QStringLiteral("SA") << true << true
                                                   << QStringLiteral("Fronleichnam");
        QTest::newRow("Mariae Himmelfahrt BAY") << QDate(2024, 8, 15) << QStringLiteral("BAY") << false << false
                                               << none;
        QTest::newRow("Mariae Himmelfahrt BAY kath") << QDate(2024, 8, 15) << QStringLiteral("BAY") << true << true
                                                    << QStringLiteral("Mariä Himmelfahrt");
        QTest::newRow("Mariae Himmelfahrt SAR") << QDate(2024, 8, 15) << QStringLiteral("SAR") << false << true
                                               << QStringLiteral("Mariä Himmelfahrt");
        QTest::newRow("code in any case") << QDate(2024, 11, 1) << QStringLiteral("bw") << false << true
                                          << QStringLiteral("Allerheiligen");
        // kath is set here to show that it does not add a holiday to a state outside the lists.
        QTest::newRow("NS: not Allerheiligen") << QDate(2024, 11, 1) << QStringLiteral("NS") << true << false << none;
        QTest::newRow("NS: Karfreitag") << QDate(2024, 3, 29) << QStringLiteral("NS") << false << true
                                        << QStringLiteral("Karfreitag");
        QTest::newRow("Buss- und Bettag 2022") << QDate(2022, 11, 16) << QStringLiteral("SA") << false << true
                                               << QStringLiteral("Buß- und Bettag");
        QTest::newRow("Buss- und Bettag 2023") << QDate(2023, 11, 22) << QStringLiteral("sa") << false << true
                                               << QStringLiteral("Buß- und Bettag");
        QTest::newRow("Buss- und Bettag 2024") << QDate(2024, 11, 20) << QStringLiteral("SA") << false << true
                                               << QStringLiteral("Buß- und Bettag");
        QTest::newRow("Buss- und Bettag only SA") << QDate(2024, 11, 20) << QStringLiteral("TH") << true << false
                                                  << none;
        // 1 May is day 121 of an ordinary year and day 122 of a leap year.
        QTest::newRow("leap year: 1 May 2024") << QDate(2024, 5, 1) << QString() << false << true
                                               << QStringLiteral("Maifeiertag");
        // Day 121 in 2024. Counting without the leap day would take it for 1 May.
        QTest::newRow("leap year: 30 April 2024") << QDate(2024, 4, 30) << QString() << false << false << none;
        QTest::newRow("leap year: 26 Dec 2024") << QDate(2024, 12, 26) << QString() << false << true
                                                << QStringLiteral("2. Weihnachtstag");
    }

    void holidayCases()
    {
        QFETCH(QDate, day);
        QFETCH(QString, land);
        QFETCH(bool, kath);
        QFETCH(bool, holiday);
        QFETCH(QString, name);
        // Same preset as in checkCalendar(): a day without holiday must return it untouched.
        QString bed = QStringLiteral("unchanged");
        QCOMPARE(Feiertag(day, bed, land, kath), holiday);
        QCOMPARE(bed, name);
    }

    // The Wednesday eleven days before the first Sunday of Advent, every year of the table.
    void bussUndBettagEveryYear()
    {
        for (int year = 1583; year <= 2299; ++year) {
            const QDate expected = bussUndBettag(year);
            // Checks the reference itself: a Wednesday before the 23rd cannot fall outside these
            // seven days.
            QVERIFY(expected.day() >= 16 && expected.day() <= 22);
            // One day more than the possible range on each side, so a holiday shifted past either
            // end is noticed.
            for (int day = 15; day <= 23; ++day) {
                QString bed;
                const bool holiday = Feiertag(QDate(year, 11, day), bed, QStringLiteral("SA"), false);
                QVERIFY2(holiday == (day == expected.day()),
                         qPrintable(QStringLiteral("%1-11-%2").arg(year).arg(day)));
            }
        }
    }

    // A century year is a leap year only if 400 divides it: 2000 is one, 1900 and 2100 are not.
    void leapYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("leap");
        QTest::newRow("1600") << 1600 << true;
        QTest::newRow("1700") << 1700 << false;
        QTest::newRow("1900") << 1900 << false;
        QTest::newRow("2000") << 2000 << true;
        QTest::newRow("2004") << 2004 << true;
        QTest::newRow("2023") << 2023 << false;
        QTest::newRow("2024") << 2024 << true;
        QTest::newRow("2100") << 2100 << false;
    }

    void leapYears()
    {
        QFETCH(int, year);
        QFETCH(bool, leap);
        QCOMPARE(Schaltjahr(static_cast<qint16>(year)), leap);
        QCOMPARE(int(Monatstage(2, static_cast<qint16>(year))), leap ? 29 : 28);
        // Sets February in the shared table. Months are counted from 1, so index 2 is February.
        Get4thYear(static_cast<qint16>(year));
        QCOMPARE(int(gMonths[2].Days), leap ? 29 : 28);
    }

    void monatstage_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("February 1900") << 2 << 1900 << 28;
        QTest::newRow("February 2000") << 2 << 2000 << 29;
        QTest::newRow("January") << 1 << 2023 << 31;
        QTest::newRow("April") << 4 << 2023 << 30;
        QTest::newRow("June") << 6 << 2023 << 30;
        QTest::newRow("September") << 9 << 2023 << 30;
        QTest::newRow("November") << 11 << 2023 << 30;
        QTest::newRow("December") << 12 << 2023 << 31;
        // Months outside 1 to 12 are not refused; the answer is 31, for 0 and negative numbers
        // too.
        QTest::newRow("month 13") << 13 << 2023 << 31;
        QTest::newRow("month 0") << 0 << 2024 << 31;
        QTest::newRow("month -1") << -1 << 2024 << 31;
    }

    void monatstage()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(int(Monatstage(static_cast<qint16>(month), static_cast<qint16>(year))), days);
    }

    // --- Functions ---

    void setMonthFillsTable()
    {
        SetMonth();
        // Index 0 is a filler with an empty name and 0 days, so a month number can be used as
        // index directly.
        const QStringList names = {QString(), QStringLiteral("Januar"), QStringLiteral("Februar"),
                                   QStringLiteral("März"), QStringLiteral("April"), QStringLiteral("Mai"),
                                   QStringLiteral("Juni"), QStringLiteral("Juli"), QStringLiteral("August"),
                                   QStringLiteral("September"), QStringLiteral("Oktober"),
                                   QStringLiteral("November"), QStringLiteral("Dezember")};
        // SetMonth() takes no year, so February has to match the current one.
        const QList<int> days = {0, 31, QDate(QDate::currentDate().year(), 2, 1).daysInMonth(), 31, 30, 31, 30,
                                 31, 31, 30, 31, 30, 31};
        for (int m = 0; m <= 12; ++m) {
            QCOMPARE(gMonths[static_cast<size_t>(m)].Name, names.at(m));
            QCOMPARE(int(gMonths[static_cast<size_t>(m)].Days), days.at(m));
        }
    }

    // A day has 48 half-hour slots, so 28, 29, 30 and 31 days give 1344, 1392, 1440 and 1488 rows.
    void appendMonthCounts_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("februaryBefore"); // the year gMonths was last set for
        QTest::addColumn<int>("rows");
        // The table was left with 29 days for 2024. If AppendMonth() used that without setting its
        // own year, 1392 rows would result.
        QTest::newRow("February 2023") << 2 << 2023 << 2024 << 1344;
        QTest::newRow("February 2024") << 2 << 2024 << 2023 << 1392;
        QTest::newRow("February 2000") << 2 << 2000 << 2023 << 1392;
        QTest::newRow("February 2100") << 2 << 2100 << 2024 << 1344;
        QTest::newRow("April 2025") << 4 << 2025 << 2025 << 1440;
        QTest::newRow("January 2025") << 1 << 2025 << 2025 << 1488;
        QTest::newRow("December 2024") << 12 << 2024 << 2025 << 1488;
    }

    void appendMonthCounts()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, februaryBefore);
        QFETCH(int, rows);
        SetMonth();
        // Must follow SetMonth(), which would put February back to the current year.
        Get4thYear(static_cast<qint16>(februaryBefore));
        AppendMonth(static_cast<qint16>(month), static_cast<qint16>(year));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(monthRows(year, month), qlonglong(rows));
        // The same number without the month filter shows that no row landed in another month.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz")), qlonglong(rows));

        // Turns the row count back into days: 1392/48 = 29.
        const int lastDay = rows / 48;
        Recordset first = gcnPlan().openRecordset(
            QStringLiteral("SELECT Datum, Uhrzeit FROM Einsatz ORDER BY Datum, Uhrzeit LIMIT 1"));
        QCOMPARE(first.value(0).toString(), RosterDate(year, month, 1));
        QCOMPARE(first.value(1).toString(), QStringLiteral("00:00"));
        // Dates and times are text with leading zeros, so sorting them as text is sorting by time.
        Recordset last = gcnPlan().openRecordset(
            QStringLiteral("SELECT Datum, Uhrzeit FROM Einsatz ORDER BY Datum DESC, Uhrzeit DESC LIMIT 1"));
        QCOMPARE(last.value(0).toString(), RosterDate(year, month, lastDay));
        QCOMPARE(last.value(1).toString(), QStringLiteral("23:30"));

        // New rows start with the text '0' in all three staff columns.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE Bediener = '0' AND Elektriker = '0' "
                                       "AND Schlosser = '0'")),
                 qlonglong(rows));
        // 48 slots every day, on the full and half hours.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Datum FROM Einsatz GROUP BY Datum "
                                       "HAVING COUNT(*) = 48)")),
                 qlonglong(lastDay));
        // Together with 48 rows on each day this means that all days use the same set of times.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT Uhrzeit) FROM Einsatz")), 48LL);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE Datum = ? AND Uhrzeit = '09:30'"),
                        {RosterDate(year, month, lastDay)}),
                 1LL);
    }

    void appendMonthTwiceChangesNothing()
    {
        SetMonth();
        AppendMonth(3, 2025);
        // Marks one day, 48 rows, as edited by hand.
        gcnPlan().execute(QStringLiteral("UPDATE Einsatz SET Bediener = '7' WHERE Datum = '2025-03-10'"));
        AppendMonth(3, 2025);
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(monthRows(2025, 3), 1488LL);
        // The edited day keeps its value, so the second call neither replaced nor added rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE Bediener = '7'")), 48LL);
        // The neighbouring months stay as they were.
        QCOMPARE(monthRows(2025, 2), 0LL);
        QCOMPARE(monthRows(2025, 4), 0LL);
    }

    // The row of day 1 at 12:00 alone marks a month as made.
    void appendMonthExistingMarkerRow()
    {
        SetMonth();
        gcnPlan().execute(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES (?, ?, ?)"),
                          {QStringLiteral("2025-05-01"), QStringLiteral("12:00"), QStringLiteral("3")});
        AppendMonth(5, 2025);
        QVERIFY(m_errors.isEmpty());
        // The month counts as made although it has a single row, and nothing is filled in.
        QCOMPARE(monthRows(2025, 5), 1LL);
    }

    // A failure part way leaves the month as it was: no half month that would count as made.
    void appendMonthFailureLeavesNoRows_data()
    {
        // Each row names a slot that is occupied beforehand, so the insert for it fails. None is
        // 12:00 on day 1, which would make the month count as made.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("day 15 08:30") << QStringLiteral("2025-07-15") << QStringLiteral("08:30");
        // The latest possible failure: 1487 rows have gone in before it and must disappear again.
        QTest::newRow("last slot") << QStringLiteral("2025-07-31") << QStringLiteral("23:30");
        QTest::newRow("first slot") << QStringLiteral("2025-07-01") << QStringLiteral("00:00");
    }

    void appendMonthFailureLeavesNoRows()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        SetMonth();
        gcnPlan().execute(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES (?, ?, ?)"),
                          {date, time, QStringLiteral("4")});
        AppendMonth(7, 2025);
        QCOMPARE(m_errors.size(), 1);
        // The one row left is the obstacle put in above.
        QCOMPARE(monthRows(2025, 7), 1LL);
        // A transaction left open would affect the next call on this connection.
        QVERIFY(!gcnPlan().inTransaction());

        // Once the obstacle is gone the month is made whole.
        gcnPlan().execute(QStringLiteral("DELETE FROM Einsatz"));
        AppendMonth(7, 2025);
        // Still the one error from the first attempt; the second run added none.
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(monthRows(2025, 7), 1488LL);
    }

    void appendMonthFailureByTrigger()
    {
        SetMonth();
        // Fails in the middle of the month without an occupied slot. ABORT undoes only the current
        // statement, so the earlier rows vanish only if AppendMonth() rolls back its transaction.
        gcnPlan().execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Einsatz WHEN NEW.Datum = '2025-08-20' AND NEW.Uhrzeit = '17:00' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        AppendMonth(8, 2025);
        QCOMPARE(m_errors.size(), 1);
        // The database's own message reaches the error dialog.
        QVERIFY(m_errors.first().contains(QStringLiteral("refused")));
        QCOMPARE(monthRows(2025, 8), 0LL);
        QVERIFY(!gcnPlan().inTransaction());
    }

    // A closed connection reaches the error trap, not the end of the program.
    void appendMonthClosedConnection()
    {
        SetMonth();
        gcnPlan().close();
        AppendMonth(1, 2025);
        QCOMPARE(m_errors.size(), 1);
        // Opened again so that the rows can be counted; cleanup() closes it.
        gcnPlan().open(m_db);
        QCOMPARE(monthRows(2025, 1), 0LL);
    }
};

// Makes the one TestRoster object that serves all tests, so its members last for the whole run and
// the temporary folder is deleted at the end.
QTEST_MAIN(TestRoster)
#include "tst_roster.moc"
