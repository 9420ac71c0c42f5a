#pragma once

#include <QDate>
#include <QString>

#include <vector>

class DbConnection;

// What the roster grids show, computed from Einsatz and Personal without any widget: one cell
// per row and half-hour slot. A cell whose slot has no Einsatz row is blank (pattern 0).
struct RosterCell
{
    QString text;
    int pattern = 0;  // 0 blank, 1 solid, 4 hatched (weekend or holiday)
    quint32 fore = 0; // stored colour form 0x00BBGGRR
    quint32 back = 0;
};

struct RosterPicture
{
    static constexpr int Columns = 48;
    int rows = 0;
    std::vector<RosterCell> cells; // rows x Columns
    int colourLookups = 0;         // Personal lookups made while painting

    const RosterCell &at(int row, int column) const // 1-based
    {
        return cells.at(size_t((row - 1) * Columns + (column - 1)));
    }
    RosterCell &at(int row, int column) { return cells.at(size_t((row - 1) * Columns + (column - 1))); }
};

namespace RosterColours {
constexpr quint32 Background = 0xCFCFCF; // month grid, every painted cell
constexpr quint32 Free = 0xFFFFFF;       // slot without an operator
constexpr quint32 Black = 0x000000;      // daily view background
// A number without a Personal row, or a person without a colour: shown, never an error.
constexpr quint32 Fallback = 0x808080;
}

// The month of `anyDay`: one row per day, the operator (Bediener) of each slot in the
// person's ColBed on light grey; Saturdays, Sundays and the holidays of all states hatched.
RosterPicture PaintMonth(DbConnection &cn, const QDate &anyDay);

// One day, three rows (Bediener, Elektriker, Schlosser), each person in the role's colour
// (ColBed, ColEl, ColMech) on black; no hatching.
RosterPicture PaintDay(DbConnection &cn, const QDate &day);

// Staff for the month window's person combo, ordered by surname. Neither list holds a person
// stored as RosterNobody: that is the roster's empty slot, and choosing it would clear slots or, in a
// swap, fill every empty one.
struct StaffRow
{
    QString lfdNr;
    QString Vorname;
    QString Name;
    // The combo's row text: each field followed by ";", an empty or Null one as " ;".
    QString rowText() const;
};
std::vector<StaffRow> ReadStaff(DbConnection &cn);

// Staff for the swap dialog's combos, in the text order of the number.
std::vector<StaffRow> ReadStaffByNumber(DbConnection &cn);
