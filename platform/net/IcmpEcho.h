#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// ICMP echo probes to IPv4 hosts. A probe sends one echo request and waits for its reply; many
// probes go out together and share one wait, so a round over many silent hosts costs one
// time-out, not one per host. Everything blocks the calling thread for at most about the
// time-out after the last request has gone out.
namespace IcmpEcho {

// Results of a probe.
constexpr long Answered = 0;   // an echo reply came back
constexpr long NoProbe = -1;   // the address did not parse, or no request could be sent
constexpr long TimedOut = 11010; // no reply within the time-out (the familiar "request timed out")

constexpr int DefaultTimeoutMs = 500;
// The data every probe of the watcher carries.
QByteArray defaultPayload();

enum class SocketKind {
    None,     // no socket could be opened
    Datagram, // the kernel's unprivileged ping socket (net.ipv4.ping_group_range)
    Raw,      // a raw ICMP socket (needs CAP_NET_RAW)
    Any,      // as a request: a ping socket first, a raw socket when the system refuses it
};

struct Options
{
    QByteArray payload = defaultPayload();
    int timeoutMs = DefaultTimeoutMs;
    SocketKind socketKind = SocketKind::Any;
};

// Probes every address and returns one result per address, in input order. Texts that do not
// parse give NoProbe at once and send nothing. `usedSocketKind`, when given, tells which kind of
// socket carried the requests (None when none could be opened).
QList<long> pingAll(const QStringList &addresses, const Options &options = Options(),
                    SocketKind *usedSocketKind = nullptr);

// One probe: a round of one address.
long ping(const QString &address, const Options &options = Options());

// The kind of socket a probe would use now, None when this process cannot probe at all.
SocketKind availableSocketKind();

}
