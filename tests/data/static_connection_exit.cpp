// Opens a connection held in a function-local static and ends normally: the process must exit
// cleanly although the connection's destructor runs during static destruction.
#include "DbConnection.h"

#include <QCoreApplication>

static DbConnection &programWideConnection()
{
    static DbConnection connection;
    return connection;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    programWideConnection().open(QString::fromLocal8Bit(argv[1]));
    return programWideConnection().openRecordset(QStringLiteral("SELECT 1")).value(0).toInt() == 1 ? 0 : 3;
}
