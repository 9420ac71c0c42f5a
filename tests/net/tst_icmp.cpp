/*
 * Checks ICMP echo rounds against answering, silent and unparsable addresses, mostly inside a
 * scratch network namespace. The namespace tests pass ScratchNetwork::run a lambda that stores
 * results in captured locals, and a returned problem text turns into a skip before anything is
 * compared. The data functions choose the socket kind or the ping socket setting, and pingAll
 * reports through its last argument which kind it used.
 */
#include "IcmpEcho.h"
#include "ScratchNetwork.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(IcmpEcho::SocketKind)

namespace {

using IcmpEcho::SocketKind;

// Typed long to match the QList<long> that holds the results of a round.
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
    // Reached for a value outside the enumerators. Without a default label the compiler can still
    // warn when a new kind is missing above.
    return QString();
}

IcmpEcho::Options withKind(SocketKind kind)
{
    IcmpEcho::Options options;
    options.socketKind = kind;
    return options;
}

}

class TestIcmp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loopbackAnswers();
    void silentHostTimesOut_data();
    void silentHostTimesOut();
    void roundKeepsInputOrder_data();
    void roundKeepsInputOrder();
    void largeRoundLosesNoReply_data();
    void largeRoundLosesNoReply();
    void rawSocketWhenPingSocketsAreRefused_data();
    void rawSocketWhenPingSocketsAreRefused();
};

// Without a socket of its own and without a network of its own the suite can probe nothing: it
// is skipped as a whole, and CTest reports it so (alarm_add_test), never as passed.
void TestIcmp::initTestCase()
{
    // The namespace is tried when no socket can be opened here, because inside a namespace of its
    // own the thread may still get one. One of the two is enough to run the suite.
    if (IcmpEcho::availableSocketKind() == SocketKind::None
        && !ScratchNetwork::run(QStringLiteral("true"), [] {}).isEmpty())
        QSKIP("no privileges for ICMP: neither a ping or raw socket (net.ipv4.ping_group_range, CAP_NET_RAW) "
              "nor a network namespace of the test's own");
}

void TestIcmp::loopbackAnswers()
{
    // This test pings in the process's own network, so a working namespace does not help it and
    // the socket is checked again.
    if (IcmpEcho::availableSocketKind() == SocketKind::None)
        QSKIP("this process may open neither a ping socket nor a raw socket "
              "(see net.ipv4.ping_group_range, CAP_NET_RAW)");
    QCOMPARE(IcmpEcho::ping(QStringLiteral("127.0.0.1")), Answered);
}

void TestIcmp::silentHostTimesOut_data()
{
    QTest::addColumn<SocketKind>("kind");
    QTest::newRow("any") << SocketKind::Any;
    QTest::newRow("ping socket") << SocketKind::Datagram;
    // On loopback a raw socket also receives its own request, which must not count as a reply.
    QTest::newRow("raw socket") << SocketKind::Raw;
}

void TestIcmp::silentHostTimesOut()
{
    QFETCH(SocketKind, kind);
    // Starts with a value the comparison below rejects, so the test passes on what the body stored
    // and not on a leftover.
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
    // The problem text comes first: if the body did not run, used is still None, and the next
    // check would blame the socket for it.
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (used == SocketKind::None)
        QSKIP(qPrintable(QStringLiteral("cannot open a %1 here").arg(kindName(kind))));
    QCOMPARE(result, TimedOut);
    qInfo("silent host over a %s: %lld ms", qPrintable(kindName(used)), elapsed);
}

void TestIcmp::roundKeepsInputOrder_data()
{
    QTest::addColumn<SocketKind>("kind");
    QTest::newRow("ping socket") << SocketKind::Datagram;
    QTest::newRow("raw socket") << SocketKind::Raw;
}

void TestIcmp::roundKeepsInputOrder()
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

void TestIcmp::largeRoundLosesNoReply_data()
{
    roundKeepsInputOrder_data();
}

void TestIcmp::largeRoundLosesNoReply()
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
    // The list comparison covers the length too: one Answered for each address.
    QCOMPARE(results, QList<long>(addresses.size(), Answered));
}

void TestIcmp::rawSocketWhenPingSocketsAreRefused_data()
{
    QTest::addColumn<bool>("pingSocketsAllowed");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
}

void TestIcmp::rawSocketWhenPingSocketsAreRefused()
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
    // The round ran with default options, so used shows which kind was picked: a ping socket where
    // the group range permits it, a raw socket otherwise.
    if (pingSocketsAllowed)
        QCOMPARE(used, SocketKind::Datagram);
    else
        QCOMPARE(used, SocketKind::Raw); // making the namespace took the privileges a raw socket needs
    QCOMPARE(result, Answered);
}

QTEST_GUILESS_MAIN(TestIcmp)
#include "tst_icmp.moc"
