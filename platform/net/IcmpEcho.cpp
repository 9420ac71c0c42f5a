/*
 * Sends ICMP echo requests to many IPv4 hosts at once and collects the replies on one socket.
 * pingAll() parses the addresses, splits them into rounds, opens a socket for each round with a
 * usable address and lets a Round do the work. Within a round the sequence number is the index of
 * the address, and that is how accept() finds the result a reply belongs to. Sending and receiving
 * alternate on the calling thread, so the shared state needs no lock.
 */
#include "IcmpEcho.h"

#include "Ipv4Address.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace {

using IcmpEcho::SocketKind;

constexpr quint8 TypeEchoReply = 0;
constexpr quint8 TypeEchoRequest = 8;
constexpr int IcmpHeaderSize = 8;
// Sequence numbers are 16 bits: larger rounds go out in parts of this size.
constexpr qsizetype MaxRequestsPerRound = 65536;
// Room for the replies of a large round before anybody reads them.
constexpr int ReceiveBufferBytes = 1 << 20;

// Owns the descriptor and closes it once. It can be neither copied nor moved, so openSocket()
// builds it in place inside the optional.
class Socket
{
public:
    Socket() = default;
    Socket(int fd, SocketKind kind) : m_fd(fd), m_kind(kind) {}
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    SocketKind kind() const { return m_kind; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    SocketKind m_kind = SocketKind::None;
};

int openIcmpSocket(int type)
{
    // Non-blocking mode lets send() see a full buffer as an error and go on reading replies
    // instead of hanging in the call.
    return ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
}

// A ping socket where the system allows it to this process, otherwise a raw socket.
std::optional<Socket> openSocket(SocketKind wanted)
{
    // Any falls through to the raw attempt when this one fails; a request for one kind never opens
    // the other, and None opens nothing.
    if (wanted == SocketKind::Any || wanted == SocketKind::Datagram) {
        const int fd = openIcmpSocket(SOCK_DGRAM);
        if (fd >= 0)
            return std::make_optional<Socket>(fd, SocketKind::Datagram);
    }
    if (wanted == SocketKind::Any || wanted == SocketKind::Raw) {
        const int fd = openIcmpSocket(SOCK_RAW);
        if (fd >= 0) {
            // A raw socket sees every ICMP message of the host; let only echo replies through.
            icmp_filter filter{};
            // A set bit blocks the ICMP type of that number. The mask is 0xFFFFFFFE, so bit 0 is
            // clear and echo replies pass. accept() checks the type again and does not depend on
            // the filter.
            filter.data = ~(1u << TypeEchoReply);
            (void)::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
            return std::make_optional<Socket>(fd, SocketKind::Raw);
        }
    }
    return std::nullopt;
}

quint16 readBigEndian16(const unsigned char *p)
{
    return quint16((p[0] << 8) | p[1]);
}

void writeBigEndian16(unsigned char *p, quint16 v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v & 0xFF);
}

QByteArray echoRequest(quint16 id, quint16 sequence, const QByteArray &payload)
{
    // The zero bytes matter: the code field must be 0, and the checksum field must be 0 while the
    // sum is taken.
    QByteArray message(IcmpHeaderSize, '\0');
    message += payload;
    auto *p = reinterpret_cast<unsigned char *>(message.data());
    p[0] = TypeEchoRequest;
    writeBigEndian16(p + 4, id);
    writeBigEndian16(p + 6, sequence);
    // The checksum adds the message as 16-bit words and stores the complement. With id 1, sequence
    // 2 and the data "Test" the words 0800, 0001, 0002, 5465 and 7374 add up to CFDC, so 3023 is
    // stored.
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < message.size(); i += 2)
        sum += readBigEndian16(p + i);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (message.size() % 2)
        sum += quint32(p[message.size() - 1]) << 8;
    // One fold may carry again, hence the loop: 1FFFF becomes 10000 and then 0001.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    writeBigEndian16(p + 2, quint16(~sum & 0xFFFF));
    return message;
}

// One round: every request goes out, then all replies are awaited together.
class Round
{
public:
    // Keeps references to all three arguments, so they must outlive the round. The random id lets
    // a raw socket tell this round's replies from those of other pings on the host.
    Round(const Socket &socket, const QList<std::optional<quint32>> &destinations,
          const IcmpEcho::Options &options)
        : m_socket(socket), m_destinations(destinations), m_options(options),
          m_waiting(destinations.size(), false), m_buffer(65536),
          m_id(quint16(QRandomGenerator::system()->generate() & 0xFFFF))
    {
    }

    QList<long> run()
    {
        // Each result starts as NoProbe, becomes TimedOut once its request is sent, and Answered
        // when accept() takes the reply. Whatever stands at the end is the answer.
        QList<long> results(m_destinations.size(), IcmpEcho::NoProbe);
        m_results = &results;
        for (qsizetype i = 0; i < m_destinations.size(); ++i) {
            if (!m_destinations.at(i))
                continue;
            // The slot is marked as waiting before the next read, otherwise a very quick reply
            // would be dropped as unexpected.
            if (send(quint16(i), *m_destinations.at(i))) {
                results[i] = IcmpEcho::TimedOut;
                m_waiting[std::size_t(i)] = true;
                ++m_pending;
            }
            // Read as we go so that a large round does not overflow the receive buffer.
            receiveAvailable();
        }
        // The wait starts after the last request, so earlier hosts get somewhat longer. With a
        // time-out of 0 only replies read while sending count.
        QDeadlineTimer deadline(qMax(0, m_options.timeoutMs));
        while (m_pending > 0) {
            // Recomputed on each pass, so replies or signals that wake poll() do not extend the
            // total wait.
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                break;
            pollfd pfd{m_socket.fd(), POLLIN, 0};
            const int ready = ::poll(&pfd, 1, int(remaining));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0)
                receiveAvailable();
        }
        // The list is a local of this call, so the pointer must not outlast it.
        m_results = nullptr;
        return results;
    }

