// Times one probe round over hosts that never answer, beside fping over the same addresses with
// one try and the same time-out. Everything happens in a network namespace this program makes for
// itself: nothing it sends can leave it.
#include "IcmpEcho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// An odd number, so the median is a measured round: index 2 of the five sorted times.
constexpr int Rounds = 5;

QStringList silentAddresses(int count)
{
    QStringList addresses;
    for (int i = 0; i < count; ++i) {
        const int host = i + 2; // 10.66.0.1 is the namespace's own address
        addresses << QStringLiteral("10.66.%1.%2").arg(host >> 8).arg(host & 0xFF);
    }
    return addresses;
}

bool makeSilentNetwork()
{
    // Moves only the calling thread, but threads and child processes started later inherit the
    // namespace. That is how the shell below and fping come to run in it.
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "cannot make a network namespace (%s); run as root\n", std::strerror(errno));
        return false;
    }
    // A veth link without ARP: frames go out addressed to the link itself and the peer drops them.
    const char *setup = "{ ip link set lo up"
                        " && ip link add sv0 type veth peer name sv1"
                        " && ip link set sv0 arp off"
                        " && ip addr add 10.66.0.1/16 dev sv0"
                        " && ip link set sv0 up && ip link set sv1 up"
                        " && echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range; } >/dev/null 2>&1";
    // The commands are chained with &&, so the first that fails makes the status non-zero. The
    // last one opens ICMP datagram sockets to all groups, which the ping socket measurement needs;
    // the setting belongs to this namespace.
    if (std::system(setup) != 0) {
        std::fprintf(stderr, "cannot prepare the network namespace (needs iproute2 and veth)\n");
        return false;
    }
    return true;
}

// Median and best wall time in milliseconds over a few rounds.
void report(const char *name, const std::function<bool()> &round, double reference = 0)
{
    QList<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        // One failed round drops the whole line, so no median is ever built from fewer rounds.
        if (!round()) {
            std::printf("%-40s failed\n", name);
            return;
        }
        times << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    std::printf("%-40s median %8.1f ms   best %8.1f ms", name, median, times.first());
    // Zero stands for no fping figure, and the ratio is left out.
    if (reference > 0)
        std::printf("   %.2f x fping", median / reference);
    std::printf("\n");
}

double fpingMedian(const QString &fping, const QStringList &arguments)
{
    QList<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.start(fping, arguments);
        // A run that does not start or finish within a minute gives 0, which callers take as no
        // reference. The exit code is not looked at, because fping reports unreachable hosts
        // through it and here every host is silent.
        if (!process.waitForFinished(60000))
            return 0;
        times << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

}

int main(int argc, char *argv[])
{
    // Before Qt starts any thread, so that the whole process lives in the namespace.
    if (!makeSilentNetwork())
        return 2;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int hosts = args.size() > 1 ? args.at(1).toInt() : 200;
    // Text that is no number becomes 0 and is raised to one host.
    const QStringList addresses = silentAddresses(qBound(1, hosts, 60000));

    std::printf("%d silent hosts, one try each, time-out %d ms, %d rounds per line\n",
                int(addresses.size()), IcmpEcho::DefaultTimeoutMs, Rounds);

    const QString fping = QStandardPaths::findExecutable(QStringLiteral("fping"));
    double reference = 0;
    if (fping.isEmpty()) {
        std::printf("fping not found: install it (bench/run does) to compare\n");
    } else {
        // No retries, to match the single try of pingAll(). The 500 is written out here and has to
        // stay equal to IcmpEcho::DefaultTimeoutMs for the comparison to be fair.
        const QStringList common = {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("0"),
                                    QStringLiteral("-t"), QStringLiteral("500")};
        const double defaults = fpingMedian(fping, common + addresses);
        // With -i 1 fping waits only 1 ms between packets, so 200 hosts take about 200 ms to send
        // before the last time-out runs. This faster variant is the preferred reference.
        const double fast = fpingMedian(fping, common + QStringList{QStringLiteral("-i"), QStringLiteral("1")} + addresses);
        std::printf("%-40s median %8.1f ms\n", "fping -r 0 -t 500", defaults);
        std::printf("%-40s median %8.1f ms\n", "fping -r 0 -t 500 -i 1", fast);
        reference = fast > 0 ? fast : defaults;
    }

    const auto roundOver = [&](IcmpEcho::SocketKind kind) {
        // kind is captured by value because it is a parameter that ends with the outer call, while
        // the returned function runs later inside report(). addresses outlives both and is taken
        // by reference.
        return [&addresses, kind] {
            IcmpEcho::Options options;
            options.socketKind = kind;
            IcmpEcho::SocketKind used = IcmpEcho::SocketKind::None;
            const QList<long> results = IcmpEcho::pingAll(addresses, options, &used);
            // The round counts only if a socket was in fact used and every host timed out. A reply
            // or another error from a single host makes it fail, since its time would not be that
            // of silent hosts.
            return used != IcmpEcho::SocketKind::None
                && std::all_of(results.cbegin(), results.cend(),
                               [](long r) { return r == IcmpEcho::TimedOut; });
        };
    };
    report("IcmpEcho::pingAll over a ping socket", roundOver(IcmpEcho::SocketKind::Datagram), reference);
    report("IcmpEcho::pingAll over a raw socket", roundOver(IcmpEcho::SocketKind::Raw), reference);
    return 0;
}
