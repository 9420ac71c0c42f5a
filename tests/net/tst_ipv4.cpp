/*
 * Checks parseIpv4Address against a table of texts and, where a row permits it, against the C
 * library's inet_addr as a second opinion. It then checks that texts without a usable address give
 * NoProbe in ping and pingAll and leave no socket kind in use.
 */
#include "IcmpEcho.h"
#include "Ipv4Address.h"

#include <QtTest>

#include <arpa/inet.h>

#include <optional>

// What needs no privileges: reading a trigger's address, and sending nothing for one that is none.
class TestIpv4 : public QObject
{
    Q_OBJECT

private slots:
    void parseAddress_data();
    void parseAddress();
    void unparsableAddressSendsNothing_data();
    void unparsableAddressSendsNothing();
};

void TestIpv4::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    // Wider than the 32-bit result, so -1 cannot collide with an address such as 0xFFFFFFFE.
    QTest::addColumn<qint64>("expected"); // -1: no address
    QTest::addColumn<bool>("sameAsResolver");

    const auto row = [](const char *name, const char *text, qint64 expected, bool same = true) {
        QTest::newRow(name) << QString::fromUtf8(text) << expected << same;
    };
    row("loopback", "127.0.0.1", 0x7F000001);
    row("private", "10.66.0.200", 0x0A4200C8);
    row("zero", "0.0.0.0", 0);
    // In a short form the last part fills the bytes that are left, so the 1 covers three bytes.
    row("two parts", "127.1", 0x7F000001);
    // 513 is 2 * 256 + 1, which makes the last two bytes 2 and 1.
    row("three parts", "10.66.513", 0x0A420201);
    row("one number", "16909060", 0x01020304);
    row("hexadecimal", "0x7f.0.0.0X1", 0x7F000001);
    // A leading zero means octal: 010 is 8.
    row("octal", "010.0.0.01", 0x08000001);
    row("trailing blank", "1.2.3.4 ", 0x01020304);
    row("empty", "", -1);
    row("host name", "watch-host", -1);
    row("dotted host name", "host.example", -1);
    // inet_addr uses the same value for this address and for failure, so "no address" is the one
    // result on which both sides can agree.
    row("broadcast", "255.255.255.255", -1);
    row("broadcast as number", "0xffffffff", -1);
    row("byte too large", "1.2.3.256", -1);
    // 65535 is the most that the two remaining bytes hold.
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

void TestIpv4::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QFETCH(bool, sameAsResolver);

    const std::optional<quint32> parsed = parseIpv4Address(text);
    QCOMPARE(parsed.has_value() ? qint64(*parsed) : qint64(-1), expected);
    if (sameAsResolver) {
        // inet_addr returns network byte order. ntohl turns it into the host order of the table,
        // after the failure value has been mapped to -1.
        const in_addr_t resolver = ::inet_addr(text.toLatin1().constData());
        QCOMPARE(resolver == INADDR_NONE ? qint64(-1) : qint64(ntohl(resolver)), expected);
    }
}

void TestIpv4::unparsableAddressSendsNothing_data()
{
    QTest::addColumn<QString>("address");
    // A name that a resolver could look up still counts as no address.
    QTest::newRow("host name") << QStringLiteral("localhost");
    QTest::newRow("empty") << QString();
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255");
}

void TestIpv4::unparsableAddressSendsNothing()
{
    QFETCH(QString, address);
    QCOMPARE(IcmpEcho::ping(address), IcmpEcho::NoProbe);
    // No socket opened means no request and no wait.
    IcmpEcho::SocketKind used = IcmpEcho::SocketKind::Any;
    // used starts as Any, so None can come from pingAll alone. The repeated address must give two
    // entries.
    QCOMPARE(IcmpEcho::pingAll({address, address}, IcmpEcho::Options(), &used),
             QList<long>({IcmpEcho::NoProbe, IcmpEcho::NoProbe}));
    QCOMPARE(used, IcmpEcho::SocketKind::None);
}

QTEST_GUILESS_MAIN(TestIpv4)
#include "tst_ipv4.moc"
