/*
 * Runs aiosmtpd as a child process and reads back what its handler wrote. The two sides share
 * nothing but a temporary folder: numbered files for each message and one log of the recipient
 * commands. start() has to succeed before the readers can return anything, and as they look at the
 * disk on each call, their results grow while the server runs.
 */
#include "SmtpSink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

SmtpSink::SmtpSink() = default;

SmtpSink::~SmtpSink()
{
    // Asks the server to end and kills it if five seconds are not enough, so it is gone before the
    // members, the folder among them, are destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SmtpSink::start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            m_error = QStringLiteral("no free port");
            return false;
        }
        // The probe closes at the end of this block, which frees the port for the server to bind.
        m_port = probe.serverPort();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(SMTP_SINK_DIR));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                          QStringLiteral("127.0.0.1:") + portText(), QStringLiteral("-c"),
                          QStringLiteral("smtp_sink.SavingHandler"), m_folder.path()};
    if (!m_recipientReplies.isEmpty())
        arguments << m_recipientReplies;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // An early end, such as a failed Python import, is reported at once with the process
        // output instead of running into the deadline.
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("aiosmtpd ended: ") + QString::fromUtf8(m_process.readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        // A started process need not listen yet; only a connection that succeeds proves it.
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("aiosmtpd did not listen: ") + QString::fromUtf8(m_process.readAll());
    return false;
}

QByteArray SmtpSink::saved(int n, const char *part) const
{
    // Message 1, part "data" is the file "1.data"; a missing file reads as an empty array.
    QFile f(QDir(m_folder.path()).filePath(QString::number(n) + u'.' + QString::fromLatin1(part)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int SmtpSink::messageCount() const
{
    return static_cast<int>(QDir(m_folder.path()).entryList({QStringLiteral("*.data")}, QDir::Files).size());
}

int SmtpSink::recipientCommands() const
{
    QFile f(QDir(m_folder.path()).filePath(QStringLiteral("rcpt.log")));
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
}
