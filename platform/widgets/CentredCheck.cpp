/*
 * Draws a check box in the middle of an item view cell and lets a left click toggle it. paint()
 * and mouseEvent() both take the box's place from rect(), so the drawn box and the clickable area
 * agree. No state is kept here: painting reads the check state from the option, a click reads it
 * from the model.
 */
#include "CentredCheck.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace CentredCheck {

namespace {

QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

}

QRect rect(const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyleOptionViewItem box(option);
    // Set on a copy so that the style lays out a box even if the option has none; only its size is
    // used.
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    box.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    box.text.clear();
    const QSize size = styleOf(widget)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget).size();
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(option.rect.center());
    return centred;
}

void paint(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyle *style = styleOf(widget);
    QStyleOptionViewItem cell(option);
    // Keeps the style from drawing a second box at its own position.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionViewItem box(option);
    box.rect = rect(option, widget);
    // Clears the state flags the option brought along before setting one. A partially checked cell
    // is drawn as unchecked.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
    box.state |= option.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool isMouse(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseButtonDblClick;
}

bool mouseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index,
                const QWidget *widget)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(Qt::CheckStateRole);
    // The cast is unchecked: callers must pass only events that isMouse() accepts.
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (!value.isValid() || mouse->button() != Qt::LeftButton || !rect(option, widget).contains(mouse->position().toPoint()))
        return false;
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    // Toggles on release only, so a press and its release change the value once. Partially checked
    // becomes checked.
    const auto state = value.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, state, Qt::CheckStateRole);
}

}
