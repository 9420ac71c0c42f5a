#pragma once

#include "EditorSave.h"

#include <QString>

// The saves of the editors' change sets. Deletes and updates find their row by the key as
// loaded (the grid's hidden ID), so a row whose number was edited never touches another row.
namespace EditorStatements {

// Meldung, from the message definitions grid: deletes, updates (the edited number included),
// inserts. The failure texts end in "Meldungskennzeichen = ".
EditorSave messSave(Recordset deleted, Recordset changed, Recordset inserted);

// Personal, from the staff grid: deletes, updates (the edited number included), inserts of
// the twelve edited columns; ColBed empty = 1. The failure texts end in "Pers.Nr. = ".
EditorSave staffSave(Recordset deleted, Recordset changed, Recordset inserted);

// _PassWord, from the password grid: the changed rows whose password cell holds a new value
// (neither `mask` nor empty) get its hashed form, by lfdNr (the grid's No). The hashes are
// made here, before the save takes the database's write lock.
EditorSave passSave(Recordset changed, const QString &mask);

}
