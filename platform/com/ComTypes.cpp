/*
 * Compares ids without regard to case; a null matches nothing.
 */
#include "ComTypes.h"

#include <QByteArray>

bool Com::sameId(const char *a, const char *b)
{
    return a && b && qstricmp(a, b) == 0;
}