private:
    // Returns true when the whole message was handed to the kernel. On false the address keeps
    // NoProbe and is not waited for.
    bool send(quint16 sequence, quint32 destination)
    {
        const QByteArray message = echoRequest(m_id, sequence, m_options.payload);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(destination);
        QDeadlineTimer deadline(qMax(0, m_options.timeoutMs));
        for (;;) {
            const ssize_t sent = ::sendto(m_socket.fd(), message.constData(), std::size_t(message.size()),
                                          0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
            if (sent == message.size())
                return true;
            if (sent >= 0)
                return false;
            if (errno == EINTR)
                continue;
            // Other errors, such as an unreachable network, give up on this address at once.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            // Send buffer full: wait for room, but never longer than one time-out.
            receiveAvailable();
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                return false;
            // Waits in slices of at most 10 ms, so that replies keep being read while there is no
            // room to send.
            pollfd pfd{m_socket.fd(), POLLOUT, 0};
            (void)::poll(&pfd, 1, int(qMin<qint64>(remaining, 10)));
        }
    }

    // Drains the socket until nothing is left. The would-block error is the normal way out, and
    // other errors except an interruption end the loop too.
    void receiveAvailable()
    {
        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t got = ::recvfrom(m_socket.fd(), m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The source goes to host byte order because the parsed destinations are kept that
            // way.
            accept(m_buffer.data(), std::size_t(got), ntohl(from.sin_addr.s_addr));
        }
    }

    void accept(const unsigned char *data, std::size_t size, quint32 source)
    {
        if (m_socket.kind() == SocketKind::Raw) {
            // A raw socket hands over the IP header too.
            if (size < 20)
                return;
            // The low four bits give the header length in 32-bit words: a first byte of 0x45 means
            // 5 words, 20 bytes. Options make the header longer, so it cannot be skipped by a
            // fixed size.
            const std::size_t headerSize = std::size_t(data[0] & 0x0F) * 4;
            if (headerSize < 20 || size < headerSize)
                return;
            data += headerSize;
            size -= headerSize;
        }
        if (size < std::size_t(IcmpHeaderSize) || data[0] != TypeEchoReply)
            return;
        // A ping socket only ever receives its own replies; the kernel sets their id itself.
        if (m_socket.kind() == SocketKind::Raw && readBigEndian16(data + 4) != m_id)
            return;
        const quint16 sequence = readBigEndian16(data + 6);
        // The range test must come first, as the number comes from the network. The waiting flag
        // drops duplicates, which would otherwise lower m_pending twice and end the round early.
        if (sequence >= m_destinations.size() || !m_waiting[sequence])
            return;
        // A reply from a different host, as a broadcast request may cause, does not count.
        if (*m_destinations.at(sequence) != source)
            return;
        m_waiting[sequence] = false;
        --m_pending;
        (*m_results)[sequence] = IcmpEcho::Answered;
    }

    const Socket &m_socket;
    const QList<std::optional<quint32>> &m_destinations;
    const IcmpEcho::Options &m_options;
    // True for a request that was sent and is still unanswered; m_pending is the number of true
    // entries and must change along with them.
    std::vector<bool> m_waiting;
    std::vector<unsigned char> m_buffer;
    QList<long> *m_results = nullptr;
    qsizetype m_pending = 0;
    quint16 m_id;
};

}

QByteArray IcmpEcho::defaultPayload()
{
    return QByteArrayLiteral("Test");
}

QList<long> IcmpEcho::pingAll(const QStringList &addresses, const Options &options,
                              SocketKind *usedSocketKind)
{
    QList<long> results;
    results.reserve(addresses.size());
    SocketKind used = SocketKind::None;
    // 70000 addresses make one round of 65536 and one of 4464, each with its own time-out.
    for (qsizetype begin = 0; begin < addresses.size(); begin += MaxRequestsPerRound) {
        const qsizetype count = qMin(MaxRequestsPerRound, addresses.size() - begin);
        QList<std::optional<quint32>> destinations;
        destinations.reserve(count);
        bool anyAddress = false;
        for (qsizetype i = begin; i < begin + count; ++i) {
            destinations.append(parseIpv4Address(addresses.at(i)));
            anyAddress = anyAddress || destinations.last().has_value();
        }
        // A round without a single valid address opens no socket.
        const std::optional<Socket> socket = anyAddress ? openSocket(options.socketKind) : std::nullopt;
        if (!socket) {
            // The whole part is filled in, so that later results stay lined up with their
            // addresses.
            results.append(QList<long>(count, NoProbe));
            continue;
        }
        (void)::setsockopt(socket->fd(), SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes,
                           sizeof ReceiveBufferBytes);
        // With several rounds, the last one that had a socket decides what is reported.
        used = socket->kind();
        results.append(Round(*socket, destinations, options).run());
    }
    if (usedSocketKind)
        *usedSocketKind = used;
    return results;
}

long IcmpEcho::ping(const QString &address, const Options &options)
{
    // One address gives exactly one result, so constFirst() has an element to return.
    return pingAll(QStringList{address}, options).constFirst();
}

IcmpEcho::SocketKind IcmpEcho::availableSocketKind()
{
    // Finds out by opening a socket, which is closed again on return; no request is sent.
    const std::optional<Socket> socket = openSocket(SocketKind::Any);
    return socket ? socket->kind() : SocketKind::None;
}
