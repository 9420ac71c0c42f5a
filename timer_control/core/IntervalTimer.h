#pragma once

#include <QtGlobal>

#include <functional>

// The constituent timer of the control: an interval in milliseconds and an on/off switch. It
// ticks every interval while it is on and the interval is above 0. Setting the interval starts
// the countdown anew. Subclasses supply the clock; tests drive one by hand.
class IntervalTimer
{
public:
    virtual ~IntervalTimer() = default;

    void setTickHandler(std::function<void()> handler) { m_handler = std::move(handler); }

    qint64 interval() const { return m_interval; }
    bool isEnabled() const { return m_enabled; }
    bool isTicking() const { return m_enabled && m_interval > 0; }

    // A negative interval is refused with RuntimeError(InvalidPropertyValue); the timer then
    // stands at 0 and does not tick.
    void setInterval(qint64 ms);
    // Like setInterval, but leaves a ticking timer's rhythm alone when the interval is the same.
    void keepOrSetInterval(qint64 ms);
    // Switching on starts a fresh countdown; switching on while on changes nothing.
    void setEnabled(bool on);

protected:
    // Starts (or restarts) a periodic countdown of `ms`, always above 0.
    virtual void start(qint64 ms) = 0;
    virtual void stop() = 0;
    // Called by the subclass at every period.
    void tick();

private:
    void apply();

    std::function<void()> m_handler;
    qint64 m_interval = 0;
    bool m_enabled = true;
};
