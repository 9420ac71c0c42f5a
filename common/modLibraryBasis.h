#pragma once

#include <QString>

// General routines of both programs.

// Without a pending error: shows `message` with the critical icon, OK and the program's title.
// With one (called from an error handler): shows the error dialog instead, with an empty
// object name and the message up to its first ":" as procedure; answer 3 ends the program.
// Records nothing on the call stack.
void ShowErrorMessage(const QString &message);

// Replaces every occurrence (case-sensitive) left to right; the inserted text is never searched
// again. True when at least one replacement was made. An empty search text replaces nothing.
bool StringReplaceAll(QString &aString, const QString &aStringToBeReplaced, const QString &aStringReplacement);

// Escapes a value for the support web page with the page's own table (not percent-encoding):
// "%" -> "%45", "&" -> "%46", "?" -> "%5F", "'" -> "%27", "+" -> "%4B", blank -> "+",
// CR LF -> "%OD%OA" (letter O).
QString ReplaceInvalidCharsInURL(const QString &IO_strURL);
