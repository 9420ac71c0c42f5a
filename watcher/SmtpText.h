#pragma once

#include <QDateTime>
#include <QString>

// The texts of one mail session as an SMTP peer must read them. Nothing that comes from the
// database reaches the stream unchecked: addresses and names lose CR and LF, a header value gets
// a blank for a line break, non-ASCII header text travels as RFC 2047 encoded words (UTF-8),
// header lines are folded within the RFC 5322 limits, body lines starting with "." are
// dot-stuffed.
namespace SmtpText {

// "Mon, 14 Dec 2026 09:05:03 +0100": English names whatever the locale, the moment's own offset.
QString dateText(const QDateTime &moment);

// The text without CR and LF, for a command line of its own.
QString singleLine(const QString &text);

// A header value on one line: each line break (a run of CR and LF) becomes a blank, or just
// goes where a blank or tab is next to it. As encoded words when it holds anything but ASCII, or a
// run of text too long to be folded at a blank.
QString headerValue(const QString &text);

// "Name: value" folded at blanks (CRLF before a blank) so that its lines keep to 78 characters
// where the value allows and never pass 998; no CRLF at the end.
QString headerField(const QString &name, const QString &value);

// Whether the text is an address a server can take: local part and domain as RFC 5321 spells
// them (ASCII, dot-atom local part, host name or address literal), 254 characters at most.
bool isValidAddress(const QString &text);

// The right side of a message's Message-ID: the domain of the sender's address (or its
// address literal); when that is no valid address, the account (the HELO name) when it is a
// host name, else this machine's host name, else "localhost".
QString messageIdDomain(const QString &fromAddress, const QString &account);

// A msg-id of RFC 5322 §3.6.4, unique per call: "<" the moment in UTC as digits (to the
// millisecond), ".", 64 random bits as 16 hex digits, "@", the domain, ">".
QString messageId(const QDateTime &moment, const QString &domain);

// An address fit for the envelope and the headers: CR, LF and angle brackets removed, trimmed.
QString address(const QString &text);

// "Name <address>"; the name quoted or encoded where it needs it, "<address>" without a name.
QString mailbox(const QString &name, const QString &address);

// The body with every line ended by CRLF (the last one without), lines starting with "." doubled.
QString dataBody(const QString &body);

}
