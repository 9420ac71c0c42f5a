#pragma once

// Marks a handler as running for its lifetime. A timer tick that arrives while the handler's
// previous run still waits in a nested event loop (a message box, the error dialog, the SMTP
// wait) finds the flag set and skips its turn.
class ReentryGuard
{
public:
    explicit ReentryGuard(bool &running) : m_running(running), m_entered(!running) { m_running = true; }
    ~ReentryGuard()
    {
        if (m_entered)
            m_running = false;
    }
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;

    // False when the previous run is still working: leave at once.
    bool entered() const { return m_entered; }

private:
    bool &m_running;
    bool m_entered;
};
