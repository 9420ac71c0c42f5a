#pragma once

#include <QDateTime>
#include <QString>

// The texts of one mail session as an SMTP peer must read them. Nothing that comes from the
// database reaches the stream unchecked: header values and addresses lose CR and LF, non-ASCII
// header text travels as RFC 2047 encoded words (UTF-8), body lines starting with "." are
// dot-stuffed.
namespace SmtpText {

// "Mon, 14 Dec 2026 09:05:03 +0100": English names whatever the locale, the moment's own offset.
QString dateText(const QDateTime &moment);

// The text without CR and LF, for a command line of its own.
QString singleLine(const QString &text);

// A header value without CR and LF; as encoded words when it holds anything but ASCII.
QString headerValue(const QString &text);

// An address fit for the envelope and the headers: CR, LF and angle brackets removed, trimmed.
QString address(const QString &text);

// "Name <address>"; the name quoted or encoded where it needs it, "<address>" without a name.
QString mailbox(const QString &name, const QString &address);

// The body with every line ended by CRLF (the last one without), lines starting with "." doubled.
QString dataBody(const QString &body);

}
