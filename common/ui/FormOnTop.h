#pragma once

class QWidget;

// One of the general routines (modLibraryBasis) that needs a window.
// Makes the window topmost or ordinary again without moving or sizing it. Reports its own
// errors in a message box titled "FormOnTop".
void FormOnTop(QWidget *frmIn, bool fOnTop);
