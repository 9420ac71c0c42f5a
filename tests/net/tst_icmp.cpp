#include "IcmpEcho.h"
#include "Ipv4Address.h"
#include "ScratchNetwork.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>

#include <optional>

Q_DECLARE_METATYPE(IcmpEcho::SocketKind)

namespace {

using IcmpEcho::SocketKind;

constexpr long Answered = IcmpEcho::Answered;
constexpr long NoProbe = IcmpEcho::NoProbe;
constexpr long TimedOut = IcmpEcho::TimedOut;

QString kindName(SocketKind kind)
{
    switch (kind) {
    case SocketKind::None: return QStringLiteral("none");
    case SocketKind::Datagram: return QStringLiteral("ping socket");
    case SocketKind::Raw: return QStringLiteral("raw socket");
    case SocketKind::Any: return QStringLiteral("any");
    }
    return QString();
}

IcmpEcho::Options withKind(SocketKind kind)
{
    IcmpEcho::Options options;
    options.socketKind = kind;
    return options;
}

}

class TestNet : public QObject
{
    Q_OBJECT

private slots:
    void parseAddress_data();
    void parseAddress();
    void loopbackAnswers();
    void unparsableAddressSendsNothing_data();
    void unparsableAddressSendsNothing();
    void silentHostTimesOut_data();
    void silentHostTimesOut();
    void roundKeepsInputOrder_data();
    void roundKeepsInputOrder();
    void largeRoundLosesNoReply_data();
    void largeRoundLosesNoReply();
    void rawSocketWhenPingSocketsAreRefused_data();
    void rawSocketWhenPingSocketsAreRefused();
};

void TestNet::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected"); // -1: no address
    QTest::addColumn<bool>("sameAsResolver");

    const auto row = [](const char *name, const char *text, qint64 expected, bool same = true) {
        QTest::newRow(name) << QString::fromUtf8(text) << expected << same;
    };
    row("loopback", "127.0.0.1", 0x7F000001);
    row("private", "10.66.0.200", 0x0A4200C8);
    row("zero", "0.0.0.0", 0);
    row("two parts", "127.1", 0x7F000001);
    row("three parts", "10.66.513", 0x0A420201);
    row("one number", "16909060", 0x01020304);
    row("hexadecimal", "0x7f.0.0.0X1", 0x7F000001);
    row("octal", "010.0.0.01", 0x08000001);
    row("trailing blank", "1.2.3.4 ", 0x01020304);
    row("empty", "", -1);
    row("host name", "watch-host", -1);
    row("dotted host name", "host.example", -1);
    row("broadcast", "255.255.255.255", -1);
    row("broadcast as number", "0xffffffff", -1);
    row("byte too large", "1.2.3.256", -1);
    row("last part too large", "1.2.65536", -1);
    row("number too large", "4294967296", -1);
    row("five parts", "1.2.3.4.5", -1);
    row("empty part", "1..3.4", -1);
    row("trailing dot", "1.2.3.", -1);
    row("leading blank", " 1.2.3.4", -1);
    row("octal digit 8", "08.1.1.1", -1);
    row("hex without digits", "0x.1.1.1", -1);
    row("trailing letter", "1.2.3.4x", -1);
    row("sign", "+1.2.3.4", -1);
    row("non-ASCII digit", "\xef\xbc\x91.2.3.4", -1);
    // The resolver ignores whatever follows a blank; a trigger text is the address and nothing else.
    row("words after blank", "1.2.3.4 and more", -1, false);
}

void TestNet::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QFETCH(bool, sameAsResolver);

    const std::optional<quint32> parsed = parseIpv4Address(text);
    QCOMPARE(parsed.has_value() ? qint64(*parsed) : qint64(-1), expected);
    if (sameAsResolver) {
        const in_addr_t resolver = ::inet_addr(text.toLatin1().constData());
        QCOMPARE(resolver == INADDR_NONE ? qint64(-1) : qint64(ntohl(resolver)), expected);
    }
}

void TestNet::loopbackAnswers()
{
    if (IcmpEcho::availableSocketKind() == SocketKind::None)
        QSKIP("this process may open neither a ping socket nor a raw socket "
              "(see net.ipv4.ping_group_range, CAP_NET_RAW)");
    QCOMPARE(IcmpEcho::ping(QStringLiteral("127.0.0.1")), Answered);
}

void TestNet::unparsableAddressSendsNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("host name") << QStringLiteral("localhost");
    QTest::newRow("empty") << QString();
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255");
}

void TestNet::unparsableAddressSendsNothing()
{
    QFETCH(QString, address);
    QCOMPARE(IcmpEcho::ping(address), NoProbe);
    // No socket opened means no request and no wait.
    SocketKind used = SocketKind::Any;
    QCOMPARE(IcmpEcho::pingAll({address, address}, IcmpEcho::Options(), &used),
             QList<long>({NoProbe, NoProbe}));
    QCOMPARE(used, SocketKind::None);
}

