#include "modPlanGlobal.h"

Recordset grsFunctions;

DbConnection &gcnPlan()
{
    // Never destroyed: a destructor at exit would reach Qt's connection registry after it is
    // gone. The window closes the connection; the system closes the file at the end.
    static DbConnection *const connection = new DbConnection;
    return *connection;
}
