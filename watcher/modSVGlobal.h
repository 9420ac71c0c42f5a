#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>

// Program-wide state of the watcher. Everything lives until the program ends.
extern QString gConnectionString;      // path of the alarm database, set by SVMain::Form_Load
DbConnection &gcnWatcher();            // the one connection of the program, created on first use
extern Recordset grsMeldung;           // message definitions as read at start
extern Recordset grsTriggerState;      // the in-memory trigger table
extern Recordset grsSMTP;              // SMTP settings, open for the program's life
extern qint16 gWahlWiederholung;       // retry limit of an SMS (Telefon.WahlWiederholung)
extern QString gSMTPResponse;          // reply buffer of the SMTP client
