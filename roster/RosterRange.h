#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <set>
#include <utility>
#include <vector>

class DbConnection;

// Assigning and clearing a range of half-hour slots of Einsatz: what the month window's
// "Setzen" and "Löschen" write. Planning is pure; writing is one transaction per click.

struct RosterRangeInput
{
    QDate from;
    QDate to;
    QString timeFrom; // as typed, "H:MM"
    QString timeTo;
    bool repetition = false;
    bool daily = true;                // repetition: every day, else the weekdays below
    std::array<bool, 7> weekdays{};   // Monday first
};

// Slots of one day, both ends included, as stored ('HH:MM').
struct SlotSpan
{
    QDate date;
    QString first;
    QString last;
    bool operator==(const SlotSpan &o) const { return date == o.date && first == o.first && last == o.last; }
};

struct RangePlan
{
    QString message;             // not empty: show it (OK only) and write nothing
    bool continuous = true;      // the overwrite question guards only continuous assigning
    std::vector<SlotSpan> spans; // in the order they are written
};

namespace RosterText {
extern const char *const StartDateAfterEnd;  // "Das Anfangsdatum liegt hinter dem Enddatum!"
extern const char *const TimeMissing;        // "Eine der Uhrzeiten ist noch nicht angegeben!"
extern const char *const OverwriteQuestion;  // "Wollen Sie die bestehenden Eintragungen überschreiben?"
QString startTimeAfterEnd();                 // two lines: only allowed with repetition
QString invalidTime(const QString &typed);
QString invalidDate(const QString &typed);
QString noPerson();
}

// Checks the input (dates, both times, the person when assigning) and plans the spans.
// `person` is empty when clearing.
RangePlan PlanRange(const RosterRangeInput &input, bool assigning, const QString &person);

// Months (year, month) that the spans touch, in order.
std::set<std::pair<int, int>> MonthsOf(const std::vector<SlotSpan> &spans);

// True when a span holds a slot whose Bediener is not RosterNobody; stops at the first such
// span. Reads only: no lock is held once it returns.
bool AnyOccupied(DbConnection &cn, const std::vector<SlotSpan> &spans);

// Creates the rows of every month the spans touch (AppendMonth on gcnPlan), then sets Bediener
// to `operatorNumber` (RosterNobody clears) in every span in one transaction: all of it or
// nothing. With `freeOnly` only slots whose Bediener is RosterNobody change. Returns the number
// of rows changed. Throws RuntimeError after rolling back.
int WriteRange(const std::vector<SlotSpan> &spans, const QString &operatorNumber, bool freeOnly);
