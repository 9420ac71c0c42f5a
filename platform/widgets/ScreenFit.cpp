/*
 * Fits windows to their screen by shrinking them first and then moving the frame's corner inside
 * the available area. A window shown before it has a frame gets a helper object that watches its
 * moves and resizes, repeats the fit once the frame appears and then removes itself. The helper is
 * a child of the window, so it cannot outlive the reference it holds.
 */
#include "ScreenFit.h"

#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// Marks a waiting helper, so that a window shown again while unframed gets no second one.
const QLatin1String refitName("ScreenFitRefit");

// Lives on the window until a window manager framed it, then fits the window once more.
class RefitWhenFramed : public QObject
{
public:
    explicit RefitWhenFramed(QWidget &window)
        : QObject(&window)
        , m_window(window)
    {
        setObjectName(refitName);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && ScreenFit::framed(m_window)) {
            // Gone before the fit, whose own move and resize come here at once.
            m_window.removeEventFilter(this);
            // Deletion is deferred because the object is still running its own event filter.
            deleteLater();
            if (!(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
                ScreenFit::fitOnScreen(m_window, m_window.size());
        }
        return false;
    }

private:
    QWidget &m_window;
};

}

namespace ScreenFit {

QPoint keptInside(const QPoint &at, const QSize &size, const QRect &area)
{
    // In an area from 0 to 1919 a box 800 wide may start at 1120 at most. For one 2000 wide that
    // limit would be -80, so qMax raises it to the left edge.
    return {qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())),
            qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - size.height()))};
}

bool framed(const QWidget &window)
{
    return window.frameGeometry().size() != window.size();
}

void fitOnScreen(QWidget &window, const QSize &wanted)
{
    const QScreen *at = window.screen();
    if (!at)
        return;
    const QRect available = at->availableGeometry();
    // Zero while the window has no frame yet.
    const QSize decoration = window.frameGeometry().size() - window.size();
    const QSize fitting = wanted.boundedTo(available.size() - decoration);
    if (fitting != window.size())
        window.resize(fitting);
    // pos() is the frame's corner.
    const QPoint corner = keptInside(window.pos(), fitting + decoration, available);
    if (corner != window.pos())
        window.move(corner);
}

void fitShown(QWidget &window)
{
    fitOnScreen(window, window.size());
    if (!framed(window) && !window.findChild<QObject *>(refitName, Qt::FindDirectChildrenOnly))
        new RefitWhenFramed(window);
}

}
