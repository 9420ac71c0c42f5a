/*
 * Maps case code point by code point and drops a mapping that would change the number of UTF-16
 * units. Surrogate pairs are joined, mapped and split again; all other units take the single-unit
 * path.
 */
#include "CaseFold.h"

#include <QChar>

namespace {

template <typename Map>
QString mapEach(const QString &text, Map map)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            const char32_t mapped = map(code);
            // Only a mapping that keeps the number of UTF-16 units.
            const char32_t kept = QChar::requiresSurrogates(mapped) ? mapped : code;
            result += QString::fromUcs4(&kept, 1);
            ++i;
            continue;
        }
        const char32_t mapped = map(c.unicode());
        // A mapping beyond U+FFFF is dropped here, because the cast to char16_t would cut the
        // code.
        result += QChar::requiresSurrogates(mapped) ? c : QChar(static_cast<char16_t>(mapped));
    }
    return result;
}

} // namespace

namespace CaseFold {

int upperCode(int code)
{
    // Zero marks a swallowed key and comes back as it is.
    return code <= 0 ? code : static_cast<int>(QChar::toUpper(static_cast<char32_t>(code)));
}

int lowerCode(int code)
{
    return code <= 0 ? code : static_cast<int>(QChar::toLower(static_cast<char32_t>(code)));
}

QString upper(const QString &text)
{
    return mapEach(text, [](char32_t c) { return QChar::toUpper(c); });
}

} // namespace CaseFold
