#pragma once

#include <QList>
#include <QString>

#include <optional>

// The character rules of the keystroke filters, without any widget: forced case, allowed and
// forbidden characters and the replace table with its identifier rule. The text box filter
// and the grid column filter apply them to the key code of a keystroke; both also apply them
// to text that enters the field by paste or drop.
class KeystrokeRules
{
public:
    struct Outcome
    {
        int code = 0;      // 0: the key is swallowed
        bool beep = false; // refused by Include or Exclude
    };

    QString include;            // "" switches the test off
    QString exclude;            // "" switches the test off
    bool replaceMode = false;
    QString replaceIdentifier;  // "" means always
    QList<qint32> replaceFrom;  // typed codes
    QList<qint32> replaceTo;    // replacement codes, parallel to replaceFrom

    // At most one of the two is on: switching one on switches the other off.
    void setUppercase(bool on);
    void setLowercase(bool on);
    bool uppercase() const { return m_uppercase; }
    bool lowercase() const { return m_lowercase; }

    // Case, Include, Exclude and the replace table on one key code, in this order. `leftOfCaret`
    // is the character just left of the caret, 0 at the start of the text. A code the Enter
    // rule already set to 0 goes through them like any other character.
    Outcome apply(int code, int leftOfCaret) const;

    // Every character of an inserted text through apply(), each seeing the one before it as
    // the character left of the caret. nullopt (and one beep due) when any is refused: the text
    // then enters not at all.
    std::optional<QString> applyToText(const QString &text, int leftOfCaret) const;

private:
    bool m_uppercase = false;
    bool m_lowercase = false;
};
