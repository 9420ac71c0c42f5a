/*
 * Plays the server's side of SMTP on loopback. A new connection is greeted, its bytes are gathered
 * in m_pending and cut into lines, and each line is answered according to whether the session is
 * in its commands or in message data. That state belongs to the server object and not to the
 * socket, so a new connection resets it.
 */
#include "HookedSmtpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

HookedSmtpServer::HookedSmtpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HookedSmtpServer::onNewConnection);
}

bool HookedSmtpServer::listen()
{
    // Port 0 lets the system choose a free port, so portText() is of use only after this call.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void HookedSmtpServer::onNewConnection()
{
    while (QTcpSocket *peer = m_server.nextPendingConnection()) {
        ++m_sessions;
        m_pending.clear();
        m_inData = false;
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onReadyRead(peer); });
        connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        if (m_flood) {
            peer->write("220 ");
            // The pump belongs to the server and can outlive the socket, which deletes itself on
            // disconnecting; the guarded pointer then reads as null and the pump stops.
            const QPointer<QTcpSocket> guarded = peer;
            auto *pump = new QTimer(this);
            connect(pump, &QTimer::timeout, this, [guarded, pump, sent = qint64(0)]() mutable {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState || sent > 150LL * 1024 * 1024) {
                    pump->deleteLater();
                    return;
                }
                // Writes more only while under 256 KiB wait unsent, so a slow reader does not make
                // the buffer grow without limit.
                if (guarded->bytesToWrite() < 256 * 1024) {
                    guarded->write(QByteArray(64 * 1024, 'x'));
                    sent += 64 * 1024;
                }
            });
            pump->start(0);
            continue;
        }
        if (m_onConnect)
            m_onConnect();
        reply(peer, "220 127.0.0.1 ready\r\n");
    }
}

void HookedSmtpServer::reply(QTcpSocket *peer, const QByteArray &text, bool thenClose)
{
    const auto send = [peer, text, thenClose] {
        peer->write(text);
        if (thenClose)
            peer->disconnectFromHost();
    };
    // With the socket as context, a delayed reply is dropped if the socket is destroyed first.
    if (m_replyDelayMs > 0)
        QTimer::singleShot(m_replyDelayMs, peer, send);
    else
        send();
}

void HookedSmtpServer::onReadyRead(QTcpSocket *peer)
{
    m_pending += peer->readAll();
    // TCP may deliver part of a line or several at once; an unfinished line stays in m_pending for
    // the next read.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(peer, line);
    }
}

void HookedSmtpServer::handleLine(QTcpSocket *peer, const QByteArray &line)
{
    if (m_inData) {
        m_longestLine = qMax(m_longestLine, line.size());
        // A folded header goes on in lines that start with a blank or tab: "Subject: ab" followed
        // by " cd" is kept as "ab cd".
        if (m_inSubject && (line.startsWith(' ') || line.startsWith('\t'))) {
            m_subject += line;
            return;
        }
        m_inSubject = false;
        if (line == ".") {
            m_inData = false;
            if (m_beforeAccept)
                m_beforeAccept();
            // Added after the hook, so during beforeAccept() subjects() holds only the earlier
            // messages.
            m_subjects << m_subject;
            reply(peer, "250 accepted\r\n");
        } else if (line.startsWith("Subject: ")) {
            m_subject = line.mid(9);
            m_inSubject = true;
        }
        return;
    }
    const QByteArray command = line.left(4).toLower();
    if (command == "rcpt")
        reply(peer, m_refuseRecipients ? "550 no such user here\r\n" : "250 ok\r\n");
    else if (command == "data") {
        m_inData = true;
        m_subject.clear();
        reply(peer, "354 go ahead\r\n");
    } else if (command == "quit") {
        reply(peer, "221 bye\r\n", true);
    } else
        reply(peer, "250 ok\r\n");
}
