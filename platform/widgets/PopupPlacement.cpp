#include "PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace PopupPlacement {

QRect beside(const QRect &anchor, const QSize &size, const QRect &available)
{
    const int width = qMin(size.width(), available.width());
    const int x = qBound(available.left(), anchor.left(), available.right() + 1 - width);
    const int below = available.bottom() - anchor.bottom();
    const int above = anchor.top() - available.top();
    int height = size.height();
    int y = anchor.bottom() + 1;
    if (height > below && (height <= above || above > below)) {
        height = qMin(height, above);
        y = anchor.top() - height;
    } else {
        height = qMin(height, below);
    }
    if (height < 1) {
        // The anchor fills the area from top to bottom: nothing can touch it and stay on it.
        height = qMin(size.height(), available.height());
        y = available.bottom() + 1 - height;
    }
    return QRect(x, y, width, height);
}

void place(QWidget &popup, const QWidget &owner, const QRect &anchor)
{
    const QRect global(owner.mapToGlobal(anchor.topLeft()), anchor.size());
    const QScreen *screen = QGuiApplication::screenAt(global.center());
    if (!screen)
        screen = owner.screen();
    // The pop-up's own rectangle, not a frame's: a platform may claim a frame even for pop-ups.
    if (!screen)
        popup.setGeometry(QRect(QPoint(global.left(), global.bottom() + 1), popup.size()));
    else
        popup.setGeometry(beside(global, popup.size(), screen->availableGeometry()));
}

}
