#pragma once

#include <QtGlobal>

#include <functional>

class EditGrid;

// Moving message definitions between Meldung and the grid of the message definitions window.
// The window opens gcnMess and sets gOrderBy first.

// Loads every definition with its source and action names behind the waiting dialog, then
// binds a fresh gGridMess to the grid: every loaded row counts as unchanged.
void FillMessGrid(EditGrid &Grid);

// Writes the deletes, updates and inserts recorded by gGridMess in one transaction. On a
// failure nothing is stored, the phase's message names the record, the rows and the tracker
// stay as they are, and the result is false: the caller must neither close nor reload.
// Commit the grid's pending row edit first.
bool SaveChanges();

// Tests see every row count FillMessGrid reports to the waiting dialog.
void setFillProgressObserverForTesting(std::function<void(qint32)> observer);
