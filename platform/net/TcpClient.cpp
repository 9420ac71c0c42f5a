/*
 * Runs one TCP connection at a time on Qt's event loop and reports progress through signals.
 * connectRemote() creates the socket, onReadyRead() collects bytes in m_received until a getter
 * takes them, and dropSocket() ends it all. state() is worked out from two flags and the socket,
 * not stored. After an error or a close by the peer the flags stay set, so close() has to be
 * called before the next connectRemote().
 */
#include "TcpClient.h"

#include "RuntimeError.h"

#include <QTcpSocket>

namespace {

const QString source = QStringLiteral("TcpClient");

struct Translated
{
    int number;
    QString description;
};

Translated translate(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return {TcpError::ConnectionRefused, QStringLiteral("Connection is forcefully rejected")};
    case QAbstractSocket::HostNotFoundError:
        return {TcpError::HostNotFound, QStringLiteral("Authoritative answer: Host not found")};
    case QAbstractSocket::SocketTimeoutError:
        return {TcpError::TimedOut, QStringLiteral("Connection timed out")};
    case QAbstractSocket::NetworkError:
        return {TcpError::ConnectionAborted, QStringLiteral("Connection is aborted due to timeout or other failure")};
    case QAbstractSocket::RemoteHostClosedError:
        return {TcpError::ConnectionReset, QStringLiteral("Connection is reset by remote side")};
    // Errors without a case of their own share one general number.
    default:
        return {TcpError::Unspecified, QStringLiteral("Unexpected socket error")};
    }
}

}

TcpClient::TcpClient(QObject *parent)
    : QObject(parent)
{
}

TcpClient::~TcpClient()
{
    dropSocket();
}

int TcpClient::state() const
{
    // The flags go before the socket's own state, which would read as Closed after a failure or
    // once the peer has gone.
    if (m_failed)
        return Error;
    if (m_peerClosed)
        return Closing;
    if (!m_socket)
        return Closed;
    switch (m_socket->state()) {
    case QAbstractSocket::HostLookupState:
        return ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        return Connected;
    case QAbstractSocket::ClosingState:
        return Closing;
    default:
        return Closed;
    }
}

void TcpClient::connectRemote()
{
    if (state() != Closed)
        throw RuntimeError(TcpError::InvalidOperation, QStringLiteral("Invalid operation at current state"), source);
    bool ok = false;
    // The port is kept as text: blanks around it are accepted, while "0", "70000" and "abc" are
    // refused.
    const uint port = m_remotePort.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || m_remoteHost.trimmed().isEmpty())
        throw RuntimeError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"), source);

    m_received.clear();
    m_socket = new QTcpSocket(this);
    // The signals are connected before connectToHost(), so that none of them can be missed.
    connect(m_socket, &QTcpSocket::connected, this, &TcpClient::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpClient::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpClient::onDisconnected);
    // Port 0 leaves the choice of the local port to the system.
    if (m_localPort != 0)
        m_socket->bind(m_localPort);
    m_socket->connectToHost(m_remoteHost.trimmed(), static_cast<quint16>(port));
}

void TcpClient::close()
{
    dropSocket();
    // Bytes that were received but not fetched are lost here.
    m_received.clear();
    m_failed = false;
    m_peerClosed = false;
}

void TcpClient::sendData(const QString &text)
{
    sendBytes(text.toUtf8());
}

void TcpClient::sendBytes(const QByteArray &bytes)
{
    if (state() != Connected)
        throw RuntimeError(TcpError::WrongState,
                           QStringLiteral("Wrong protocol or connection state for the requested transaction or request"),
                           source);
    // write() queues the bytes and returns; they go out as the event loop runs.
    m_socket->write(bytes);
}

QString TcpClient::getData()
{
    return QString::fromUtf8(getBytes());
}

QByteArray TcpClient::getBytes()
{
    QByteArray out;
    // The swap hands over the whole buffer and leaves it empty, so a second call returns nothing
    // until more data arrives.
    out.swap(m_received);
    return out;
}

void TcpClient::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty())
        return;
    m_received += chunk;
    // Reports all unread bytes, not just the new ones: 50 bytes arriving on top of 100 unread give
    // 150.
    emit dataArrival(m_received.size());
}

void TcpClient::onSocketError()
{
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError e = m_socket->error();
    // A peer that ends the conversation is a normal close, reported by onDisconnected().
    if (e == QAbstractSocket::RemoteHostClosedError)
        return;
    // Set before the signal, so a slot that asks state() sees Error. It also keeps
    // onDisconnected() from reporting the same connection as closed by the peer.
    m_failed = true;
    const Translated t = translate(e);
    emit error(t.number, t.description);
}

void TcpClient::onDisconnected()
{
    if (!m_socket || m_failed)
        return;
    // Whatever arrived with the closing segment is still readable.
    onReadyRead();
    m_peerClosed = true;
    emit peerClosed();
}

void TcpClient::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *s = m_socket;
    // Cleared first, so that the handlers' null checks hold from here on.
    m_socket = nullptr;
    // Must precede abort(), which can emit disconnected and would make our own close look like one
    // by the peer.
    s->disconnect(this);
    s->abort();
    // Deletion waits for the event loop, because this may run inside a slot called by that very
    // socket.
    s->deleteLater();
}
