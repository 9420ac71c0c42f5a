#pragma once

#include <QString>

// Program-wide state of the administration program.
extern QString gConnectionString; // path of the alarm database, set first thing at start-up
extern bool gLoginOK;             // outcome of the last login; nothing decides on it
