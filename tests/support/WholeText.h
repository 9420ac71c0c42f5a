#pragma once

#include <QFontMetricsF>
#include <QLineEdit>
#include <QString>

// Whether a box shows its text whole, from its first character, as it is painted now: "" when it
// does, else what is wrong. The caret must stand at the start (a box scrolls to its caret); the
// caret at the end must then lie as far right as the text is wide (nothing scrolled out).
inline QString notShownWhole(QLineEdit *box)
{
    const QString name = box->objectName();
    if (box->cursorPosition() != 0)
        return QStringLiteral("%1: caret at %2, not at the start").arg(name).arg(box->cursorPosition());
    box->grab(); // lays the text out as painted
    const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->end(false);
    box->grab();
    const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->home(false);
    box->grab();
    const int width = qRound(QFontMetricsF(box->font()).horizontalAdvance(box->displayText()));
    if (qAbs(end - start - width) > 1)
        return QStringLiteral("%1: \"%2\" (%3 px) scrolled in a box of %4 px").arg(name, box->text()).arg(width).arg(box->width());
    return QString();
}
