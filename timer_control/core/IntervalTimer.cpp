/*
 * Routes accepted changes of interval and switch through apply(), which starts or stops the
 * subclass's clock according to isTicking().
 */
#include "IntervalTimer.h"

#include "RuntimeError.h"

void IntervalTimer::setInterval(qint64 ms)
{
    if (ms < 0) {
        m_interval = 0;
        stop();
        throw RuntimeError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"),
                           QStringLiteral("Timer1"));
    }
    m_interval = ms;
    apply();
}

void IntervalTimer::keepOrSetInterval(qint64 ms)
{
    if (ms == m_interval && isTicking())
        return;
    setInterval(ms);
}

void IntervalTimer::setEnabled(bool on)
{
    // Without this return, repeating the current state would restart a running countdown.
    if (on == m_enabled)
        return;
    m_enabled = on;
    apply();
}

void IntervalTimer::tick()
{
    // A tick that arrives after the timer was stopped is dropped.
    if (!isTicking())
        return;
    // The handler may destroy this timer; it must not be touched afterwards.
    const std::function<void()> handler = m_handler;
    if (handler)
        handler();
}

void IntervalTimer::apply()
{
    if (isTicking())
        start(m_interval);
    else
        stop();
}
