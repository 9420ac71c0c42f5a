#pragma once

#include <QDate>
#include <QString>

// German public holidays. State codes (any case): "BW", "BAY", "HE", "NW", "RPF", "SAR", "SA",
// "SAA", "TH", "BB", "MV"; any other code gets only the holidays of all states. `kath` adds
// the holidays a state keeps only in Catholic communities. Days of the year count from
// 1 = 1 January.

// Day of the year of Easter Sunday (Gauss). A year outside 1583-2299 gets 1900 added first
// (24 -> 1924), and `j` keeps the new year. A year still outside shows "Jahr nicht im erlaubten
// Bereich 1583-2299" and returns 0.
qint16 Osterdatum(qint16 &j);

// True when `d` is a holiday in state `Land`; `Bed` then receives its name, else stays as it
// was. Where two holidays meet, the later in the calendar's order names the day. For a year
// outside 1583-2299 only the holidays on fixed dates are known.
bool Feiertag(const QDate &d, QString &Bed, const QString &Land, bool kath);

// Days of the month: 28/29 for 2; 30 for 4, 6, 9, 11; 31 for every other value.
qint16 Monatstage(qint16 Monat, qint16 Jahr);

// Gregorian leap year.
bool Schaltjahr(qint16 Jahr);
