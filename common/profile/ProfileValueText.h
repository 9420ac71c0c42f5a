#pragma once

#include <QString>
#include <QVariant>

// How values of the profile class become texts and texts become values.
namespace ProfileValueText {

// A value as text without a pattern: a text unchanged; Empty and Null ""; Booleans "True" /
// "False"; integers in decimal; other numbers with "." and up to 15 significant digits, so they
// read back with val(); dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss" (the date alone at
// midnight), times "HH:mm:ss". Throws RuntimeError 13 for a value that has no text.
QString withoutPattern(const QVariant &value);

// The date separator of the current locale (QLocale()), read from its short date format.
QChar dateSeparator();

// A value in the pattern "mm/dd/yyyy" (month, day, four-digit year, the locale's date separator
// for "/"): dates and texts that read as dates (readDate) are formatted, numbers count days from
// 1899-12-30; any other text comes back unchanged, Empty and Null as "".
QString asDate(const QVariant &value);

// A text as a date: "mm/dd/yyyy" with the locale's separator or "/", the locale's short date
// format (two-digit years 30..99 are 19xx, 00..29 are 20xx), or ISO "yyyy-MM-dd" with an optional
// time. An invalid QDate when it is none of them.
QDate readDate(const QString &text);

// The number at the start of a text: blanks, tabs and line breaks are skipped anywhere, then an
// optional sign, digits, "." and decimals, an exponent (E or D); 0 when no digit starts it.
// Throws RuntimeError 6 when the number is beyond a double.
double val(const QString &text);

// The nearest 16-bit integer, halves to the even neighbour, beyond the range the range's end.
qint16 nearestInt16(double value);

} // namespace ProfileValueText
