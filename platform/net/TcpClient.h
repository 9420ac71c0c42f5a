#pragma once

#include "ErrorNumbers.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// A TCP client in the role of the socket control the watcher's mail session was written on:
// remote host and port as plain properties, a numeric state, text out, text in through an
// arrival event, and an error event with number and description.
//
// State numbers (state()):
//   0 closed, 4 resolving host, 6 connecting, 7 connected, 8 closing (the peer closed the
//   connection; call close() to get back to 0), 9 error (after error(); close() resets it).
// 1, 2, 3 and 5 exist for completeness and are never reported by a client connection.
//
// Misuse (connecting while not closed, sending while not connected, a port that is no number)
// throws RuntimeError with the numbers in TcpError.
class TcpClient : public QObject
{
    Q_OBJECT

public:
    enum State {
        Closed = 0,
        Open = 1,
        Listening = 2,
        ConnectionPending = 3,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
        Error = 9
    };

    explicit TcpClient(QObject *parent = nullptr);
    ~TcpClient() override;

    QString remoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString &host) { m_remoteHost = host; }
    // The port as text, as the settings store it; checked when connecting.
    QString remotePort() const { return m_remotePort; }
    void setRemotePort(const QString &port) { m_remotePort = port; }
    // 0 lets the system choose the local port.
    quint16 localPort() const { return m_localPort; }
    void setLocalPort(quint16 port) { m_localPort = port; }

    int state() const;

    // Starts connecting to remoteHost:remotePort; the outcome arrives as connected() or error().
    void connectRemote();
    // Drops the connection and any unread data; the state is 0 afterwards, whatever it was.
    void close();
    // Queues the text (UTF-8) for sending. Throws when not connected.
    void sendData(const QString &text);
    void sendBytes(const QByteArray &bytes);
    // Everything received since the last call, as text (UTF-8); empties the buffer.
    QString getData();
    QByteArray getBytes();
    qint64 bytesAvailable() const { return m_received.size(); }

signals:
    void connected();
    // bytesTotal: the unread bytes now waiting for getData().
    void dataArrival(qint64 bytesTotal);
    // The peer closed the connection (state 8).
    void peerClosed();
    void error(int number, const QString &description);

private:
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    void dropSocket();

    QTcpSocket *m_socket = nullptr;
    QString m_remoteHost;
    QString m_remotePort;
    quint16 m_localPort = 0;
    QByteArray m_received;
    bool m_failed = false;
    bool m_peerClosed = false;
};
