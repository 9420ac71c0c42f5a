// Refresh of the event log (query plus grid fill) beside a bare sqlite3_step loop over the same
// statement on the same file, for 100,000 and 1,000,000 events, the refresh that finds the
// database unchanged, and the refresh after one new event (every row moves down one); then the resident memory of the process with the last grid shown against
// the raw text bytes of its rows.
//
//   bench_eventlog_refresh [events ...]

#include "DataGrid.h"
#include "DbConnection.h"
#include "FillErrorGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// The best of these rounds is printed for each column. Each round also adds one event, so the
// table grows by three rows per size.
constexpr int Rounds = 3;

// Takes the result of open, exec, prepare and step alike, which is why DONE and ROW pass as well
// as OK. Anything else becomes an exception that main() reports before it ends with 1.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A delivered schema with `events` rows in Meldungsevent, written with the C API.
void makeDatabase(const QString &path, int events)
{
    // The path of the schema file is a string literal that has to be defined for the build.
    QFile schema(QStringLiteral(ALARM_SCHEMA_SQL));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema.sql not readable");
    const QByteArray schemaSql = schema.readAll();
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, schemaSql.constData(), nullptr, nullptr, nullptr), db, "schema");
    // All rows go into one transaction; a commit per row would make a million inserts
    // impracticably slow.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, StatusEMail, "
                             "GesendetAn, SMSID) VALUES (?, ?, ?, ?, ?, ?, ?)",
                             -1, &insert, nullptr),
          db, "prepare insert");
    // The SMS status runs through the seven values row by row and the e-mail status moves on every
    // seventh row, so all 49 pairs occur. Row 8 has 3 and 3, row 49 starts again with 0 and 0.
    static const int statuses[] = {0, 3, 100, 997, 998, 999, -1};
    for (int i = 0; i < events; ++i) {
        const std::string text = "Datei /srv/export/auftrag_" + std::to_string(i % 5000) + ".csv ist erschienen";
        // Every stamp has the same width, with a trailing blank: row 12 gives "04.03.2024 12:22:22
        // ". Minutes and seconds stay between 10 and 59 and so need no padding.
        const std::string stamp = "0" + std::to_string(1 + i % 9) + ".03.2024 1" + std::to_string(i % 10) + ":"
            + std::to_string(10 + i % 50) + ":" + std::to_string(10 + i % 50) + " ";
        const int sms = statuses[i % 7];
        const int eMail = statuses[(i / 7) % 7];
        const char *to = (i % 3 == 0) ? "" : "Mustermann, Maximilian ";
        // SQLITE_TRANSIENT makes SQLite copy the text, since the std::string is gone after this
        // pass. The recipient further down is a string literal and can be bound as SQLITE_STATIC.
        sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, sms == 100 ? 100 : 0);
        sqlite3_bind_text(insert, 3, stamp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, sms);
        sqlite3_bind_int(insert, 5, eMail);
        sqlite3_bind_text(insert, 6, to, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 7, i);
        check(sqlite3_step(insert), db, "insert");
        // Needed before the statement can be bound and stepped again. Old bindings would survive
        // it, but each pass sets all seven.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct RawResult
{
    double ms = 0;
    // UTF-8 bytes of the five shown columns only, not of the whole row. The memory figures at the
    // end are divided by it.
    qint64 textBytes = 0;
    qint64 rows = 0;
};

// The floor: step through the statement and touch the text of the five shown columns.
RawResult rawLoop(const QString &path)
{
    // Uses a read-only connection of its own. Opening and closing it are outside the measured
    // time; preparing, stepping and finalizing are inside.
    RawResult result;
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *select = nullptr;
    check(sqlite3_prepare_v2(db, EventLog::query().toUtf8().constData(), -1, &select, nullptr), db, "prepare");
    // The positions are looked up by name, ignoring case, so the order of columns in the query
    // does not matter.
    int columns[5] = {-1, -1, -1, -1, -1};
    const char *names[5] = {"Zeitstempel", "Meldungstext", "StatusSMS", "StatusEMail", "GesendetAn"};
    for (int c = 0; c < sqlite3_column_count(select); ++c) {
        for (int f = 0; f < 5; ++f) {
            if (sqlite3_stricmp(sqlite3_column_name(select, c), names[f]) == 0)
                columns[f] = c;
        }
    }
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        for (int column : columns) {
            // The text is fetched before its length, so that sqlite3_column_bytes() reports the
            // size of the UTF-8 form. A NULL column gives a null pointer and adds nothing.
            const unsigned char *text = sqlite3_column_text(select, column);
            if (text)
                result.textBytes += sqlite3_column_bytes(select, column);
        }
        ++result.rows;
    }
    // The loop ends on any code but ROW, so this is what tells a complete read from one broken off
    // by an error.
    check(rc, db, "step");
    sqlite3_finalize(select);
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return result;
}

