/*
 * Plays the server side of an SMTP session on a loopback port, following one script chosen at
 * construction. What the client sends is appended to a log and to a line buffer; each complete
 * line is matched by its first four letters, and the answer goes out at once, in timed pieces or
 * as a flood driven by a timer. There is no thread of its own: sockets and timers run from the
 * event loop of the thread that created the object, so a client in the same thread must let events
 * run while it waits for a reply. One connection is current at a time, and a newer one takes its
 * place.
 */
#include "ScriptedSmtpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

ScriptedSmtpServer::ScriptedSmtpServer(Script script, QObject *parent)
    : QObject(parent)
    , m_script(script)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onNewConnection);
    // Port 0 lets the system pick a free port; port() tells which one it was.
    m_server.listen(QHostAddress::LocalHost, 0);
}

bool ScriptedSmtpServer::peerGone() const
{
    return !m_peer || m_peer->state() == QAbstractSocket::UnconnectedState;
}

void ScriptedSmtpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained. The line
    // state starts afresh for each, while m_received runs on across connections.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_peer = socket;
        m_inData = false;
        m_pending.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::onReadyRead);
        if (m_script == Script::FloodGreeting)
            flood("220 ", QByteArray(64 * 1024, 'x'));
        else if (m_refusedStep == "greeting")
            reply(m_refusal);
        else if (m_script != Script::Silent)
            reply("220 scripted.test ESMTP ready\r\n");
    }
}

void ScriptedSmtpServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket != m_peer)
        return;
    const QByteArray chunk = socket->readAll();
    m_received += chunk;
    m_pending += chunk;
    qsizetype end;
    // A chunk may end in the middle of a line or hold several; an unfinished rest stays in
    // m_pending for the next call.
    while ((end = m_pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_pending.left(end + 2);
        m_pending.remove(0, end + 2);
        handleLine(line);
    }
}

void ScriptedSmtpServer::handleLine(const QByteArray &line)
{
    if (m_script == Script::Silent)
        return;
    // Inside a message a line such as "quit" is text. Only a lone dot leads back to commands, also
    // when the message is refused.
    if (m_inData) {
        if (line == ".\r\n") {
            m_inData = false;
            reply(m_refusedStep == "." ? m_refusal : QByteArray("250 2.0.0 queued as 4711\r\n"));
        }
        return;
    }
    const QByteArray verb = line.left(4).toLower();
    if (!m_refusedStep.isEmpty() && verb == m_refusedStep) {
        reply(m_refusal);
        return;
    }
    if (verb == "helo" && m_script == Script::EndlessReply) {
        QByteArray piece;
        for (int i = 0; i < 1000; ++i)
            piece += "250-scripted.test keeps talking\r\n";
        flood({}, piece);
    } else if (verb == "helo" && m_script == Script::OverlongLine) {
        // 4 + 596 octets and the CRLF, 602 in all, over the 512 that SMTP allows a reply line.
        reply("250 " + QByteArray(596, 'y') + "\r\n");
    } else if (verb == "helo") {
        reply(m_script == Script::SplitReplies ? QByteArray("250-scripted.test greets you\r\n250 at your service\r\n")
                                               : QByteArray("250 scripted.test\r\n"));
    } else if (verb == "mail") {
        if (m_script == Script::DropAfterSender)
            m_peer->disconnectFromHost();
        else
            reply("250 2.1.0 sender ok\r\n");
    } else if (verb == "rcpt") {
        reply(m_script == Script::RefuseRecipient ? QByteArray("550 5.1.1 <nobody@example.org>: no such user\r\n")
                                                  : QByteArray("250 2.1.5 recipient ok\r\n"));
    } else if (verb == "data") {
        m_inData = true;
        reply("354 end data with <CR><LF>.<CR><LF>\r\n");
    } else if (verb == "quit") {
        reply("221 2.0.0 bye\r\n", true);
    } else {
        reply("500 5.5.1 unknown command\r\n");
    }
}

void ScriptedSmtpServer::reply(const QByteArray &text, bool thenClose)
{
    const QPointer<QTcpSocket> peer = m_peer;
    if (m_script != Script::SplitReplies) {
        peer->write(text);
        if (thenClose)
            peer->disconnectFromHost();
        return;
    }
    // Pieces far enough apart to arrive as packets of their own.
    const int pieces = 3;
    // Rounded up so that three pieces cover the text: 37 octets go out as 13, 13 and 11.
    const qsizetype size = (text.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i) {
        const QByteArray piece = text.mid(i * size, size);
        const bool last = i == pieces - 1;
        // The last piece leaves after 120 ms. A second reply within that time would mix with this
        // one, so the client has to wait for each reply. The guarded pointer turns null if the
        // socket is deleted before a timer fires.
        QTimer::singleShot(40 * (i + 1), this, [peer, piece, last, thenClose] {
            if (!peer)
                return;
            peer->write(piece);
            peer->flush();
            if (last && thenClose)
                peer->disconnectFromHost();
        });
    }
}

// Writes `start`, then `piece` again and again while the peer reads, up to 150 MB.
void ScriptedSmtpServer::flood(const QByteArray &start, const QByteArray &piece)
{
    const QPointer<QTcpSocket> peer = m_peer;
    peer->write(start);
    auto *pump = new QTimer(this);
    connect(pump, &QTimer::timeout, this, [this, peer, piece, pump] {
        if (!peer || peer->state() != QAbstractSocket::ConnectedState || m_flooded > 150LL * 1024 * 1024) {
            pump->deleteLater();
            return;
        }
        // Tops up only while less than four pieces wait unsent, so a peer that stops reading does
        // not make the buffer grow without bound.
        if (peer->bytesToWrite() < 4 * piece.size()) {
            peer->write(piece);
            m_flooded += piece.size();
        }
    });
    pump->start(0);
}
