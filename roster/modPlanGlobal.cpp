/*
 * Defines the one connection and the one record set that the roster windows share.
 */
#include "modPlanGlobal.h"

Recordset grsFunctions;

DbConnection &gcnPlan()
{
    static DbConnection connection;
    return connection;
}
