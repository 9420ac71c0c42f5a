#pragma once

#include <QString>

// 'YYYY-MM-DD' and 'HH:MM', the forms the roster stores; both programs key Einsatz with them.
QString RosterDate(int year, int month, int day);
QString RosterTime(int hour, int minute);

// The Bediener (and the other roles) of a slot nobody holds, as Einsatz stores it. No person
// carries this number: Personal's row of it, where one exists, is never offered or notified.
inline constexpr QLatin1String RosterNobody("0");
