#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A plain SMTP peer on 127.0.0.1 whose last reply to a message can wait for the test: before
// it answers the final "." it runs beforeAccept(), while the client sits in its reply wait. It
// refuses recipients with 550 when told to.
class HookedSmtpServer : public QObject
{
    Q_OBJECT

public:
    explicit HookedSmtpServer(QObject *parent = nullptr);

    bool listen();
    QString portText() const { return QString::number(m_server.serverPort()); }

    void setRefuseRecipients(bool refuse) { m_refuseRecipients = refuse; }
    void setBeforeAccept(std::function<void()> hook) { m_beforeAccept = std::move(hook); }
    // Runs when a client connects, before the greeting.
    void setOnConnect(std::function<void()> hook) { m_onConnect = std::move(hook); }
    // Every reply (the greeting too) goes out this long after the line it answers: a slow server.
    void setReplyDelayMs(int milliseconds) { m_replyDelayMs = milliseconds; }
    // Greets with "220 " and then floods the connection without a line end until the peer goes.
    void setFloodGreeting(bool flood) { m_flood = flood; }

    int sessions() const { return m_sessions; }
    // The "Subject:" of every message accepted, in order, unfolded.
    const QList<QByteArray> &subjects() const { return m_subjects; }
    // The longest line of any message's data, without its CRLF.
    qsizetype longestLine() const { return m_longestLine; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *peer);
    void handleLine(QTcpSocket *peer, const QByteArray &line);
    void reply(QTcpSocket *peer, const QByteArray &text, bool thenClose = false);

    QTcpServer m_server;
    bool m_refuseRecipients = false;
    std::function<void()> m_beforeAccept;
    std::function<void()> m_onConnect;
    int m_replyDelayMs = 0;
    int m_sessions = 0;
    QList<QByteArray> m_subjects;
    // One session at a time is all the watcher's client opens.
    QByteArray m_pending;
    bool m_inData = false;
    QByteArray m_subject;
    bool m_inSubject = false;
    bool m_flood = false;
    qsizetype m_longestLine = 0;
};
