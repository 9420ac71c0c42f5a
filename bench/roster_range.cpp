// Times one click of "Setzen" over a whole year (every month created, one transaction) and the
// painting of a fully assigned 31-day month, on a copy of the delivered database.
#include "DbConnection.h"
#include "RosterBenchDatabase.h"
#include "RosterPicture.h"
#include "RosterRange.h"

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
    gcnPlan().execute(QStringLiteral("INSERT INTO Personal (lfdNr, Name, ColBed) VALUES ('1', 'Roth', 255), ('2', 'Zwei', 65280)"));

    RosterRangeInput year;
    year.from = QDate(2031, 1, 1);
    year.to = QDate(2031, 12, 31);
    year.timeFrom = QStringLiteral("0:00");
    year.timeTo = QStringLiteral("23:30");
    QElapsedTimer timer;
    timer.start();
    const RangePlan plan = PlanRange(year, true, QStringLiteral("1"));
    const int rows = WriteRange(plan.spans, QStringLiteral("1"), false);
    const double yearMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("Setzen over 2031, months created on the way: %d rows in %.1f ms\n", rows, yearMs);

    // Alternate the persons so the colour lookups are not all one.
    gcnPlan().execute(QStringLiteral("UPDATE Einsatz SET Bediener = '2' WHERE Datum LIKE '2031-03-%' AND Uhrzeit LIKE '%:30'"));
    std::vector<double> ms;
    for (int round = 0; round < 20; ++round) {
        timer.restart();
        const RosterPicture picture = PaintMonth(gcnPlan(), QDate(2031, 3, 1));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (picture.at(31, 48).text != QLatin1String("2"))
            return 1;
    }
    gcnPlan().close();
    std::sort(ms.begin(), ms.end());
    std::printf("PaintMonth, 31 days x 48 slots, %zu rounds: min %.2f ms   median %.2f ms   max %.2f ms\n", ms.size(),
                ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
