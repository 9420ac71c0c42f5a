/*
 * Defines the watcher's shared globals and hands out its single database connection.
 */
#include "modSVGlobal.h"

QString gConnectionString;
Recordset grsMeldung;
Recordset grsTriggerState;
Recordset grsSMTP;
qint16 gWahlWiederholung = 0;
QString gSMTPResponse;

DbConnection &gcnWatcher()
{
    static DbConnection connection;
    return connection;
}
