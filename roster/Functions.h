#pragma once

#include <QString>

#include <array>

// Roster rows and the month table.

struct MonthEntry
{
    QString Name; // German month name
    qint16 Days = 0;
};

// Month 0 to 12; entry 0 is "" / 0 and never a month. February holds the count of the year
// last set with Get4thYear.
extern std::array<MonthEntry, 13> gMonths;

// Fills gMonths (February 28), then sets February for the current year.
void SetMonth();
// Sets February's count in gMonths to 29 in a Gregorian leap year, else 28.
void Get4thYear(qint16 iYear);
// Creates the 48 half-hour rows per day of the month in Einsatz on gcnPlan (which must be
// open), all roles RosterNobody, unless the row of day 1 at 12:00 exists. All rows go in one
// transaction: a month is created whole or not at all.
void AppendMonth(qint16 SetMonth, qint16 SetYear);
