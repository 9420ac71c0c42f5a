/*
 * Defines the state the editors share: sort settings as plain globals, connections and change
 * trackers behind functions that create each one on first use and return the same object from then
 * on.
 */
#include "EditorGlobals.h"

#include "DbConnection.h"
#include "clsGridChange.h"

QString gOrderBy;
qint16 gSortColumn = 1;
QString gSortDesc;

DbConnection &gcnMess()
{
    static DbConnection connection;
    return connection;
}

// Holds null until a tracker is assigned, so test it before use when no load has run.
std::unique_ptr<clsGridChange> &gGridMess()
{
    static std::unique_ptr<clsGridChange> tracker;
    return tracker;
}

DbConnection &gcnStaff()
{
    static DbConnection connection;
    return connection;
}

std::unique_ptr<clsGridChange> &gGridStaff()
{
    static std::unique_ptr<clsGridChange> tracker;
    return tracker;
}

DbConnection &gcnPass()
{
    static DbConnection connection;
    return connection;
}

std::unique_ptr<clsGridChange> &gGridPass()
{
    static std::unique_ptr<clsGridChange> tracker;
    return tracker;
}
