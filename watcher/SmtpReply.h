#pragma once

#include <QByteArray>
#include <QString>

// What the mail client takes from a peer: replies read line by line within the length limits
// of RFC 5321, and short excerpts of peer data for messages. A peer that sends more than a
// reply may hold (a line without end, endless continuation lines) ends its session.
namespace SmtpReply {

// A reply line, CRLF included.
constexpr int MaxLineOctets = 512;
// A whole reply, continuation lines included.
constexpr int MaxReplyOctets = 64 * 1024;
// What a message shows at most of a peer's data.
constexpr int MaxExcerptChars = 200;

enum class Status {
    Incomplete, // the last line of the reply has not arrived yet
    Complete,   // a last line ("ddd " or any line that is no "ddd-" continuation) has arrived
    TooLong     // a line or the reply is over its limit
};

// Judges the bytes received so far for one reply.
Status examine(const QByteArray &received);

// At most MaxExcerptChars characters of `peerText`, control characters other than CR, LF and
// tab shown as "?", and "..." where it was cut.
QString excerpt(const QString &peerText);

}
