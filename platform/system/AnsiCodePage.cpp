/*
 * Converts between text and single bytes through one table of 32 entries. decode looks the table
 * up by byte and encodeOne searches it by character, so both directions follow the same entries,
 * and bytes that are decoded and encoded again come back unchanged.
 */
#include "AnsiCodePage.h"

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page defines nothing.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The index is the byte's distance from 0x80: U+20AC stands at 0 and becomes 0x80, U+0178
    // stands at 31 and becomes 0x9F.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    if (c >= 0x80 && c < 0xA0 && kHighControls[c - 0x80] == 0)
        return static_cast<char>(c); // an undefined byte read earlier goes back unchanged
    return '?';
}

} // namespace

namespace AnsiCodePage {

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page, one "?"
        bytes.append(encodeOne(c.unicode()));
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // Zero means that the byte's own value is the character: 0x81 becomes U+0081 and 0xE4
        // becomes U+00E4.
        const char16_t high = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : 0;
        out[i] = QChar(high != 0 ? high : char16_t(b));
    }
    return text;
}

} // namespace AnsiCodePage
