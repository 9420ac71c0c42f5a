/*
 * Converts between the program's strings and the bytes of spool files, holding no state. On the
 * way out, internationalNumber() prepares the number that composeMessage() puts in the header, and
 * the text is cleaned and then encoded byte by byte. On the way in, parseFile() splits headers
 * from body, and parseStatusReport() searches that body for the report's own lines.
 */
#include "SmstoolsFormat.h"

namespace SmstoolsFormat {

namespace {

// Latin-1 positions that ISO-8859-15 gives other characters.
char latin9Byte(char16_t c)
{
    switch (c) {
    case 0x20AC: return char(0xA4);
    case 0x0160: return char(0xA6);
    case 0x0161: return char(0xA8);
    case 0x017D: return char(0xB4);
    case 0x017E: return char(0xB8);
    case 0x0152: return char(0xBC);
    case 0x0153: return char(0xBD);
    case 0x0178: return char(0xBE);
    // These characters exist in Latin-1, but their byte means something else in ISO-8859-15:
    // passing U+00A4 through would show a euro sign.
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE:
        return '?';
    default:
        return c < 0x100 ? char(c) : '?';
    }
}

// Takes the number before any trailing text, so "64, failed" gives 64. Text without a leading
// digit fails, and so do more than 9 digits, which keeps the result within int. *out is untouched
// on failure.
bool parseLeadingInt(const QString &text, int *out)
{
    QString digits;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    *out = digits.toInt();
    return true;
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

}

// The plus sign is looked for in the trimmed text because digitsOf() drops it. The "00" case must
// come before the single 0, or "0049171" with country 49 would become "49049171". Without a
// country code a national number keeps its 0.
QString internationalNumber(const QString &fon, const QString &countryCode)
{
    const QString trimmed = fon.trimmed();
    QString digits = digitsOf(trimmed);
    if (digits.isEmpty())
        return QString();
    if (trimmed.startsWith(u'+'))
        return digits;
    if (digits.startsWith(QLatin1String("00")))
        return digits.mid(2);
    const QString country = digitsOf(countryCode);
    if (digits.startsWith(u'0') && !country.isEmpty())
        return country + digits.mid(1);
    return digits;
}

QByteArray toLatin9(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += latin9Byte(c.unicode());
    return out;
}

QString lockName(const QString &name)
{
    return name + QStringLiteral(".LOCK");
}

// The number goes into the header line unchanged, so it should already be in the form
// internationalNumber() returns.
QByteArray composeMessage(const QString &internationalNumber, const QString &text, bool report)
{
    // One line break style, and no control character that could upset the daemon.
    QString clean = text;
    // The pair is replaced first; otherwise each CR LF would turn into two line breaks.
    clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (QChar &c : clean) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            c = u' ';
    }
    QByteArray out;
    out += "To: " + internationalNumber.toLatin1() + '\n';
    out += report ? "Report: yes\n" : "Report: no\n";
    out += '\n';
    out += toLatin9(clean);
    return out;
}

// The first header of that name counts. An absent header and an empty one both give an empty
// string.
QString File::header(const QString &name) const
{
    for (const auto &h : headers) {
        if (h.first == name)
            return h.second;
    }
    return QString();
}

std::optional<File> parseFile(const QByteArray &bytes)
{
    File file;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        // A last line without a line break runs to the end of the data, and pos then lies past the
        // end, which stops the loop.
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // The first empty line ends the headers, and what follows is kept byte for byte. Data that
        // starts with an empty line has no headers and is rejected.
        if (line.isEmpty()) {
            file.body = pos < bytes.size() ? bytes.mid(pos) : QByteArray();
            return file.headers.isEmpty() ? std::nullopt : std::optional<File>(file);
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        file.headers.append({QString::fromLatin1(line.left(colon)).trimmed(),
                             QString::fromLatin1(line.mid(colon + 1)).trimmed()});
    }
    // Headers only, no text: still a file of the spool.
    return file.headers.isEmpty() ? std::nullopt : std::optional<File>(file);
}

// The marker line and both numbers must be present, in any order; other lines are ignored. The
// sender's number comes from the file's header, not from the body.
std::optional<StatusReport> parseStatusReport(const QByteArray &bytes)
{
    const std::optional<File> file = parseFile(bytes);
    if (!file)
        return std::nullopt;
    const QList<QByteArray> lines = file->body.split('\n');
    bool isReport = false;
    StatusReport report;
    report.from = file->header(QStringLiteral("From"));
    for (QByteArray line : lines) {
        // Trimming also removes the CR that splitting at LF leaves behind.
        line = line.trimmed();
        if (line == "SMS STATUS REPORT") {
            isReport = true;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(colon)).trimmed();
        const QString value = QString::fromLatin1(line.mid(colon + 1));
        int number = -1;
        if (name == QLatin1String("Message_id") && parseLeadingInt(value, &number))
            report.messageId = number;
        else if (name == QLatin1String("Status") && parseLeadingInt(value, &number))
            report.status = number;
    }
    if (!isReport || report.messageId < 0 || report.status < 0)
        return std::nullopt;
    return report;
}

}
