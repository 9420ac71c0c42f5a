/*
 * Draws text lines from the top down and starts a new page once the next baseline would lie below
 * the current one. It returns false as soon as painting cannot begin or a page fails.
 */
#include "DefaultPrinter.h"

#include "ProgramInfo.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

bool DefaultPrinter::print(const QStringList &lines)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info);
    printer.setDocName(ProgramInfo::title());
    // Declared after the printer, so an early return destroys the painter while its device still
    // exists.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int lineHeight = painter.fontMetrics().lineSpacing();
    const int pageHeight = painter.viewport().height();
    // drawText takes the baseline, so the first line sits one ascent below the top edge.
    int y = painter.fontMetrics().ascent();
    for (const QString &line : lines) {
        if (y > pageHeight) {
            if (!printer.newPage())
                return false;
            y = painter.fontMetrics().ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    return painter.end();
}
