/*
 * Keeps the shared month table and creates the empty roster rows of a month. SetMonth has to run
 * before AppendMonth, which takes the number of days from gMonths; Get4thYear fills in only
 * February. AppendMonth first probes for an existing month, then inserts the half-hour slots day
 * by day inside one transaction.
 */
#include "Functions.h"

#include "Procedure.h"
#include "RosterTypes.h"
#include "RuntimeError.h"
#include "modPlanGlobal.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <utility>

// Every day count is 0 until SetMonth runs, and AppendMonth would then insert no rows for a month
// other than February.
std::array<MonthEntry, 13> gMonths;

namespace {
constexpr int SlotsPerDay = 48;
// Rows per insert: each statement costs a prepare, and the driver's binding grows with the
// square of its placeholders; eight rows (40 values) is where a month is quickest.
constexpr int RowsPerStatement = 8;
static_assert(SlotsPerDay % RowsPerStatement == 0, "a statement never spans two days");
}

void SetMonth()
{
    Procedure proc("[Functions] Public Sub SetMonth()");
    proc.run([&] {
        static const std::array<MonthEntry, 13> table = {{
            {QString(), 0},
            {QStringLiteral("Januar"), 31},
            {QStringLiteral("Februar"), 28},
            {QStringLiteral("März"), 31},
            {QStringLiteral("April"), 30},
            {QStringLiteral("Mai"), 31},
            {QStringLiteral("Juni"), 30},
            {QStringLiteral("Juli"), 31},
            {QStringLiteral("August"), 31},
            {QStringLiteral("September"), 30},
            {QStringLiteral("Oktober"), 31},
            {QStringLiteral("November"), 30},
            {QStringLiteral("Dezember"), 31},
        }};
        gMonths = table;
        // The table's 28 is only a starting value, so February is corrected right after the copy.
        Get4thYear(static_cast<qint16>(QDate::currentDate().year()));
    });
}

void Get4thYear(qint16 iYear)
{
    Procedure proc("[Functions] Public Sub Get4thYear(iYear As Integer)", {{"iYear", iYear}});
    proc.run([&] {
        const bool leap = (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
        gMonths[2].Days = leap ? 29 : 28;
    });
}

void AppendMonth(qint16 SetMonth, qint16 SetYear)
{
    Procedure proc("[Functions] Public Sub AppendMonth(SetMonth As Integer, SetYear As Integer)",
                   {{"SetYear", SetYear}, {"SetMonth", SetMonth}});
    proc.run([&] {
        // Entry 0 exists in gMonths but is no month, so the test starts at 1; it also guards the
        // index into the array below.
        if (SetMonth < 1 || SetMonth > 12)
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                               QStringLiteral("AppendMonth"));
        DbConnection &cn = gcnPlan();
        // Needed before the day count is read. The setting outlasts this call: gMonths[2]
        // afterwards describes SetYear, even if the month already exists.
        Get4thYear(SetYear);

        grsFunctions = cn.openRecordset(
            QStringLiteral("SELECT COUNT(*) AS Anzahl FROM Einsatz WHERE Datum = ? AND Uhrzeit = ?"),
            {RosterDate(SetYear, SetMonth, 1), RosterTime(12, 0)});
        // A COUNT without grouping yields exactly one row, so the value can be read without
        // testing for the end.
        const qlonglong existing = grsFunctions.value(0).toLongLong();
        grsFunctions.close();
        if (existing != 0)
            return;

        // The existence test looks only at day 1, 12:00: a month must never stay half made.
        // The slots go in in order, a few rows per statement.
        const QString nobody(RosterNobody);
        // The text already holds the first group of placeholders, so the loop adds the other
        // seven: 8 groups of 5 make 40.
        QString insert = QStringLiteral(
            "INSERT INTO Einsatz (Datum, Uhrzeit, Bediener, Elektriker, Schlosser) VALUES (?, ?, ?, ?, ?)");
        for (int row = 1; row < RowsPerStatement; ++row)
            insert += QStringLiteral(", (?, ?, ?, ?, ?)");
        // The index is hour * 2, plus 1 for the half hour: entry 25 is 12:30.
        QStringList slotTimes;
        for (int hour = 0; hour < 24; ++hour)
            slotTimes << RosterTime(hour, 0) << RosterTime(hour, 30);
        const int days = gMonths[static_cast<size_t>(SetMonth)].Days;
        cn.beginTrans();
        try {
            QVariantList values;
            values.reserve(RowsPerStatement * 5);
            for (int day = 1; day <= days; ++day) {
                const QString date = RosterDate(SetYear, SetMonth, day);
                // Six statements fill a day, so a month of 30 days takes 180 statements for 1440
                // rows.
                for (int first = 0; first < SlotsPerDay; first += RowsPerStatement) {
                    values.clear();
                    // The values follow the column order of the INSERT: date, time, then the three
                    // roles.
                    for (int slot = first; slot < first + RowsPerStatement; ++slot)
                        values << date << slotTimes.at(slot) << nobody << nobody << nobody;
                    cn.execute(insert, values);
                }
            }
            cn.commitTrans();
        } catch (...) {
            // Undoes the days already inserted, so the next call finds no row at day 1, 12:00 and
            // can start again; the error itself goes on to the caller.
            cn.rollbackIfOpen();
            throw;
        }
    });
}
