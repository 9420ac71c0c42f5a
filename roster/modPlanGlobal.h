#pragma once

#include "DbConnection.h"
#include "Recordset.h"

// Program-wide state of the roster windows. The month window opens gcnPlan and closes it when
// it unloads; the grid painting reopens it. The routines of Functions use it as they find it.
DbConnection &gcnPlan();   // the roster connection, created on first use
extern Recordset grsFunctions; // scratch record set of the roster's queries
