/*
 * Closes a widget through its direct parent when that is a QMdiSubWindow, otherwise by itself.
 */
#include "ChildWindow.h"

#include <QMdiSubWindow>

bool closeChildWindow(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return frame->close();
    return window->close();
}
