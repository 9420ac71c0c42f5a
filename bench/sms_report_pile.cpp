// The SMS component beside a reports folder the daemon has filled for a year: `files` status
// reports (default 50,000) of other messages, a tenth of them junk, all a day old. Prints, in one
// run:
// - one poll over the pile beside a bare listing with stat() of the same folder (goal ≤ 2×), with
//   the waiting message newer than the pile and with one that has waited since before it;
// - the idle watcher (the component's own 5-second poll timer) over `seconds` (default 30): CPU
//   share of a core (goal ≤ 5 %), and how late a new message reaches the spool (goal: as with an
//   empty folder), the message queued once a second from the event loop.
#include "SmsComponent.h"
#include "SmsSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool setModified(const QString &path, qint64 msSinceEpoch)
{
    const timespec t{time_t(msSinceEpoch / 1000), long(msSinceEpoch % 1000) * 1000000};
    const timespec times[2] = {t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QByteArray statusReport(const QByteArray &from, int messageId)
{
    return "From: " + from + "\nFrom_SMSC: 491722270333\nSent: 26-12-14 09:05:03\nReceived: 26-12-14 09:05:09\n"
           "Subject: GSM1\nModem: GSM1\nReport: yes\n\nSMS STATUS REPORT\nMessage_id: "
        + QByteArray::number(messageId) + "\nDischarge_timestamp: 26-12-14 09:05:08\nStatus: 0,Ok,short message received by the SME\n";
}

// What any program must do at least to see the folder: list it and stat() each entry.
int bareListing(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return -1;
    int regular = 0;
    while (const dirent *de = ::readdir(dir)) {
        struct stat st;
        if (de->d_name[0] != '.' && ::fstatat(::dirfd(dir), de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(st.st_mode))
            ++regular;
    }
    ::closedir(dir);
    return regular;
}

template<typename F>
double medianMs(int rounds, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One installation of the component on its own spool, with the reports folder given and one
// message sent and waiting for its report since `queuedAt`.
struct Site
{
    QString root;
    SmsComponent sms;

    bool start(const QString &path, const QString &reports, const QDateTime &queuedAt)
    {
        root = path;
        for (const char *name : {"settings", "outgoing", "checked", "sent", "failed"})
            QDir(root).mkpath(QString::fromLatin1(name));
        const QString settings = root + QStringLiteral("/settings");
        writeFile(SmsSettings::pathIn(settings),
                  QStringLiteral("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%1/outgoing\nSent=%1/sent\n"
                                 "Failed=%1/failed\nReports=%2\nReport=yes\n")
                      .arg(root, reports)
                      .toUtf8());
        if (!sms.start(settings)) {
            std::fprintf(stderr, "%s\n", qPrintable(sms.lastError()));
            return false;
        }
        sms.setPollInterval(3600 * 1000);
        QCoreApplication::processEvents(); // the poll start() queues, so no idle run inherits it
        if (sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Pumpe"), QStringLiteral("+491711234567"), QString(),
                              queuedAt) == 0)
            return false;
        // The daemon has sent it; a reference no report in the pile carries.
        const QString name = QDir(root + QStringLiteral("/outgoing")).entryList(QDir::Files).value(0);
        return writeFile(root + QStringLiteral("/sent/") + name, "Message_id: 300\nTo: 491711234567\n\nPumpe")
            && QFile::remove(root + QStringLiteral("/outgoing/") + name);
    }
};

struct IdleFigures
{
    double cpuPercent = 0;
    double meanLateMs = 0;
    double maxLateMs = 0;
    int messages = 0;
};

// The component's own timer at its default period; once a second a new message is queued from
// the event loop, timed from the moment it was due until its spool file is in Outgoing.
IdleFigures runIdle(Site &site, int seconds)
{
    site.sms.setPollInterval(5000);
    IdleFigures figures;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    const qint64 periodMs = 997; // not in step with the poll timer
    std::vector<double> late;
    std::function<void(int)> schedule = [&](int k) {
        const qint64 due = k * periodMs;
        QTimer::singleShot(std::max<qint64>(0, due - clock.elapsed()), Qt::PreciseTimer, [&, k, due] {
            if (due >= seconds * 1000LL) {
                QCoreApplication::quit();
                return;
            }
            const int index = site.sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Neu"), QStringLiteral("+491711234567"));
            if (index > 0)
                late.push_back(double(clock.nsecsElapsed()) / 1e6 - double(due));
            schedule(k + 1);
        });
    };
    schedule(1);
    QCoreApplication::exec();
    figures.cpuPercent = 100.0 * (cpuSeconds() - cpuBefore) / (double(clock.nsecsElapsed()) / 1e9);
    site.sms.setPollInterval(3600 * 1000);
    figures.messages = int(late.size());
    for (double l : late) {
        figures.meanLateMs += l / double(late.size());
        figures.maxLateMs = std::max(figures.maxLateMs, l);
    }
    // Every one of them is in the spool.
    const int spooled = int(QDir(site.root + QStringLiteral("/outgoing")).entryList(QDir::Files).size());
    if (spooled != figures.messages)
        std::fprintf(stderr, "only %d of %d messages in the spool\n", spooled, figures.messages);
    return figures;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString pile = folder.filePath(QStringLiteral("pile"));
    const QString empty = folder.filePath(QStringLiteral("empty"));
    QDir().mkpath(pile);
    QDir().mkpath(empty);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 dayAgo = now.addDays(-1).toMSecsSinceEpoch();
    for (int i = 0; i < files; ++i) {
        const QString path = pile + QStringLiteral("/GSM1.%1").arg(i, 6, 10, QLatin1Char('0'));
        const QByteArray bytes = i % 10 == 9 ? QByteArray("junk ") + QByteArray::number(i)
                                             : statusReport("49170" + QByteArray::number(i % 1000), i % 256);
        if (!writeFile(path, bytes) || !setModified(path, dayAgo)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    const int rounds = 15;
    int listed = 0;
    const double bareMs = medianMs(rounds, [&] { listed = bareListing(pile); });

    // The message waits since now: the pile is older.
    Site newer;
    if (!newer.start(folder.filePath(QStringLiteral("site-newer")), pile, now))
        return 1;
    const double newerFirstMs = medianMs(1, [&] { newer.sms.poll(); });
    const double newerMs = medianMs(rounds, [&] { newer.sms.poll(); });

    // The message waits since two days: every file of the pile could be its report.
    Site older;
    if (!older.start(folder.filePath(QStringLiteral("site-older")), pile, now.addDays(-2)))
        return 1;
    const double olderFirstMs = medianMs(1, [&] { older.sms.poll(); });
    const double olderMs = medianMs(rounds, [&] { older.sms.poll(); });

    Site none;
    if (!none.start(folder.filePath(QStringLiteral("site-empty")), empty, now))
        return 1;
    none.sms.poll();

    std::printf("reports folder: %d regular files, a day old (median of %d rounds)\n", listed, rounds);
    std::printf("bare listing with stat():                       %8.2f ms\n", bareMs);
    std::printf("poll, message newer than the pile:              %8.2f ms  (%.2fx the listing, goal <= 2; first poll %.2f ms)\n",
                newerMs, newerMs / bareMs, newerFirstMs);
    std::printf("poll, message waiting since before the pile:    %8.2f ms  (%.2fx the listing, goal <= 2; first poll, reading all, %.2f ms)\n",
                olderMs, olderMs / bareMs, olderFirstMs);
    std::fflush(stdout);

    struct Case
    {
        const char *what;
        Site *site;
    };
    const Case cases[] = {{"empty reports folder", &none},
                          {"pile, message newer than it", &newer},
                          {"pile, message older than it", &older}};
    std::printf("idle watcher, 5 s poll timer, %d s each; a new message queued once a second:\n", seconds);
    for (const Case &c : cases) {
        const IdleFigures f = runIdle(*c.site, seconds);
        std::printf("  %-30s CPU %5.2f %% of a core (goal <= 5)   due -> spooled: mean %.2f ms, max %.2f ms (%d messages)\n",
                    c.what, f.cpuPercent, f.meanLateMs, f.maxLateMs, f.messages);
        std::fflush(stdout);
    }
    return 0;
}
