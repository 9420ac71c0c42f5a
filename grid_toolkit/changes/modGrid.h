#pragma once

#include "Recordset.h"

class EditGrid;
class clsAnimation;

// Helpers of the editors' grids.

// Appends one grid row per record (the grid column named like the field; other fields are
// ignored), each row given as its values so a Tab or ";" inside a value never shifts cells.
// True only when every record was loaded: false for a closed or empty record set, after an
// error (shown in a box titled "FillGrid"; the rows loaded so far stay) and when the waiting
// dialog's Cancel stopped the load. The grid ends on its first row with redraw on.
bool FillGrid(Recordset I_rsData, EditGrid *I_grdGrid, clsAnimation *I_clsWaiting = nullptr, bool I_blnRedraw = false);

// On: rows may be added, deleted and updated, text in the highlight colour. Off: read-only,
// text in the button-text colour.
void SetGridActive(EditGrid *I_grdGrid, bool I_blnON);

// On: the user can neither size nor move columns and rows. Off: both allowed.
void SetGridFixed(EditGrid *I_grdGrid, bool I_blnON);

// Ends the edit of the current row; false when the grid's handlers refused the row.
bool CommitRowChanges(EditGrid *I_grdGrid);
