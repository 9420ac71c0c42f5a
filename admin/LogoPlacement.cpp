/*
 * Halves the space left over: a 399 x 176 logo in 801 x 600 goes to (201, 212).
 */
#include "LogoPlacement.h"

QPoint LogoPlacement::topLeft(const QSize &inner, const QSize &logo)
{
    return {(inner.width() - logo.width()) / 2, (inner.height() - logo.height()) / 2};
}
