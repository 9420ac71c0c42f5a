#pragma once

class QWidget;

// Closes a window that may sit in a main window's document area: there its frame closes (and
// asks the window first), elsewhere the window itself. False when the closing was refused.
bool closeChildWindow(QWidget *window);
