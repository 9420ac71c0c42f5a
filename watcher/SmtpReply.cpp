/*
 * Judges the bytes of a server's reply afresh at each call, with no state kept in between, and
 * shortens peer text for display.
 */
#include "SmtpReply.h"

namespace {

bool isContinuation(const char *line, qsizetype length)
{
    // The length test comes first, so a bare "250" is not read past its end and counts as a last
    // line.
    return length >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' && line[2] >= '0'
        && line[2] <= '9' && line[3] == '-';
}

}

namespace SmtpReply {

Status examine(const QByteArray &received)
{
    if (received.size() > MaxReplyOctets)
        return Status::TooLong;
    qsizetype start = 0;
    while (start < received.size()) {
        const qsizetype end = received.indexOf('\n', start);
        if (end < 0) {
            // An unfinished line still needs room for its CRLF.
            qsizetype open = received.size() - start;
            // This CR is already half of the CRLF added below: 510 characters plus CR give 510 + 2
            // = 512, still within the limit.
            if (received.endsWith('\r'))
                --open;
            return open + 2 > MaxLineOctets ? Status::TooLong : Status::Incomplete;
        }
        qsizetype octets = end + 1 - start;
        // For an empty line the first test keeps at() from looking before the line's start.
        if (octets == 1 || received.at(end - 1) != '\r')
            ++octets; // a bare LF counts as the CRLF it stands for
        if (octets > MaxLineOctets)
            return Status::TooLong;
        if (!isContinuation(received.constData() + start, end - start))
            return Status::Complete;
        start = end + 1;
    }
    return Status::Incomplete;
}

QString excerpt(const QString &peerText)
{
    QString out = peerText.left(MaxExcerptChars);
    for (QChar &c : out) {
        if ((c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t') || c.unicode() == 0x7f)
            c = u'?';
    }
    if (peerText.size() > MaxExcerptChars)
        out += QStringLiteral("...");
    return out;
}

}