void TestNet::silentHostTimesOut_data()
{
    QTest::addColumn<SocketKind>("kind");
    QTest::newRow("any") << SocketKind::Any;
    QTest::newRow("ping socket") << SocketKind::Datagram;
    // On loopback a raw socket also receives its own request, which must not count as a reply.
    QTest::newRow("raw socket") << SocketKind::Raw;
}

void TestNet::silentHostTimesOut()
{
    QFETCH(SocketKind, kind);
    long result = Answered;
    SocketKind used = SocketKind::None;
    qint64 elapsed = 0;
    const QString problem = ScratchNetwork::run(
        ScratchNetwork::silentLoopback() + ScratchNetwork::pingSocketsAllowed(), [&] {
            QElapsedTimer clock;
            clock.start();
            const QList<long> results = IcmpEcho::pingAll({QStringLiteral("127.0.0.1")}, withKind(kind), &used);
            elapsed = clock.elapsed();
            result = results.constFirst();
        });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (used == SocketKind::None)
        QSKIP(qPrintable(QStringLiteral("cannot open a %1 here").arg(kindName(kind))));
    QCOMPARE(result, TimedOut);
    qInfo("silent host over a %s: %lld ms", qPrintable(kindName(used)), elapsed);
}

void TestNet::roundKeepsInputOrder_data()
{
    QTest::addColumn<SocketKind>("kind");
    QTest::newRow("ping socket") << SocketKind::Datagram;
    QTest::newRow("raw socket") << SocketKind::Raw;
}

void TestNet::roundKeepsInputOrder()
{
    QFETCH(SocketKind, kind);
    const QStringList addresses = {
        QStringLiteral("10.66.0.2"), QStringLiteral("127.0.0.1"), QStringLiteral("watch-host"),
        QStringLiteral("10.66.0.3"), QStringLiteral("10.66.0.1"), QString(),
        QStringLiteral("127.0.0.5"), QStringLiteral("10.66.0.200"), QStringLiteral("127.0.0.1"),
    };
    const QList<long> expected = {
        TimedOut, Answered, NoProbe, TimedOut, Answered, NoProbe, Answered, TimedOut, Answered,
    };
    QList<long> results;
    SocketKind used = SocketKind::None;
    const QString problem = ScratchNetwork::run(
        ScratchNetwork::answeringAndSilentHosts() + ScratchNetwork::pingSocketsAllowed(),
        [&] { results = IcmpEcho::pingAll(addresses, withKind(kind), &used); });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (used == SocketKind::None)
        QSKIP(qPrintable(QStringLiteral("cannot open a %1 here").arg(kindName(kind))));
    QCOMPARE(results, expected);
}

void TestNet::largeRoundLosesNoReply_data()
{
    roundKeepsInputOrder_data();
}

void TestNet::largeRoundLosesNoReply()
{
    // More replies than a default receive buffer holds come back before the last request is out.
    QFETCH(SocketKind, kind);
    QStringList addresses;
    for (int i = 0; i < 5000; ++i)
        addresses << QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
    QList<long> results;
    SocketKind used = SocketKind::None;
    const QString problem = ScratchNetwork::run(
        QStringLiteral("ip link set lo up") + ScratchNetwork::pingSocketsAllowed(),
        [&] { results = IcmpEcho::pingAll(addresses, withKind(kind), &used); });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (used == SocketKind::None)
        QSKIP(qPrintable(QStringLiteral("cannot open a %1 here").arg(kindName(kind))));
    QCOMPARE(results, QList<long>(addresses.size(), Answered));
}

void TestNet::rawSocketWhenPingSocketsAreRefused_data()
{
    QTest::addColumn<bool>("pingSocketsAllowed");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
}

void TestNet::rawSocketWhenPingSocketsAreRefused()
{
    QFETCH(bool, pingSocketsAllowed);
    long result = NoProbe;
    SocketKind used = SocketKind::None;
    const QString problem = ScratchNetwork::run(
        QStringLiteral("ip link set lo up")
            + (pingSocketsAllowed ? ScratchNetwork::pingSocketsAllowed() : ScratchNetwork::pingSocketsRefused()),
        [&] { result = IcmpEcho::pingAll({QStringLiteral("127.0.0.1")}, IcmpEcho::Options(), &used).constFirst(); });
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (pingSocketsAllowed)
        QCOMPARE(used, SocketKind::Datagram);
    else
        QCOMPARE(used, SocketKind::Raw); // making the namespace took the privileges a raw socket needs
    QCOMPARE(result, Answered);
}

QTEST_GUILESS_MAIN(TestNet)
#include "tst_icmp.moc"
