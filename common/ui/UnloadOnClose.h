#pragma once

#include <QCloseEvent>

// Closing runs the window's unload procedure; a Cancel it sets keeps the window open.
template <typename Unload>
void unloadOnClose(QCloseEvent *event, Unload unload)
{
    qint16 cancel = 0;
    unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}
