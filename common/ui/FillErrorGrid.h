#pragma once

#include <QString>

class DataGrid;
class Recordset;

namespace EventLog {
// The statement both event logs load at every refresh: every event, newest first.
QString query();

// Lays out an event-log grid as both programs show it: caption "Meldungen" and the five columns
// FillErrorGrid fills.
void PrepareErrorGrid(DataGrid &grdError);

// Fills `grdError` with one line per row of `recData` (Zeitstempel, Meldungstext, the SMS and
// e-mail status texts, GesendetAn), joined with the grid's field separator, with redrawing off
// while the lines go in. `holder` is the window that holds the routine ("SVMain", "frmError"):
// the routine records itself and reports its errors under that name.
//
// Each line carries its event's ID as its key, so the grid keeps the user's selection and the
// rows in view over a refill, and a refill that brings the same lines changes nothing shown.
//
// A forward-only record set is read from its current row (a fresh one stands on its first);
// any other is moved to its first row. A closed or empty record set leaves the grid empty.
// False when an error ended the filling (the grid may then hold only part of the rows).
bool FillErrorGrid(Recordset &recData, DataGrid &grdError, const QString &holder);
}
