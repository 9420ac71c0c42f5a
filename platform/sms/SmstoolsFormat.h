#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The file format of the smstools3 spool: header lines "Name: value", an empty line, the text.
// Header names are case-sensitive for the daemon. Lines end with LF.
namespace SmstoolsFormat {

// The number as the daemon wants it: international, digits only, no "+".
// "+49 171 ..." and "0049 171 ..." become "49171..."; a national "0171 ..." gets countryCode in
// place of its 0 when one is given. Empty when the text holds no digit.
QString internationalNumber(const QString &fon, const QString &countryCode = QString());

// Text in the daemon's default alphabet (ISO-8859-15); what it cannot hold becomes "?".
QByteArray toLatin9(const QString &text);

// The lock the daemon makes (and honours) beside a spool file: "<name>.LOCK".
QString lockName(const QString &name);

// One outgoing message file.
QByteArray composeMessage(const QString &internationalNumber, const QString &text, bool report);

struct File
{
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    QString header(const QString &name) const;
};

// Any file of the spool; nullopt when it has no header block.
std::optional<File> parseFile(const QByteArray &bytes);

struct StatusReport
{
    int messageId = -1;
    int status = -1;   // the status number of the network: 0-31 done, 32-63 still trying, 64+ failed
    QString from;      // the number the report is about
};

// A status report as the daemon stores it; nullopt for any other or a malformed file.
std::optional<StatusReport> parseStatusReport(const QByteArray &bytes);

}
