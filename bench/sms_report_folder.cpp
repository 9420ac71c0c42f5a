// Polls of the SMS component over spool folders a misbehaving neighbour filled: the reports
// folder holds a link to /dev/zero, a link to a FIFO, a FIFO and a 10 MB file, and Sent holds a
// 10 MB file of a message of ours. Prints the time per poll and the peak resident memory.
#include "SmsComponent.h"
#include "SmsSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `padding` bytes of `fill` after `bytes`, written in pieces: the set-up itself stays small, so
// the peak memory shows what the polls take.
bool writeFile(const QString &path, const QByteArray &bytes, qint64 padding = 0, char fill = 'x')
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    const QByteArray piece(64 * 1024, fill);
    for (qint64 written = 0; written < padding; written += piece.size()) {
        if (f.write(piece) != piece.size())
            return false;
    }
    return true;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int messages = 50;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QDir root(folder.path());
    for (const char *name : {"outgoing", "checked", "sent", "failed", "report"})
        root.mkpath(QString::fromLatin1(name));
    const QString spool = folder.path() + u'/';
    writeFile(SmsSettings::pathIn(folder.path()),
              QStringLiteral("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%1outgoing\nSent=%1sent\n"
                             "Failed=%1failed\nReports=%1report\nReport=yes\n")
                  .arg(spool)
                  .toUtf8());

    SmsComponent sms;
    if (!sms.start(folder.path())) {
        std::fprintf(stderr, "%s\n", qPrintable(sms.lastError()));
        return 1;
    }
    sms.setPollInterval(3600 * 1000);
    // Every message is sent and waits for its report, so each poll reads the reports folder.
    for (int i = 0; i < messages; ++i)
        sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Pumpe %1").arg(i), QStringLiteral("+491711234567"));
    const QStringList queued = QDir(spool + QStringLiteral("outgoing")).entryList(QDir::Files);
    for (int i = 0; i < queued.size(); ++i) {
        const QByteArray sent = "Message_id: " + QByteArray::number(i + 1) + "\nTo: 491711234567\n\nPumpe";
        writeFile(spool + QStringLiteral("sent/") + queued.at(i), sent, i == 0 ? 10 * 1024 * 1024 : 0);
        QFile::remove(spool + QStringLiteral("outgoing/") + queued.at(i));
    }
    const QByteArray report = spool.toLocal8Bit() + "report/";
    const QByteArray fifo = spool.toLocal8Bit() + "fifo";
    const QByteArray reportFifo = report + "fifo";
    const QByteArray zeroLink = report + "zero";
    const QByteArray fifoLink = report + "pipe";
    if (mkfifo(fifo.constData(), 0600) != 0 || mkfifo(reportFifo.constData(), 0600) != 0
        || symlink("/dev/zero", zeroLink.constData()) != 0 || symlink(fifo.constData(), fifoLink.constData()) != 0) {
        std::fprintf(stderr, "cannot make the FIFOs and links\n");
        return 1;
    }
    writeFile(QString::fromLocal8Bit(report) + QStringLiteral("large"),
              "From: 49170999\n\nSMS STATUS REPORT\nMessage_id: 999\nStatus: 0,Ok\n", 10 * 1024 * 1024, 'p');

    const long before = peakRssKiB();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < polls; ++i)
        sms.poll();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sms.stop();

    std::printf("reports folder: link to /dev/zero, link to a FIFO, a FIFO, a 10 MB file; Sent: one 10 MB file\n");
    std::printf("%d messages waiting for reports, %d polls\n", messages, polls);
    std::printf("per poll:        %.3f ms\n", ms / polls);
    std::printf("peak RSS before: %.1f MB\n", before / 1024.0);
    std::printf("peak RSS after:  %.1f MB (goal < 100 MB)\n", peakRssKiB() / 1024.0);
    return 0;
}
