#pragma once

#include "DbConnection.h"
#include "WholeNumber.h"

#include <QString>

#include <optional>

// The row lfdNr 1 of Telefon. Of it the watcher reads only WahlWiederholung, the retry limit of
// an SMS, as a 16-bit number at its start: a larger value stops the start.
namespace TelephoneSettings {

constexpr qint64 MaximumRedial = 32767;
constexpr qint64 MaximumGap = 2147483647;

// What the keystroke filters of the text boxes let through; a save checks the same.
QString prefixCharacters();   // Vorwahl: digits and , # *
QString waveFileCharacters(); // Dienst_Stimmdatei: letters, digits and _ - .

struct Texts
{
    int amt = 0; // check box value, 0 or 1
    QString vorwahl;
    QString dienstStimmdatei;
    QString wahlWiederholung;
    QString zeit;

    bool operator==(const Texts &o) const
    {
        return amt == o.amt && vorwahl == o.vorwahl && dienstStimmdatei == o.dienstStimmdatei
            && wahlWiederholung == o.wahlWiederholung && zeit == o.zeit;
    }
    bool operator!=(const Texts &o) const { return !(*this == o); }
};

struct Values
{
    int amt = 0; // stored 0 or 1
    QString vorwahl;
    QString dienstStimmdatei;
    qint16 wahlWiederholung = 0;
    qint32 zeit = 0;
};

// Reads the row lfdNr 1 (with the columns no program uses); empty texts and a cleared box when
// there is none. Throws RuntimeError.
Texts load(DbConnection &connection, bool *found = nullptr);

// Converts the texts; on a refused value (a character the box's filter refuses, a number out of
// range) returns the problem and leaves `values` alone.
std::optional<FieldProblem> convert(const Texts &texts, Values &values);

// Writes the row lfdNr 1 (item "Telefon", action "Update"); false after a reported failure,
// also when there was no row to change.
bool store(DbConnection &connection, const Values &values);

}
