#include "FileSizeLimitAsError.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

FileSizeLimitAsError::FileSizeLimitAsError()
{
    sigemptyset(&m_signal);
    sigaddset(&m_signal, SIGXFSZ);
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &m_signal, &before) == 0)
        m_blockedHere = !sigismember(&before, SIGXFSZ);
}

FileSizeLimitAsError::~FileSizeLimitAsError()
{
    if (!m_blockedHere)
        return;
    // The kernel sends the signal to the thread whose write failed, where it waits while blocked:
    // taken here, it never arrives.
    const timespec now{0, 0};
    int taken;
    do
        taken = sigtimedwait(&m_signal, nullptr, &now);
    while (taken == SIGXFSZ || (taken < 0 && errno == EINTR));
    pthread_sigmask(SIG_UNBLOCK, &m_signal, nullptr);
}
