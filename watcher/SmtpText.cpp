#include "SmtpText.h"

#include <QByteArray>
#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QStringList>

#include <utility>

namespace {

// 39 bytes make 52 characters of base64: an encoded word stays within 64 characters, so a
// folded header line keeps to the recommended 78.
constexpr int maxBytesPerWord = 39;
// Header lines: the recommended length, and the limit no line may pass (RFC 5322, CRLF excluded).
constexpr int foldedLineLength = 78;
constexpr int hardLineLength = 998;
// RFC 5321: a path holds at most 256 octets with its brackets; a local part at most 64.
constexpr int maxAddressLength = 254;
constexpr int maxLocalPartLength = 64;

const QString crlf = QStringLiteral("\r\n");

QString withoutLineBreaks(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

bool isWsp(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A line break (a run of CR and LF) reads as the blank a reader sees there; next to a blank of
// the text it only goes.
QString lineBreaksAsBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!isLineBreak(text.at(i))) {
            out += text.at(i++);
            continue;
        }
        while (i < text.size() && isLineBreak(text.at(i)))
            ++i;
        const bool blankBefore = !out.isEmpty() && isWsp(out.back());
        const bool blankAfter = i < text.size() && isWsp(text.at(i));
        if (!blankBefore && !blankAfter)
            out += u' ';
    }
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7e || (c.unicode() < 0x20 && c != u'\t'))
            return false;
    }
    return true;
}

QString encodedWord(const QByteArray &utf8)
{
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(utf8.toBase64()) + QStringLiteral("?=");
}

// Encoded words never split a character; folded with CRLF and a blank between them.
QString encodedWords(const QString &text)
{
    QStringList words;
    QByteArray chunk;
    for (int i = 0; i < text.size(); ++i) {
        int length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length - 1;
        if (chunk.size() + character.size() > maxBytesPerWord) {
            words << encodedWord(chunk);
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << encodedWord(chunk);
    return words.join(u' ');
}

// The places a header may be folded at: each piece but the first starts with its run of blanks,
// so a line break goes in front of it without changing the text.
QStringList foldPieces(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (isWsp(text.at(i)) && !isWsp(text.at(i - 1))) {
            pieces << text.mid(start, i - start);
            start = i;
        }
    }
    pieces << text.mid(start);
    return pieces;
}

// Whether every piece fits on a folded line of its own: otherwise the text has to travel as
// encoded words, which may be split anywhere.
bool foldsWell(const QString &text)
{
    for (const QString &piece : foldPieces(text)) {
        if (piece.size() > foldedLineLength)
            return false;
    }
    return true;
}

bool onlyWsp(const QString &text)
{
    for (const QChar c : text) {
        if (!isWsp(c))
            return false;
    }
    return true;
}

// A display name made of atoms only needs no quotes.
bool needsQuotes(const QString &name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : name) {
        if (specials.contains(c))
            return true;
    }
    return false;
}

// A host name as RFC 1035 spells it: labels of letters, digits and hyphens, no hyphen at the
// ends, 63 characters a label.
bool isHostName(const QString &name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QString &label : name.split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label) {
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-')))
                return false;
        }
    }
    return true;
}

QString quoted(const QString &name)
{
    QString out = name;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

}

namespace SmtpText {

QString dateText(const QDateTime &moment)
{
    const QLocale english = QLocale::c();
    const int offsetMinutes = moment.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    const QString zone = (offsetMinutes < 0 ? u'-' : u'+')
        + QStringLiteral("%1%2").arg(absolute / 60, 2, 10, QLatin1Char('0')).arg(absolute % 60, 2, 10, QLatin1Char('0'));
    return english.toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + u' ' + zone;
}

QString singleLine(const QString &text)
{
    return withoutLineBreaks(text);
}

QString headerValue(const QString &text)
{
    const QString clean = lineBreaksAsBlanks(text);
    return isAscii(clean) && foldsWell(clean) ? clean : encodedWords(clean);
}

QString headerField(const QString &name, const QString &value)
{
    const QStringList pieces = foldPieces(name + QStringLiteral(": ") + value);
    QStringList lines;
    QString line = pieces.first();
    bool lineHasValue = false; // never fold right after the field name
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // A line of blanks alone is not allowed: trailing blanks stay where they are.
        if (lineHasValue && line.size() + piece.size() > foldedLineLength && !onlyWsp(piece)) {
            lines << line;
            line = piece;
        } else {
            line += piece;
        }
        lineHasValue = true;
    }
    lines << line;
    // Only a piece that no rule could split gets here (a giant address): cut it rather than
    // have the message refused.
    QStringList out;
    for (const QString &l : std::as_const(lines)) {
        out << l.left(hardLineLength);
        for (qsizetype at = hardLineLength; at < l.size(); at += hardLineLength - 1)
            out << u' ' + l.mid(at, hardLineLength - 1);
    }
    return out.join(crlf);
}

bool isValidAddress(const QString &text)
{
    const QString a = address(text);
    const qsizetype at = a.lastIndexOf(u'@');
    if (a.isEmpty() || a.size() > maxAddressLength || at <= 0 || at > maxLocalPartLength || at == a.size() - 1)
        return false;
    const QString local = a.left(at);
    const QString domain = a.mid(at + 1);
    static const QString atextSpecials = QStringLiteral("!#$%&'*+/=?^_`{|}~-");
    for (const QString &atom : local.split(u'.')) {
        if (atom.isEmpty())
            return false;
        for (const QChar c : atom) {
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || atextSpecials.contains(c))))
                return false;
        }
    }
    if (domain.startsWith(u'[')) {
        if (!domain.endsWith(u']') || domain.size() < 3)
            return false;
        for (const QChar c : domain.mid(1, domain.size() - 2)) {
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u':')))
                return false;
        }
        return true;
    }
    return isHostName(domain);
}

QString messageIdDomain(const QString &fromAddress, const QString &account)
{
    if (isValidAddress(fromAddress)) {
        const QString from = address(fromAddress);
        return from.mid(from.lastIndexOf(u'@') + 1);
    }
    const QString name = account.trimmed();
    if (isHostName(name))
        return name;
    const QString host = QSysInfo::machineHostName();
    return isHostName(host) ? host : QStringLiteral("localhost");
}

QString messageId(const QDateTime &moment, const QString &domain)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return u'<' + moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + u'.'
        + QStringLiteral("%1").arg(random, 16, 16, QLatin1Char('0')) + u'@' + domain + u'>';
}

QString address(const QString &text)
{
    QString out = withoutLineBreaks(text);
    out.remove(u'<');
    out.remove(u'>');
    return out.trimmed();
}

QString mailbox(const QString &name, const QString &address)
{
    const QString cleanName = withoutLineBreaks(name).trimmed();
    const QString angle = u'<' + SmtpText::address(address) + u'>';
    if (cleanName.isEmpty())
        return angle;
    QString phrase = cleanName;
    if (isAscii(cleanName) && needsQuotes(cleanName))
        phrase = quoted(cleanName);
    if (!isAscii(cleanName) || !foldsWell(phrase))
        phrase = encodedWords(cleanName);
    return phrase + u' ' + angle;
}

QString dataBody(const QString &body)
{
    QString text = body;
    text.replace(crlf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.startsWith(u'.'))
            line.prepend(u'.');
    }
    return lines.join(crlf);
}

}
