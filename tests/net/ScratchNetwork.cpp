/*
 * Runs a test body inside a fresh network namespace. The setup functions return shell text, and
 * the two ping socket fragments begin with "&&", so they must follow another command. run() keeps
 * a fixed order on one short-lived thread: unshare, setup, body.
 */
#include "ScratchNetwork.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

QString ScratchNetwork::silentLoopback()
{
    return QStringLiteral("ip link set lo up && echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all");
}

QString ScratchNetwork::answeringAndSilentHosts()
{
    return QStringLiteral("ip link set lo up"
                          " && ip link add sv0 type veth peer name sv1"
                          " && ip link set sv0 arp off"
                          " && ip addr add 10.66.0.1/24 dev sv0"
                          " && ip link set sv0 up && ip link set sv1 up");
}

QString ScratchNetwork::pingSocketsAllowed()
{
    return QStringLiteral(" && echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range");
}

QString ScratchNetwork::pingSocketsRefused()
{
    // The lower bound lies above the upper one, so the range holds no group.
    return QStringLiteral(" && echo '1 0' > /proc/sys/net/ipv4/ping_group_range");
}

QString ScratchNetwork::run(const QString &setup, const std::function<void()> &body)
{
    QString problem;
    std::thread worker([&] {
        // The namespace belongs to this thread alone; the rest of the process stays where it was.
        if (::unshare(CLONE_NEWNET) != 0) {
            problem = QStringLiteral("cannot make a network namespace (needs CAP_SYS_ADMIN): ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        // The braces make the redirection cover the whole && chain instead of its last command.
        const QByteArray command = "{ " + setup.toLocal8Bit() + "; } >/dev/null 2>&1";
        const int status = std::system(command.constData());
        if (status != 0) {
            problem = QStringLiteral("cannot prepare the network namespace with: ") + setup;
            return;
        }
        body();
    });
    // Joining first makes the worker's write to problem visible here and keeps the captured
    // references valid.
    worker.join();
    return problem;
}
