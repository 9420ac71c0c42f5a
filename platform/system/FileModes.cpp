/*
 * Swaps the process-wide umask and remembers the one it replaced, so that other programs can be
 * started under the user's mask.
 */
#include "FileModes.h"

#include <sys/stat.h>

namespace {

bool s_restricted = false;
mode_t s_userMask = 0;

}

void FileModes::restrictToOwnerAndGroup()
{
    // umask returns the mask it replaces, so a second call would store 007 as the user's.
    s_userMask = ::umask(S_IRWXO);
    s_restricted = true;
}

mode_t FileModes::userMask()
{
    if (s_restricted)
        return s_userMask;
    // umask can only be read by setting it.
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
}

bool FileModes::startWithUserMask(const std::function<bool()> &start)
{
    if (!s_restricted)
        return start();
    const mode_t own = ::umask(s_userMask);
    const bool started = start();
    ::umask(own);
    return started;
}
