#include "modEMail.h"

#include "ModalSeam.h"
#include "Procedure.h"
#include "SmtpReply.h"
#include "SmtpText.h"
#include "TcpClient.h"
#include "modSVGlobal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <exception>

namespace {

const QString crlf = QStringLiteral("\r\n");

int &replyWaitMs()
{
    static int value = DefaultSmtpReplyWaitMs;
    return value;
}

// The control of the session in progress, for WaitFor to see the connection end.
TcpClient *g_session = nullptr;

class SessionScope
{
public:
    explicit SessionScope(TcpClient &client) : m_previous(g_session) { g_session = &client; }
    ~SessionScope() { g_session = m_previous; }
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;

private:
    TcpClient *m_previous;
};

// The reply being received, as the peer sent it; gSMTPResponse holds the same as text. Once a
// reply broke its length limits the rest of the session's data is dropped unread.
QByteArray g_reply;
bool g_replyTooLong = false;

// Why the session's last wait ended: whether the server may still take the message later.
enum class WaitEnd { Arrived, TryLater, Refused };
WaitEnd g_waitEnd = WaitEnd::Arrived;

// A reply code "4yz".
bool isTransientReply(const QString &reply)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return reply.size() >= 3 && reply.at(0) == u'4' && digit(reply.at(1)) && digit(reply.at(2));
}

void clearReply()
{
    g_reply.clear();
    g_replyTooLong = false;
    gSMTPResponse.clear();
}

SmtpReply::Status replyStatus()
{
    return g_replyTooLong ? SmtpReply::Status::TooLong : SmtpReply::examine(g_reply);
}

bool connectionAlive(const TcpClient *client)
{
    if (!client)
        return true;
    const int state = client->state();
    return state == TcpClient::ResolvingHost || state == TcpClient::HostResolved || state == TcpClient::Connecting
        || state == TcpClient::Connected;
}