// The watcher's refresh: its own statement on its own connection, the grid filled and painted.
double refresh(DbConnection &cn, DataGrid &grid)
{
    QElapsedTimer timer;
    timer.start();
    Recordset rs = cn.openRecordset(EventLog::query());
    EventLog::FillErrorGrid(rs, grid, QStringLiteral("SVMain"));
    rs.close();
    // Showing the grid only queues its paint events; handling them here brings the painting into
    // the measured time.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The watcher's refresh when nothing changed since the grid was filled: the change stamp of the
// connection is compared and the reload skipped. `shown` is the stamp the grid was filled at.
double unchangedRefresh(DbConnection &cn, const DbConnection::ChangeStamp &shown, DataGrid &grid)
{
    QElapsedTimer timer;
    timer.start();
    // If the stamps differ, the full reload runs inside the measured time, so a false alarm would
    // show up as a large figure in the "unchanged" column.
    if (cn.changeStamp() != shown)
        refresh(cn, grid);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The data layer alone: the same statement read through a forward-only record set.
double queryOnly(DbConnection &cn)
{
    QElapsedTimer timer;
    timer.start();
    Recordset rs = cn.openRecordset(EventLog::query());
    qint64 bytes = 0;
    while (!rs.isEOF()) {
        // Reads every field of the query and converts it to a QString, while the raw loop touches
        // only five columns.
        for (int field = 0; field < rs.fieldCount(); ++field)
            bytes += rs.value(field).toString().size();
        rs.moveNext();
    }
    rs.close();
    // The sum is never negative, so nothing is printed; the test only gives the values read a use.
    if (bytes < 0)
        std::puts("");
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmRSS:   12345 kB". The six characters of the label are cut off and the
    // number is scaled by 1024, here to 12641280 bytes. Without such a line the result is -1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sizes run in the order given, and the memory figures at the end describe the last one.
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    // One grid serves all sizes and keeps its rows from one to the next.
    DataGrid grid;
    grid.setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung"), QStringLiteral("Status SMS"),
                     QStringLiteral("Status E-Mail"), QStringLiteral("Empfänger")});
    grid.resize(900, 500);
    // It has to be visible, or the refreshes would be timed without any painting.
    grid.show();
    QCoreApplication::processEvents();

    std::printf("%10s %12s %14s %8s %16s %14s %14s   (best of %d rounds)\n", "events", "raw loop ms", "refresh ms",
                "ratio", "record set ms", "unchanged ms", "new event ms", Rounds);
    RawResult lastRaw;
    qint64 residentBefore = 0;
    try {
        for (int events : sizes) {
            const QString path = dir.path() + QStringLiteral("/alarm-") + QString::number(events) + QStringLiteral(".db");
            makeDatabase(path, events);
            DbConnection cn;
            cn.open(path);
            // From the second size on, this already includes the grid filled with the previous
            // size. With the default sizes, the growth for 1,000,000 events is counted from a grid
            // that holds 100,001 or more.
            residentBefore = residentBytes();
            RawResult raw;
            double rawBest = 1e300;
            double ourBest = 1e300;
            double queryBest = 1e300;
            double unchangedBest = 1e300;
            double newEventBest = 1e300;
            for (int round = 0; round < Rounds; ++round) {
                raw = rawLoop(path);
                rawBest = std::min(rawBest, raw.ms);
                // Taken before the refresh. Nothing writes between here and unchangedRefresh(), so
                // the stamp still matches there; a write placed in between would turn that
                // measurement into a full reload.
                const DbConnection::ChangeStamp stamp = cn.changeStamp();
                ourBest = std::min(ourBest, refresh(cn, grid));
                queryBest = std::min(queryBest, queryOnly(cn));
                unchangedBest = std::min(unchangedBest, unchangedRefresh(cn, stamp, grid));
                // Has to come last in the round, after the raw loop and the unchanged refresh have
                // seen the table as it was.
                cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                          "StatusEMail, GesendetAn) VALUES ('neu', 0, '01.03.2024 12:00:00 ', 0, 0, '')"));
                newEventBest = std::min(newEventBest, refresh(cn, grid));
            }
            // raw comes from the last round, before its INSERT, so the grid must hold one row
            // more. Starting from 100,000 events, the third raw loop reads 100,002 rows and the
            // grid ends with 100,003.
            if (grid.rows() != raw.rows + 1)
                throw std::runtime_error("the grid does not hold every row");
            std::printf("%10d %12.1f %14.1f %7.2fx %16.1f %14.3f %14.1f\n", events, rawBest, ourBest, ourBest / rawBest,
                        queryBest, unchangedBest, newEventBest);
            lastRaw = raw;
            lastRaw.ms = rawBest;
            cn.close();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }

    // The connection is closed by now but the grid still holds its rows, so this shows what
    // displaying them costs.
    const qint64 resident = residentBytes();
    std::printf("\nwith %lld events shown:\n", static_cast<long long>(lastRaw.rows));
    std::printf("  raw text bytes of the rows      %9.1f MiB\n", mib(lastRaw.textBytes));
    std::printf("  resident memory of the process  %9.1f MiB  (%.2fx the text)\n", mib(resident),
                double(resident) / double(lastRaw.textBytes));
    std::printf("  grown while loading them        %9.1f MiB  (%.2fx the text)\n", mib(resident - residentBefore),
                double(resident - residentBefore) / double(lastRaw.textBytes));
    std::printf("  grid line store                 %9.1f MiB\n", mib(qint64(grid.gridModel()->storeBytes())));
    std::printf("goals: refresh <= 2x the raw loop; unchanged refresh <= 5 ms; resident memory <= 3x the text\n");
    return 0;
}
