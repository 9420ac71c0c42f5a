#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A small SMTP peer on 127.0.0.1 that plays one script per test and keeps every byte it got.
class ScriptedSmtpServer : public QObject
{
    Q_OBJECT

public:
    enum class Script {
        AcceptAll,        // a well-behaved server
        RefuseRecipient,  // 550 to "rcpt to:"
        Silent,           // takes the connection, never says a word
        DropAfterSender,  // closes the connection after "mail from:" without a reply
        SplitReplies,     // every reply in several packets, HELO answered with two lines
        FloodGreeting,    // "220 " and then endless text without a line end
        EndlessReply,     // HELO answered with continuation lines that never end
        OverlongLine      // HELO answered with one 600-octet line
    };
    Q_ENUM(Script)

    explicit ScriptedSmtpServer(Script script, QObject *parent = nullptr);

    // Answers one step with `reply` instead of going on: "greeting", "helo", "mail", "rcpt",
    // "data" or "." (the end of the message); a "data" so answered starts no message.
    void refuseAt(const QByteArray &step, const QByteArray &reply)
    {
        m_refusedStep = step;
        m_refusal = reply;
    }

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    // Everything the client sent, in order.
    const QByteArray &received() const { return m_received; }
    int connections() const { return m_connections; }
    // Bytes a flooding script managed to hand to the connection.
    qint64 flooded() const { return m_flooded; }
    bool peerGone() const;

private:
    void onNewConnection();
    void onReadyRead();
    void handleLine(const QByteArray &line);
    void reply(const QByteArray &text, bool thenClose = false);
    void flood(const QByteArray &start, const QByteArray &piece);

    Script m_script;
    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
    QByteArray m_received;
    QByteArray m_pending;
    bool m_inData = false;
    int m_connections = 0;
    qint64 m_flooded = 0;
    QByteArray m_refusedStep;
    QByteArray m_refusal;
};
