#pragma once

#include <QString>

class TcpClient;

// The watcher's SMTP client: one plain session (HELO, no authentication) per e-mail over the
// main window's socket control.

// How a session ended, for the dispatch to decide whether the e-mail is tried again.
enum class MailOutcome {
    Accepted, // the server answered 250 to the final "."
    // The server has not taken the message and may take it later (RFC 5321 §4.2.1): a 4xx
    // reply at any step, a connection refused, dropped or silent, the control busy with another
    // session.
    TryLater,
    // Waiting makes it no better: a 5xx or otherwise unexpected reply, a peer breaking the reply
    // limits, an empty or malformed recipient address, a setting the control refuses.
    Refused
};

// Sends one e-mail and closes the connection again, whatever happened. Accepted only when the
// server answered 250 to the final "."; a time-out, a refused reply, a socket error or a lost
// connection ends the session there ("quit" when still connected). When the control is busy
// with another session a message shows its state number; an empty or malformed recipient's
// address reaches no server.
MailOutcome SendEmail(TcpClient &WinSock, const QString &MailServerName, const QString &ServerPort,
                      const QString &SMTPAccount, const QString &FromName, const QString &FromEmailAddress,
                      const QString &ToName, const QString &ToEmailAddress, const QString &EmailSubject,
                      const QString &EmailBodyOfMessage);

// Waits, yielding to the event loop, for a complete reply of the session's server beginning
// with ResponseCode. False after its failure message (time-out, other reply, a reply over the
// length limits of SmtpReply.h) or when the connection ended.
bool WaitFor(const QString &ResponseCode);

// The main window's socket events. DataArrival adds what arrived to gSMTPResponse, and cuts
// off a peer whose reply passes the length limits; Error shows the socket's error.
void Winsock1_DataArrival(TcpClient &Winsock1, qint32 bytesTotal);
void Winsock1_Error(qint32 Number, QString &Description, qint32 Scode, const QString &Source,
                    const QString &HelpFile, qint32 HelpContext, bool &CancelDisplay);

// Wires the control's dataArrival and error to the two handlers above; once per control.
void connectWinsockEvents(TcpClient &Winsock1);

// How long WaitFor waits for a reply: 50 seconds unless set otherwise.
constexpr int DefaultSmtpReplyWaitMs = 50000;
int smtpReplyWaitMs();
void setSmtpReplyWaitMs(int milliseconds);
