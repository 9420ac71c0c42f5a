/*
 * Parses address text from left to right without looking up names. readPart() takes one number and
 * moves the shared position, while parseIpv4Address() handles dots, trailing blanks and the
 * assembly of the parts. A failure at any point gives an empty optional.
 */
#include "Ipv4Address.h"

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads one part starting at `pos`; leaves `pos` on the first character after it.
std::optional<quint64> readPart(const QString &text, qsizetype &pos)
{
    const qsizetype n = text.size();
    if (pos >= n || text.at(pos) < u'0' || text.at(pos) > u'9')
        return std::nullopt;
    int base = 10;
    // A lone "0" also comes this way and reads as octal zero.
    if (text.at(pos) == u'0') {
        base = 8;
        if (pos + 1 < n && (text.at(pos + 1) == u'x' || text.at(pos + 1) == u'X')) {
            base = 16;
            pos += 2;
            // "0x" needs at least one hexadecimal digit after it.
            if (pos >= n || digitValue(text.at(pos).unicode()) < 0)
                return std::nullopt;
        }
    }
    quint64 value = 0;
    while (pos < n) {
        const int d = digitValue(text.at(pos).unicode());
        // A digit too large for the base ends the part: "08" yields 0 and stops at the 8, which
        // the caller then refuses.
        if (d < 0 || d >= base)
            break;
        value = value * quint64(base) + quint64(d);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
        ++pos;
    }
    return value;
}

}

std::optional<quint32> parseIpv4Address(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    quint64 parts[4] = {};
    int count = 0;
    for (;;) {
        const std::optional<quint64> part = readPart(text, pos);
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (pos < n && text.at(pos) == u'.') {
            // A dot after the fourth part must stop here, before a fifth would be written past the
            // array. Parts before a dot are single bytes.
            if (count == 4 || *part > 0xFF)
                return std::nullopt;
            ++pos;
            continue;
        }
        break;
    }
    for (; pos < n; ++pos) {
        if (!isBlank(text.at(pos).unicode()))
            return std::nullopt;
    }

    // The last part fills whatever bytes the earlier parts left.
    const int lastBits = 8 * (5 - count);
    const quint64 last = parts[count - 1];
    // "10.1.2" has three parts, so the last has 16 bits and must be below 65536. A single part has
    // 32 bits, a limit readPart() has already enforced.
    if (lastBits < 32 && last >= (quint64(1) << lastBits))
        return std::nullopt;
    quint64 address = last;
    // Earlier parts fill the bytes from the top: "127.1" gives 127 << 24 | 1, which is 0x7F000001.
    for (int i = 0; i < count - 1; ++i)
        address |= parts[i] << (24 - 8 * i);
    if (address == 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(address);
}