// Lets the event loop run until the control reports something or `ms` have passed. The short
// cap keeps an eye on the reply buffer should it be filled some other way.
void yieldForNews(TcpClient *client, qint64 ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (client) {
        QObject::connect(client, &TcpClient::dataArrival, &loop, &QEventLoop::quit);
        QObject::connect(client, &TcpClient::peerClosed, &loop, &QEventLoop::quit);
        QObject::connect(client, &TcpClient::error, &loop, &QEventLoop::quit);
        QObject::connect(client, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    timer.start(static_cast<int>(std::clamp<qint64>(ms, 1, 250)));
    loop.exec();
}

void showWaitError(const QString &text)
{
    ModalSeam::msgBox(text, MsgBoxStyle::Information | MsgBoxStyle::OKOnly, QStringLiteral("Error"));
}

// Ends the session on any path: a "quit" to a server still listening (given a moment to leave
// the socket before it is dropped), then the connection closed.
void endSession(TcpClient &client, bool quitSent)
{
    try {
        if (!quitSent && client.state() == TcpClient::Connected) {
            clearReply();
            client.sendData(QStringLiteral("quit") + crlf);
            QElapsedTimer waited;
            waited.start();
            const qint64 grace = std::min(smtpReplyWaitMs(), 2000);
            while (replyStatus() == SmtpReply::Status::Incomplete && client.state() == TcpClient::Connected
                   && waited.elapsed() < grace)
                yieldForNews(&client, grace - waited.elapsed());
        }
    } catch (const std::exception &) {
        // The connection is going anyway.
    }
    client.close();
    clearReply();
}

}

int smtpReplyWaitMs()
{
    return replyWaitMs();
}

void setSmtpReplyWaitMs(int milliseconds)
{
    replyWaitMs() = milliseconds > 0 ? milliseconds : DefaultSmtpReplyWaitMs;
}

MailOutcome SendEmail(TcpClient &WinSock, const QString &MailServerName, const QString &ServerPort,
                      const QString &SMTPAccount, const QString &FromName, const QString &FromEmailAddress,
                      const QString &ToName, const QString &ToEmailAddress, const QString &EmailSubject,
                      const QString &EmailBodyOfMessage)
{
    Procedure proc("[modEMail] Sub SendEmail(WinSock As Control, MailServerName As String, ServerPort As String, "
                   "SMTPAccount As String, FromName As String, FromEmailAddress As String, ToName As String, "
                   "ToEmailAddress As String, EmailSubject As String, EmailBodyOfMessage As String)",
                   {{"EmailBodyOfMessage", EmailBodyOfMessage},
                    {"EmailSubject", EmailSubject},
                    {"ToEmailAddress", ToEmailAddress},
                    {"ToName", ToName},
                    {"FromEmailAddress", FromEmailAddress},
                    {"FromName", FromName},
                    {"SMTPAccount", SMTPAccount},
                    {"ServerPort", ServerPort},
                    {"MailServerName", MailServerName},
                    CallParam::object("WinSock")});
    bool accepted = false;
    bool busy = false;
    bool ownsConnection = false;
    bool connectStarted = false;
    bool quitSent = false;
    proc.run([&] {
        WinSock.setLocalPort(0);
        if (WinSock.state() != TcpClient::Closed) {
            // Another session is using the control.
            busy = true;
            ModalSeam::msgBox(QString::number(WinSock.state()), MsgBoxStyle::OKOnly);
            return;
        }
        // Without a recipient a server would take "rcpt to:<>" and the e-mail would count as sent.
        if (!SmtpText::isValidAddress(ToEmailAddress))
            return;
        ownsConnection = true;
        g_waitEnd = WaitEnd::Arrived;

        const QString mailFrom = QStringLiteral("mail from:<") + SmtpText::address(FromEmailAddress) + u'>' + crlf;
        const QString rcptTo = QStringLiteral("rcpt to:<") + SmtpText::address(ToEmailAddress) + u'>' + crlf;
        const QString header = SmtpText::headerField(QStringLiteral("From"), SmtpText::mailbox(FromName, FromEmailAddress)) + crlf
            + SmtpText::headerField(QStringLiteral("Date"), SmtpText::dateText(QDateTime::currentDateTime())) + crlf
            + SmtpText::headerField(QStringLiteral("Message-ID"),
                                    SmtpText::messageId(QDateTime::currentDateTimeUtc(),
                                                        SmtpText::messageIdDomain(FromEmailAddress, SMTPAccount)))
            + crlf + QStringLiteral("X-Mailer: Cindrel Mailer v 2.x") + crlf
            + SmtpText::headerField(QStringLiteral("To"), SmtpText::mailbox(ToName, ToEmailAddress)) + crlf
            + SmtpText::headerField(QStringLiteral("Subject"), SmtpText::headerValue(EmailSubject)) + crlf;
        const QString bodyLine = SmtpText::dataBody(EmailBodyOfMessage) + crlf;

        const SessionScope session(WinSock);
        clearReply();
        WinSock.setRemoteHost(MailServerName);
        WinSock.setRemotePort(ServerPort);
        WinSock.connectRemote();
        connectStarted = true;
        if (!WaitFor(QStringLiteral("220")))
            return;
        WinSock.sendData(QStringLiteral("HELO ") + SmtpText::singleLine(SMTPAccount) + crlf);
        if (!WaitFor(QStringLiteral("250")))
            return;
        WinSock.sendData(mailFrom);
        if (!WaitFor(QStringLiteral("250")))
            return;
        WinSock.sendData(rcptTo);
        if (!WaitFor(QStringLiteral("250")))
            return;
        WinSock.sendData(QStringLiteral("data") + crlf);
        if (!WaitFor(QStringLiteral("354")))
            return;
        WinSock.sendData(header + crlf);
        WinSock.sendData(bodyLine + crlf);
        WinSock.sendData(QStringLiteral(".") + crlf);
        if (!WaitFor(QStringLiteral("250")))
            return;
        accepted = true;
        WinSock.sendData(QStringLiteral("quit") + crlf);
        quitSent = true;
        WaitFor(QStringLiteral("221"));
    });
    // Judged before the session's end closes the connection: one that went down before the
    // server took the message (refused, reset, closed) may well come up again.
    const bool dropped = connectStarted && !accepted && !connectionAlive(&WinSock);
    if (ownsConnection)
        endSession(WinSock, quitSent);
    if (accepted)
        return MailOutcome::Accepted;
    if (busy)
        return MailOutcome::TryLater;
    if (!connectStarted || g_waitEnd == WaitEnd::Refused)
        return MailOutcome::Refused;
    return g_waitEnd == WaitEnd::TryLater || dropped ? MailOutcome::TryLater : MailOutcome::Refused;
}

bool WaitFor(const QString &ResponseCode)
{
    Procedure proc("[modEMail] Sub WaitFor(ResponseCode As String)", {{"ResponseCode", ResponseCode}});
    bool arrived = false;
    proc.run([&] {
        TcpClient *const client = g_session;
        QElapsedTimer start;
        start.start();
        const qint64 wait = smtpReplyWaitMs();
        for (SmtpReply::Status status = replyStatus(); status != SmtpReply::Status::Complete; status = replyStatus()) {
            if (status == SmtpReply::Status::TooLong) {
                g_waitEnd = WaitEnd::Refused;
                showWaitError(QStringLiteral("SMTP service error, response too long. Received: ")
                              + SmtpReply::excerpt(gSMTPResponse));
                return;
            }
            if (!connectionAlive(client)) {
                g_waitEnd = WaitEnd::TryLater;
                // A socket error has shown its own message already.
                if (client->state() != TcpClient::Error)
                    showWaitError(QStringLiteral("SMTP service error, connection closed while waiting for response"));
                return;
            }
            if (start.elapsed() > wait) {
                g_waitEnd = WaitEnd::TryLater;
                if (gSMTPResponse.isEmpty())
                    showWaitError(QStringLiteral("SMTP service error, timed out while waiting for response"));
                else
                    showWaitError(QStringLiteral("SMTP service error, impromper response code. Code should have been: ")
                                  + ResponseCode + QStringLiteral(" Code recieved: ")
                                  + SmtpReply::excerpt(gSMTPResponse));
                return;
            }
            yieldForNews(client, wait - start.elapsed() + 1);
        }
        if (gSMTPResponse.left(3) != ResponseCode) {
            // RFC 5321 §4.2.1: a 4yz reply is a transient refusal, anything else (5yz, or no
            // reply code at all) ends the e-mail.
            g_waitEnd = isTransientReply(gSMTPResponse) ? WaitEnd::TryLater : WaitEnd::Refused;
            showWaitError(QStringLiteral("SMTP service error, impromper response code. Code should have been: ")
                          + ResponseCode + QStringLiteral(" Code recieved: ") + SmtpReply::excerpt(gSMTPResponse));
            return;
        }
        clearReply();
        arrived = true;
    });
    return arrived;
}

void Winsock1_DataArrival(TcpClient &Winsock1, qint32 bytesTotal)
{
    Procedure proc("[SVMain] Private Sub Winsock1_DataArrival(ByVal bytesTotal As Long)", {{"bytesTotal", bytesTotal}});
    // A reply may come in several pieces: they are kept together until WaitFor takes it, as long
    // as they keep to the limits of a reply. A peer that floods the connection is cut off at
    // once instead of being buffered.
    proc.run([&] {
        const QByteArray arrived = Winsock1.getBytes();
        if (g_replyTooLong)
            return;
        g_reply += arrived.left(SmtpReply::MaxReplyOctets + 1 - g_reply.size());
        gSMTPResponse = QString::fromUtf8(g_reply);
        if (SmtpReply::examine(g_reply) == SmtpReply::Status::TooLong) {
            g_replyTooLong = true;
            Winsock1.close();
        }
    });
}

void Winsock1_Error(qint32 Number, QString &Description, qint32 Scode, const QString &Source,
                    const QString &HelpFile, qint32 HelpContext, bool &CancelDisplay)
{
    Procedure proc("[SVMain] Private Sub Winsock1_Error(ByVal Number As Integer, Description As String, ByVal Scode "
                   "As Long, ByVal Source As String, ByVal HelpFile As String, ByVal HelpContext As Long, "
                   "CancelDisplay As Boolean)",
                   {{"CancelDisplay", CancelDisplay},
                    {"HelpContext", HelpContext},
                    {"HelpFile", HelpFile},
                    {"Source", Source},
                    {"Scode", Scode},
                    {"Description", Description},
                    {"Number", Number}});
    proc.run([&] {
        ModalSeam::msgBox(QStringLiteral("Winsock Error number ") + QString::number(Number) + crlf + Description,
                          MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly, QStringLiteral("Winsock Error"));
    });
}

void connectWinsockEvents(TcpClient &Winsock1)
{
    QObject::connect(&Winsock1, &TcpClient::dataArrival, &Winsock1, [&Winsock1](qint64 bytesTotal) {
        Winsock1_DataArrival(Winsock1, static_cast<qint32>(std::min<qint64>(bytesTotal, std::numeric_limits<qint32>::max())));
    });
    QObject::connect(&Winsock1, &TcpClient::error, &Winsock1, [&Winsock1](int number, const QString &description) {
        QString text = description;
        bool cancelDisplay = false;
        Winsock1_Error(number, text, number, Winsock1.objectName(), QString(), 0, cancelDisplay);
    });
}
