#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real SMTP server (aiosmtpd under /usr/bin/python3) on a free loopback port that keeps each
// accepted message in a folder of its own (see smtp_sink.py).
class SmtpSink
{
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    // Before start(): the server refuses recipients as smtp_sink.py's REPLIES say, e.g. "450,450"
    // (the first two "rcpt to:" answered 450, then 250) or "550*" (every one answered 550).
    void setRecipientReplies(const QString &replies) { m_recipientReplies = replies; }
    // Starts the server and waits until it takes connections; false with the reason in error().
    bool start();
    QString error() const { return m_error; }
    QString portText() const { return QString::number(m_port); }

    // What the server kept of message `n` (1-based): "envelope", "data", "headers" or "msgid".
    QByteArray saved(int n, const char *part) const;
    int messageCount() const;
    // Every "rcpt to:" the server was given, answered or refused.
    int recipientCommands() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_recipientReplies;
};
