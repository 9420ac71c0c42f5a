#include "SmtpText.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>

namespace {

// 39 bytes make 52 characters of base64: an encoded word stays within 64 characters, so a
// folded header line keeps to the recommended 78.
constexpr int maxBytesPerWord = 39;

const QString crlf = QStringLiteral("\r\n");

QString withoutLineBreaks(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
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
    return words.join(crlf + u' ');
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
    const QString clean = withoutLineBreaks(text);
    return isAscii(clean) ? clean : encodedWords(clean);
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
    QString phrase;
    if (!isAscii(cleanName))
        phrase = encodedWords(cleanName);
    else if (needsQuotes(cleanName))
        phrase = quoted(cleanName);
    else
        phrase = cleanName;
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
