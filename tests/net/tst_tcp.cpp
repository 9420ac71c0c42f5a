/*
 * Drives a TcpClient against a QTcpServer in the same process and checks its states, signals and
 * error numbers. connectClient() starts the listener, connects the client and keeps the server's
 * end in m_peer, through which a test plays the remote side. Both ends live on one thread, so data
 * moves while a wait runs the event loop. cleanup() drops server and peer after each test.
 */
#include "ErrorNumberOf.h"
#include "RuntimeError.h"
#include "TcpClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

// Every peer listens on loopback only.
class TestNet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTcpServer> m_server;
    // Owned by m_server, which is the parent of the sockets it hands out, so it must not be
    // deleted here or used after the server is gone.
    QTcpSocket *m_peer = nullptr;

    void listen()
    {
        m_server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port, which connectClient() then reads from
        // serverPort().
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }

    // Connects the client and waits for the server side of the connection.
    void connectClient(TcpClient &client)
    {
        listen();
        client.setRemoteHost(QStringLiteral("127.0.0.1"));
        client.setRemotePort(QString::number(m_server->serverPort()));
        QSignalSpy connected(&client, &TcpClient::connected);
        client.connectRemote();
        QVERIFY(connected.wait());
        QCOMPARE(client.state(), int(TcpClient::Connected));
        // The event loop run for the client's signal may have accepted the connection already.
        // Waiting for a new one would then run into the 5 second limit.
        if (!m_server->hasPendingConnections())
            QVERIFY(m_server->waitForNewConnection(5000));
        m_peer = m_server->nextPendingConnection();
        QVERIFY(m_peer);
    }

private slots:
    void cleanup()
    {
        // Cleared before the reset, which deletes the socket it points to.
        m_peer = nullptr;
        m_server.reset();
    }

    void sendsTextToPeer()
    {
        TcpClient client;
        connectClient(client);
        QCOMPARE(client.remoteHost(), QStringLiteral("127.0.0.1"));
        client.sendData(QStringLiteral("HELO Leitstand\r\n"));
        QByteArray got;
        // The condition is evaluated repeatedly, and each pass adds what has arrived since the
        // last one. A text that comes in parts is therefore complete once it ends in CRLF.
        QTRY_VERIFY((got += m_peer->readAll()).endsWith("\r\n"));
        QCOMPARE(got, QByteArray("HELO Leitstand\r\n"));
        client.close();
        QCOMPARE(client.state(), int(TcpClient::Closed));
    }

    void dataArrivesAcrossSplitPackets()
    {
        TcpClient client;
        connectClient(client);
        QByteArray received;
        QList<qint64> totals;
        // getData() empties the buffer, so the next total counts new bytes only and is compared
        // with bytesAvailable() before they are taken.
        connect(&client, &TcpClient::dataArrival, &client, [&](qint64 total) {
            totals << total;
            QCOMPARE(total, client.bytesAvailable());
            received += client.getData().toUtf8();
        });
        const QList<QByteArray> pieces{"2", "20 mail.loc", "al ready\r", "\n"};
        for (const QByteArray &piece : pieces) {
            m_peer->write(piece);
            m_peer->flush();
            // No event loop has run since the write, so this is still the count without the
            // current piece. For the second piece it is 1, and the wait ends at 1 + 11 = 12.
            // Waiting after each piece keeps it from merging with the next.
            const qsizetype before = received.size();
            QTRY_VERIFY(received.size() == before + piece.size());
        }
        QCOMPARE(received, QByteArray("220 mail.local ready\r\n"));
        // The exact number of signals is left open, but more than one shows that the text came in
        // parts.
        QVERIFY(totals.size() >= 2);
        QCOMPARE(client.getData(), QString());
    }

    void unreadDataIsKeptUntilGetData()
    {
        TcpClient client;
        connectClient(client);
        QSignalSpy arrival(&client, &TcpClient::dataArrival);
        m_peer->write("250 ok\r\n");
        QTRY_COMPARE(client.bytesAvailable(), qint64(8));
        // The eight bytes may be announced by more than one signal, so the last one carries the
        // full total.
        QCOMPARE(arrival.last().at(0).toLongLong(), qint64(8));
        QCOMPARE(client.getData(), QStringLiteral("250 ok\r\n"));
        QCOMPARE(client.bytesAvailable(), qint64(0));
    }

    void peerDisconnectLeavesClosingState()
    {
        TcpClient client;
        connectClient(client);
        QSignalSpy closed(&client, &TcpClient::peerClosed);
        QSignalSpy errors(&client, &TcpClient::error);
        m_peer->write("221 bye\r\n");
        m_peer->disconnectFromHost();
        QVERIFY(closed.wait());
        QCOMPARE(client.state(), int(TcpClient::Closing));
        // What arrived before the disconnect can still be read in the Closing state.
        QCOMPARE(client.getData(), QStringLiteral("221 bye\r\n"));
        QCOMPARE(errors.count(), 0);
        // Sending is refused from here on, although the state is not Closed until close() is
        // called.
        QCOMPARE(errorNumberOf([&] { client.sendData(QStringLiteral("quit\r\n")); }), long(TcpError::WrongState));
        client.close();
        QCOMPARE(client.state(), int(TcpClient::Closed));
    }

    void refusedConnectionRaisesError()
    {
        listen();
        // Read before close(), because serverPort() gives 0 once the server no longer listens.
        const quint16 port = m_server->serverPort();
        m_server->close(); // nobody listens there any more
        TcpClient client;
        client.setRemoteHost(QStringLiteral("127.0.0.1"));
        client.setRemotePort(QString::number(port));
        QSignalSpy errors(&client, &TcpClient::error);
        client.connectRemote();
        QVERIFY(errors.wait());
        // The signal carries the number first and the text second.
        QCOMPARE(errors.first().at(0).toInt(), TcpError::ConnectionRefused);
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Connection is forcefully rejected"));
        QCOMPARE(client.state(), int(TcpClient::Error));
        client.close();
        QCOMPARE(client.state(), int(TcpClient::Closed));
    }

    void misuseThrows_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("connectFirst");
        QTest::addColumn<bool>("sendInstead");
        QTest::addColumn<long>("number");
        QTest::newRow("port is no number") << QStringLiteral("smtp") << false << false << ErrorNumber::InvalidPropertyValue;
        QTest::newRow("port out of range") << QStringLiteral("70000") << false << false << ErrorNumber::InvalidPropertyValue;
        QTest::newRow("send while closed") << QStringLiteral("25") << false << true << long(TcpError::WrongState);
        // The port stays empty because connectClient() sets the real one.
        QTest::newRow("connect while connected") << QString() << true << false << long(TcpError::InvalidOperation);
    }

    void misuseThrows()
    {
        QFETCH(QString, port);
        QFETCH(bool, connectFirst);
        QFETCH(bool, sendInstead);
        QFETCH(long, number);
        TcpClient client;
        if (connectFirst)
            connectClient(client);
        else {
            client.setRemoteHost(QStringLiteral("127.0.0.1"));
            client.setRemotePort(port);
        }
        // The setters ran outside errorNumberOf, so an unusable port is expected to be accepted
        // there and reported by connectRemote().
        QCOMPARE(errorNumberOf([&] {
                     if (sendInstead)
                         client.sendData(QStringLiteral("x"));
                     else
                         client.connectRemote();
                 }),
                 number);
    }
};

QTEST_GUILESS_MAIN(TestNet)
#include "tst_tcp.moc"
