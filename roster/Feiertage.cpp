/*
 * Decides whether a date is a German public holiday by comparing day numbers within the year.
 * Feiertag sums month lengths from Monatstage into month offsets, takes Easter from Osterdatum and
 * tests each holiday that applies to the state. The movable feasts are fixed distances from Easter
 * Sunday. Bodies run as lambdas under a Procedure, so a return inside one leaves only the lambda,
 * and the function then returns whatever `result` holds.
 */
#include "Feiertage.h"

#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"

#include <QStringList>

#include <array>
#include <limits>

namespace {

// The first full Gregorian year, and the last year covered by Osterdatum's century table.
constexpr qint16 FirstYear = 1583;
constexpr qint16 LastYear = 2299;

bool inEasterRange(int year)
{
    return year >= FirstYear && year <= LastYear;
}

// Weekday of day `t` of year `j`: 1 = Sunday ... 7 = Saturday.
qint16 Wochentag2(qint16 t, qint16 j)
{
    Procedure proc("[Feiertage] Private Function Wochentag2%(t%, j%)", {{"j", j}, {"t", t}});
    proc.trapAs(QStringLiteral("Feiertage"), QStringLiteral("Wochentag2"));
    qint16 result = 0;
    proc.run([&] {
        const QDate day = QDate(j, 1, 1).addDays(t - 1);
        // The remainder turns Sunday's 7 into 0 before 1 is added: Sunday gives 1, Monday 2,
        // Saturday 7.
        result = static_cast<qint16>(day.dayOfWeek() % 7 + 1); // Qt counts Monday = 1 ... Sunday = 7
    });
    return result;
}

bool stateIn(const QString &land, std::initializer_list<const char *> codes)
{
    for (const char *code : codes) {
        if (land.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}

qint16 Osterdatum(qint16 &j)
{
    Procedure proc("[Feiertage] Public Function Osterdatum(j%) As Integer", {{"j", j}});
    qint16 result = 0;
    proc.run([&] {
        if (!inEasterRange(j)) {
            // Added as int so the sum can be checked before it is narrowed: 31000 + 1900 = 32900
            // does not fit a qint16 and raises Overflow.
            const int shifted = j + 1900;
            if (shifted > std::numeric_limits<qint16>::max())
                throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("Osterdatum"));
            j = static_cast<qint16>(shifted);
        }
        // A second test, because the shift may miss the range too: 1500 becomes 3400, which is
        // reported, and j keeps 3400.
        if (!inEasterRange(j)) {
            ModalSeam::msgBox(QStringLiteral("Jahr nicht im erlaubten Bereich 1583-2299"),
                              MsgBoxStyle::OKOnly | MsgBoxStyle::Critical, QStringLiteral("Osterdatum"));
            return;
        }

        // M and N are the century constants of Gauss's formula. Rows are sorted by `last`, the
        // final year they hold for, so the first row with j <= last is the right one.
        struct Century
        {
            int last;
            int M;
            int N;
        };
        static const std::array<Century, 6> table = {{
            {1699, 22, 2},
            {1799, 23, 3},
            {1899, 23, 4},
            {2099, 24, 5},
            {2199, 24, 6},
            {2299, 25, 0},
        }};
        int M = 0;
        int N = 0;
        for (const Century &c : table) {
            if (j <= c.last) {
                M = c.M;
                N = c.N;
                break;
            }
        }

        // For 2024: a = 10, b = 0, c = 1, and with M = 24 and N = 5, d = 214 % 30 = 4 and e = 33 %
        // 7 = 5.
        const int a = j % 19;
        const int b = j % 4;
        const int c = j % 7;
        const int d = (19 * a + M) % 30;
        const int e = (2 * b + 4 * c + 6 * d + N) % 7;

        // Here x is a day in March: 2024 gives 22 + 4 + 5 = 31, so Easter is 31 March and the
        // result is 29 + 31 + 31 = 91.
        int x = 22 + d + e;
        if (x <= Monatstage(3, j)) {
            result = static_cast<qint16>(Monatstage(2, j) + 31 + x);
            return;
        }
        // Past 31 March the same sum becomes a day in April, 31 less: 2025 has d = 23 and e = 6,
        // which gives 20 April, day 28 + 62 + 20 = 110.
        x = d + e - 9;
        // The two exceptions of Gauss's rule, each moving Easter one week earlier; without them
        // some years would get a date a week late.
        if (x == 26)
            x = 19;
        else if (x == 25 && d == 28 && e == 6 && a > 10)
            x = 18;
        result = static_cast<qint16>(Monatstage(2, j) + 62 + x);
    });
    return result;
}

bool Feiertag(const QDate &d, QString &Bed, const QString &Land, bool kath)
{
    Procedure proc("[Feiertage] Public Function Feiertag(d As Date, Bed$, Land$, kath As Boolean) As Boolean",
                   {{"kath", kath}, {"Land", Land}, {"Bed", Bed}, {"d", d}});
    bool result = false;
    proc.run([&] {
        // The helpers take the year as qint16, so a year that does not fit is refused before the
        // cast.
        if (!d.isValid() || d.year() < std::numeric_limits<qint16>::min()
            || d.year() > std::numeric_limits<qint16>::max())
            throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("Feiertag"));
        const qint16 year = static_cast<qint16>(d.year());

        // before[m]: days of the year before the first of month m.
        std::array<int, 13> before{};
        // before[1] stays 0 from the initialisation. In a leap year before[5] is 31 + 29 + 31 + 30
        // = 121, so 1 May is day 122.
        for (qint16 m = 1; m < 12; ++m)
            before[m + 1] = before[m] + Monatstage(m, year);

        // Easter is known only where the calendar of the years allows it; outside, the fixed
        // dates still hold and the roster must not stop for them.
        const bool easterKnown = inEasterRange(year);
        int E = 0;
        if (easterKnown) {
            // Osterdatum takes its year by reference, so it needs a modifiable copy; a year in
            // range comes back unchanged.
            qint16 easterYear = year;
            E = Osterdatum(easterYear);
        }
        const int t = d.dayOfYear();

        // A later match overwrites an earlier one, so the order of the calls below matters: on 1
        // May 2008 (day 122, Easter on day 83) "Christi Himmelfahrt" replaces "Maifeiertag".
        auto test = [&](bool applies, int day, const char *name) {
            if (applies && t == day) {
                result = true;
                Bed = QString::fromUtf8(name);
            }
        };
        test(easterKnown, E + 1, "Ostermontag");
        test(easterKnown, E - 2, "Karfreitag");
        test(true, 1, "Neujahr");
        test(stateIn(Land, {"BW", "BAY", "SAA"}), 6, "Hl. 3 Könige");
        test(true, before[5] + 1, "Maifeiertag");
        test(easterKnown, E + 39, "Christi Himmelfahrt");
        test(easterKnown, E + 50, "Pfingstmontag");
        test(easterKnown
                 && (stateIn(Land, {"BW", "BAY", "HE", "NW", "RPF", "SAR"}) || (kath && stateIn(Land, {"SA", "TH"}))),
             E + 60, "Fronleichnam");
        test(stateIn(Land, {"SAR"}) || (kath && stateIn(Land, {"BAY"})), before[8] + 15, "Mariä Himmelfahrt");
        test(true, before[10] + 3, "Tag der Deutschen Einheit");
        test(stateIn(Land, {"BB", "MV", "SA", "SAA", "TH"}), before[10] + 31, "Reformationstag");
        test(stateIn(Land, {"BW", "BAY", "NW", "RPF", "SAR"}), before[11] + 1, "Allerheiligen");
        test(true, before[12] + 25, "1. Weihnachtstag");
        test(true, before[12] + 26, "2. Weihnachtstag");
        if (easterKnown && stateIn(Land, {"SA"})) {
            // First Sunday of Advent: the Sunday on or before 3 December.
            int advent = before[12] + 25 - 22;
            // The search starts at 3 December and needs at most six steps back. In 2024 that is
            // day 338, a Tuesday, so it stops at day 336, 1 December.
            while (Wochentag2(static_cast<qint16>(advent), year) != 1)
                --advent;
            // Eleven days before a Sunday is a Wednesday: in 2024, day 336 - 11 = 325, which is 20
            // November.
            test(true, advent - 11, "Buß- und Bettag");
        }
    });
    return result;
}

qint16 Monatstage(qint16 Monat, qint16 Jahr)
{
    Procedure proc("[Feiertage] Public Function Monatstage(Monat%, Jahr%) As Integer", {{"Jahr", Jahr}, {"Monat", Monat}});
    qint16 result = 0;
    proc.run([&] {
        switch (Monat) {
        case 2:
            result = Schaltjahr(Jahr) ? 29 : 28;
            break;
        case 4:
        case 6:
        case 9:
        case 11:
            result = 30;
            break;
        default:
            result = 31;
            break;
        }
    });
    return result;
}

bool Schaltjahr(qint16 Jahr)
{
    Procedure proc("[Feiertage] Public Function Schaltjahr(Jahr%) As Boolean", {{"Jahr", Jahr}});
    bool result = false;
    // Century years count only when divisible by 400: 1900 is no leap year, 2000 is one.
    proc.run([&] { result = (Jahr % 4 == 0 && Jahr % 100 != 0) || Jahr % 400 == 0; });
    return result;
}
