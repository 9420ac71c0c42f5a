#include "CutCellToolTip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

CutCellToolTip::CutCellToolTip(QAbstractItemView *view) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("cutCellToolTip"));
    view->viewport()->installEventFilter(this);
}

void CutCellToolTip::install(QAbstractItemView *view)
{
    new CutCellToolTip(view);
}

QString CutCellToolTip::cutText(const QAbstractItemView &view, const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return QString();
    const QVariant cellFont = index.data(Qt::FontRole);
    const QFont font = cellFont.isValid() ? cellFont.value<QFont>() : view.font();
    // As the style lays a cell's text out: a margin on either side, and cut as soon as the text
    // is a fraction wider than the room between them.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QRect cell = view.visualRect(index);
    // A button standing in the cell (the drop-down button of the active cell) hides what lies
    // under it as surely as a cut.
    int right = cell.right();
    const auto buttons = view.viewport()->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QAbstractButton *button : buttons) {
        if (button->isVisible() && cell.intersects(button->geometry()))
            right = std::min(right, button->geometry().left() - 1);
    }
    const int room = right - cell.left() + 1 - 2 * margin;
    for (const QString &line : text.split(u'\n')) {
        if (QFontMetricsF(font).horizontalAdvance(line) > room)
            return text;
    }
    return QString();
}

bool CutCellToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    const QString text = cutText(*m_view, index);
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
    }
    return true;
}
