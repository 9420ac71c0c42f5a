#pragma once

#include "DbConnection.h"
#include "WholeNumber.h"

#include <QString>

#include <optional>

// The single row of Einstellungen: the periods of the watcher's trigger checks and dispatch,
// and the flag "Sammelmeldungen aktivieren".
namespace IntervalSettings {

// Periods in whole seconds. 0 would stop the watcher's checks or dispatch without a word;
// five digits is what the window's boxes take.
constexpr qint64 MinimumSeconds = 1;
constexpr qint64 MaximumSeconds = 99999;

// The row as the window shows it.
struct Texts
{
    QString fehlerintervall;
    QString meldungsintervall;
    int sammelmeldung = 0; // check box value, 0 or 1

    bool operator==(const Texts &o) const
    {
        return fehlerintervall == o.fehlerintervall && meldungsintervall == o.meldungsintervall
            && sammelmeldung == o.sammelmeldung;
    }
    bool operator!=(const Texts &o) const { return !(*this == o); }
};

struct Values
{
    qint32 fehlerintervall = 0;
    qint32 meldungsintervall = 0;
    int sammelmeldung = 0;
};

// Reads the row; empty texts and a cleared box when there is none. Throws RuntimeError.
Texts load(DbConnection &connection);

// Converts the texts; on a refused value returns the problem and leaves `values` alone.
std::optional<FieldProblem> convert(const Texts &texts, Values &values);

// Writes the row (item "Einstellungen", action "Update"); false after a reported failure,
// also when there was no row to change.
bool store(DbConnection &connection, const Values &values);

}
