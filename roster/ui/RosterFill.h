#pragma once

#include <QDate>

class DbConnection;
class QComboBox;
class SheetGrid;

// Painting the roster grids and filling the person combo of the month window.

// Paints the month of FillDate into Grid, which gets one row per day; cells of slots without a
// row are blank, so nothing of a month shown before stays visible. Reads on gcnPlan (opened when
// it is closed).
void FillGridPlan(const QDate &FillDate, SheetGrid &Grid);

// Today's roster (or `day`'s) into a three-row grid, on the caller's connection.
void FillGridDay(DbConnection &cn, const QDate &day, SheetGrid &Grid);

// Replaces the combo's rows by all staff (number, first name, surname; shown: the surname),
// read on `cn`; the first person is chosen. With no staff the combo stays empty.
void FillCmbStaff(DbConnection &cn, QComboBox &Combo);

// The number (lfdNr) of the person chosen in a combo filled by FillCmbStaff; empty when none.
QString ChosenStaffNumber(const QComboBox &Combo);

// Column headings of the roster grids: column c (1 to 49) the hour (c - 1) / 2 over "00" or "30".
void SetSlotHeadings(SheetGrid &Grid);
