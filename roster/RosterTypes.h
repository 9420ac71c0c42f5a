#pragma once

#include <QString>

// 'YYYY-MM-DD' and 'HH:MM', the forms the roster stores; both programs key Einsatz with them.
QString RosterDate(int year, int month, int day);
QString RosterTime(int hour, int minute);
