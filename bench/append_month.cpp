// Times the creation of a 31-day month (1,488 roster rows) on a copy of the delivered database.
// Each round makes a month that does not exist yet; the figures are per month.
#include "RosterBenchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source = rosterBenchSource(argc, argv);
    QTemporaryDir dir;
    if (!openRosterBenchCopy(source, dir))
        return 1;

    const qint16 longMonths[] = {1, 3, 5, 7, 8, 10, 12};
    std::vector<double> ms;
    for (qint16 year = 2030; year < 2033; ++year) {
        for (qint16 month : longMonths) {
            QElapsedTimer timer;
            timer.start();
            AppendMonth(month, year);
            ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    gcnPlan().close();

    std::sort(ms.begin(), ms.end());
    std::printf("AppendMonth, 31-day month (1,488 rows), %zu months on %s\n", ms.size(), qPrintable(source));
    std::printf("  min %.2f ms   median %.2f ms   max %.2f ms   (goal <= 20 ms)\n", ms.front(), ms[ms.size() / 2],
                ms.back());
    return 0;
}
