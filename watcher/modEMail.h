#pragma once

#include <QString>

class TcpClient;

// The watcher's SMTP client: one plain session (HELO, no authentication) per e-mail over the
// main window's socket control.

// Sends one e-mail and closes the connection again, whatever happened. True only when the
// server answered 250 to the final "."; a time-out, a refused reply, a socket error or a lost
// connection ends the session there ("quit" when still connected) and gives false. Also false,
// with a message showing the state number, when the control is busy with another session, and
// false without a word to any server when the recipient's address is empty or malformed.
bool SendEmail(TcpClient &WinSock, const QString &MailServerName, const QString &ServerPort,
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
