#pragma once

#include <csignal>

// While it lives, a write of the calling thread beyond the file-size limit (RLIMIT_FSIZE) fails
// with EFBIG, as a write to a full disk fails with ENOSPC, instead of ending the process by
// SIGXFSZ. Other threads keep the signal's usual action.
class FileSizeLimitAsError
{
public:
    FileSizeLimitAsError();
    ~FileSizeLimitAsError();
    FileSizeLimitAsError(const FileSizeLimitAsError &) = delete;
    FileSizeLimitAsError &operator=(const FileSizeLimitAsError &) = delete;

private:
    sigset_t m_signal;
    bool m_blockedHere = false;
};
