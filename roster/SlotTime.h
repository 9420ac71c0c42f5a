#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// Times as the roster's combos offer them ("H:MM", hour 0-23, minute 0-59, leading zero
// optional) and as Einsatz stores them ('HH:MM'). Typed texts are read as times, never
// compared as text: "10:00" is later than "8:00".
std::optional<QTime> ReadSlotTime(const QString &typed);
QString SlotText(const QTime &time);
// Column 1 to 48 of a stored slot ('00:00' -> 1, '23:30' -> 48); 0 for anything else.
int SlotColumn(const QString &stored);
// The text the combos list for column 1 to 48: "0:00", "0:30", ... "23:30".
QString SlotCaption(int column);
QString IsoDate(const QDate &date);
