#include "FileModes.h"

#include <sys/stat.h>

void FileModes::restrictToOwnerAndGroup()
{
    ::umask(S_IRWXO);
}
