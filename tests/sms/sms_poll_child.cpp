// Runs one SMS component's polls on a folder the test prepared, in a process of its own whose
// address space and run time are bounded: a poll that reads without end or waits on a FIFO
// ends this process instead of the test. Prints "outcome <index> <status>" per report.
#include "SmsComponent.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sms_poll_child <settings folder>\n");
        return 2;
    }
    const rlimit addressSpace{1024UL * 1024 * 1024, 1024UL * 1024 * 1024};
    setrlimit(RLIMIT_AS, &addressSpace);
    alarm(20);

    SmsComponent sms;
    QObject::connect(&sms, &SmsComponent::messageSent, [](int index, int status) {
        std::printf("outcome %d %d\n", index, status);
    });
    if (!sms.start(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(sms.lastError()));
        return 3;
    }
    // The first finds a message's reference in Sent, the second matches its report.
    sms.poll();
    sms.poll();
    sms.stop();
    std::printf("done\n");
    return 0;
}
