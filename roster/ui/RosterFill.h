#pragma once

#include <QDate>

#include <memory>

class DbConnection;
class DataCombo;
class clsSSOleDBIntelliCombo;
class SheetGrid;

// Painting the roster grids and filling the person combo of the month window.

// Width of a slot column (1/256 of a digit): two digits fit. Painting widens the slot columns
// alike where a number needs more.
constexpr int SlotColumnWidth = 713;

// Paints the month of FillDate into Grid, which gets one row per day; cells of slots without a
// row are blank, so nothing of a month shown before stays visible. The slot columns are as wide
// as the month's widest number needs, never narrower than SlotColumnWidth. Reads on gcnPlan (opened when
// it is closed).
void FillGridPlan(const QDate &FillDate, SheetGrid &Grid);

// Today's roster (or `day`'s) into a three-row grid, on the caller's connection.
void FillGridDay(DbConnection &cn, const QDate &day, SheetGrid &Grid);

// The person combo's columns: number, first name, surname; the surname is the entry.
constexpr int StaffNumberColumn = 0;
constexpr int StaffNameColumn = 2;

// Replaces the combo's rows by all staff ordered by surname, read on `cn`; the first person is
// chosen and their surname shown. With no staff the combo is empty and its text unchanged.
void FillCmbStaff(DbConnection &cn, DataCombo &Combo);

// The type-ahead of a person combo: typed text completes to the first person whose surname
// (the entry) begins with it, case ignored; nothing is inserted.
std::unique_ptr<clsSSOleDBIntelliCombo> StaffTypeAhead(DataCombo *Combo);

// The number (lfdNr) of the person whose surname the combo shows now (the chosen row when it is
// that person, else the first with that surname); empty when the text names nobody.
QString ChosenStaffNumber(const DataCombo &Combo);

// Column headings of the roster grids: column c (1 to 49) the hour (c - 1) / 2 over "00" or "30".
void SetSlotHeadings(SheetGrid &Grid);
