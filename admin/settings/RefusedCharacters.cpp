/*
 * Checks text against an allowed set, case-sensitively; the first stray character decides, and
 * empty text passes.
 */
#include "RefusedCharacters.h"

QString RefusedCharacters(const QString &text, const QString &caption, const QString &allowed,
                          const QString &described)
{
    for (const QChar c : text) {
        if (!allowed.contains(c))
            return QStringLiteral("\"%1\" darf nur %2 enthalten.").arg(caption, described);
    }
    return QString();
}
