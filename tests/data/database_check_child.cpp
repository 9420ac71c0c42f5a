// database_check_child <database> <table>...
// Opens the database as the programs' start does, asking for the tables and for writing, in a
// process of its own: limits it was started with (a file-size limit above all) act on the check's
// writes as on a program's, signals with their default actions. Prints "opened", or "refused
// <number> <description>" and exits with 1.
#include "DbConnection.h"
#include "RuntimeError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: database_check_child <database> <table>...\n");
        return 2;
    }
    DbConnection::Requirements requirements;
    for (int i = 2; i < argc; ++i)
        requirements.tables.append(QString::fromLocal8Bit(argv[i]));
    requirements.writable = true;
    DbConnection cn;
    try {
        cn.open(QString::fromLocal8Bit(argv[1]), requirements);
    } catch (const RuntimeError &e) {
        std::printf("refused %ld %s\n", e.number(), e.description().toLocal8Bit().constData());
        return 1;
    }
    std::printf("opened\n");
    return 0;
}
