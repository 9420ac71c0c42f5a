#include "CutCellToolTip.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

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
    const int room = view.visualRect(index).width() - 2 * margin;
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
