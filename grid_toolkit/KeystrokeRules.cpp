/*
 * Carries a key code through one chain of rules in which each step works on the result of the step
 * before. So include and exclude judge the character after case mapping, and a replacement is not
 * tested against them. applyToText runs the same chain per code point and gives up at the first
 * code that comes out 0.
 */
#include "KeystrokeRules.h"

#include "CaseFold.h"

namespace {

QString characterOf(int code)
{
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

} // namespace

void KeystrokeRules::setUppercase(bool on)
{
    m_uppercase = on;
    if (on)
        m_lowercase = false;
}

void KeystrokeRules::setLowercase(bool on)
{
    m_lowercase = on;
    if (on)
        m_uppercase = false;
}

KeystrokeRules::Outcome KeystrokeRules::apply(int code, int leftOfCaret) const
{
    Outcome out{code, false};
    bool replace = replaceMode;
    if (m_uppercase)
        out.code = CaseFold::upperCode(out.code);
    if (m_lowercase)
        out.code = CaseFold::lowerCode(out.code);
    if (!include.isEmpty() && !include.contains(characterOf(out.code))) {
        out.code = 0;
        out.beep = true;
    }
    if (!exclude.isEmpty() && exclude.contains(characterOf(out.code))) {
        out.code = 0;
        out.beep = true;
    }
    if (replace) {
        if (!replaceIdentifier.isEmpty())
            replace = leftOfCaret > 0 && replaceIdentifier.contains(characterOf(leftOfCaret));
        if (replace) {
            // No stop at a hit: a later entry sees what an earlier one made.
            for (qsizetype i = 0; i < replaceFrom.size() && i < replaceTo.size(); ++i) {
                // With the pairs 46 to 44 and 44 to 59, a typed 46 leaves as 59.
                if (out.code == replaceFrom.at(i))
                    out.code = replaceTo.at(i);
            }
        }
    }
    return out;
}

std::optional<QString> KeystrokeRules::applyToText(const QString &text, int leftOfCaret) const
{
    QString result;
    int left = leftOfCaret;
    for (char32_t c : text.toUcs4()) {
        const Outcome out = apply(static_cast<int>(c), left);
        if (out.code == 0)
            return std::nullopt;
        result += characterOf(out.code);
        // The converted character is passed on, so replaceIdentifier is compared with what will
        // stand in the field.
        left = out.code;
    }
    return result;
}
