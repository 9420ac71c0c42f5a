#pragma once

#include <QString>

// Text a box's keystroke filter would have let through: only characters of `allowed` (the
// filter's Include set). Paste, drop and the accessibility interface's set-text reach a box
// past its filter, so a save checks again. Empty when the text passes, else the message naming
// `caption`; `described` says in words what is allowed.
QString RefusedCharacters(const QString &text, const QString &caption, const QString &allowed,
                          const QString &described);
