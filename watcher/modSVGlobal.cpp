#include "modSVGlobal.h"

#include <QSqlDatabase>

QString gConnectionString;
Recordset grsMeldung;
Recordset grsTriggerState;
Recordset grsSMTP;
qint16 gWahlWiederholung = 0;
QString gSMTPResponse;

namespace {

// Qt's table of named connections is made on first use and goes at exit in reverse order of
// making. Touched before the watcher's connection, it outlives it: the connection's destructor
// still finds it when the program ends normally.
struct ConnectionTableFirst
{
    ConnectionTableFirst() { (void)QSqlDatabase::contains(QString()); }
};

struct WatcherConnection : ConnectionTableFirst
{
    DbConnection connection;
};

}

DbConnection &gcnWatcher()
{
    static WatcherConnection watcher;
    return watcher.connection;
}
