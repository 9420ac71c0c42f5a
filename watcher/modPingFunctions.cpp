/*
 * Probes hosts with ICMP echo requests, either one at a time or as a round sent together. A
 * PingRound sends its probes in the constructor, stores the results per address and then makes
 * itself the active round. Ping asks that round first and sends a request of its own only when the
 * round has nothing left for the address. The active round is one process-wide pointer.
 */
#include "modPingFunctions.h"

#include "IcmpEcho.h"
#include "Ipv4Address.h"
#include "Procedure.h"

namespace {

PingRound *&activeRound()
{
    // Returned by reference so that the constructor and destructor of PingRound can replace the
    // pointer itself.
    static PingRound *round = nullptr;
    return round;
}

IcmpEcho::Options probeOptions(const QString &dataToSend)
{
    IcmpEcho::Options options;
    options.payload = dataToSend.toLatin1();
    options.timeoutMs = IcmpEcho::DefaultTimeoutMs;
    options.socketKind = IcmpEcho::SocketKind::Any;
    return options;
}

}

PingRound::PingRound(const QStringList &addresses, const QString &sDataToSend)
    : m_data(sDataToSend), m_previous(activeRound())
{
    if (!addresses.isEmpty()) {
        const QList<long> results = IcmpEcho::pingAll(addresses, probeOptions(sDataToSend));
        // An address listed twice gets two entries, in list order; the size check stops at the
        // shorter list.
        for (qsizetype i = 0; i < addresses.size() && i < results.size(); ++i)
            m_results[addresses.at(i)].append(results.at(i));
    }
    // Restored to m_previous by the destructor, so nested rounds must end in reverse order of
    // their creation.
    activeRound() = this;
}

PingRound::~PingRound()
{
    activeRound() = m_previous;
}

bool PingRound::take(const QString &address, const QString &dataToSend, long &result)
{
    if (dataToSend != m_data)
        return false;
    const auto it = m_results.find(address);
    if (it == m_results.end() || it->isEmpty())
        return false;
    // Each result is handed out once: with an address listed twice, the third Ping probes anew.
    result = it->takeFirst();
    return true;
}

PingRound *PingRound::active()
{
    return activeRound();
}

long Ping(const QString &sAddress, const QString &sDataToSend, ICMP_ECHO_REPLY &ECHO)
{
    Procedure proc("[modPingFunctions] Public Function Ping(sAddress As String,sDataToSend As String,ECHO As "
                   "ICMP_ECHO_REPLY) As Long",
                   {CallParam::object("ECHO"), {"sDataToSend", sDataToSend}, {"sAddress", sAddress}});
    long result = IcmpEcho::NoProbe;
    proc.run([&] {
        const std::optional<quint32> address = parseIpv4Address(sAddress);
        if (!address)
            return;
        long status = IcmpEcho::NoProbe;
        PingRound *round = PingRound::active();
        if (!round || !round->take(sAddress, sDataToSend, status))
            status = IcmpEcho::ping(sAddress, probeOptions(sDataToSend));
        if (status == IcmpEcho::NoProbe)
            return;
        // Reached only with a real status; the early returns above leave the caller's ECHO as it
        // was.
        ECHO.Address = *address;
        ECHO.Status = static_cast<quint32>(status);
        ECHO.RoundTripTime = 0;
        result = status;
    });
    return result;
}

bool SocketsInitialize()
{
    Procedure proc("[modPingFunctions] Public Function SocketsInitialize() As Boolean");
    bool result = false;
    proc.run([&] { result = true; });
    return result;
}

void SocketsCleanup()
{
    Procedure proc("[modPingFunctions] Public Sub SocketsCleanup()");
    proc.run([] {});
}
