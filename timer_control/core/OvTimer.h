#pragma once

#include "IntervalTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

class ComPropertyBag;

// A timer whose period is given in whole seconds, also far beyond one minute. One constituent
// timer never runs longer than 60000 ms: it counts whole minutes and waits the remaining
// seconds in a last, shorter stretch. Errors (RuntimeError) go back to whoever set a property.
class OvTimer
{
public:
    explicit OvTimer(std::unique_ptr<IntervalTimer> timer1);
    ~OvTimer();

    OvTimer(const OvTimer &) = delete;
    OvTimer &operator=(const OvTimer &) = delete;

    // Raised once at the end of every period, before the next period is armed. The handler may
    // destroy this object.
    void setTimerHandler(std::function<void()> handler) { m_onTimer = std::move(handler); }
    void setPropertyChangedHandler(std::function<void(const char *)> handler)
    {
        m_propertyChanged = std::move(handler);
    }

    std::int32_t seconds() const { return m_lngSeconds; }
    void setSeconds(std::int32_t value);
    bool enabled() const { return m_blnEnabled; }
    void setEnabled(bool value);

    void initProperties();
    void readProperties(const ComPropertyBag &bag);
    void writeProperties(ComPropertyBag &bag) const;

    // State of the current period.
    std::int32_t minutes() const { return m_lngMinutes; }
    std::int32_t minuteCount() const { return m_lngMinuteCount; }
    std::int32_t restMs() const { return m_lngRestMs; }
    const IntervalTimer &timer1() const { return *m_timer1; }

private:
    // `fromTick`: the period just ended; a constituent timer that keeps its interval keeps its
    // rhythm, so long periods do not drift by the time the event handler took.
    void resetTimer(bool fromTick);
    void timer1Timer();
    void propertyChanged(const char *name);

    std::int32_t m_lngSeconds = 0;
    bool m_blnEnabled = false;
    std::int32_t m_lngMinutes = 0;
    std::int32_t m_lngMinuteCount = 0;
    std::int32_t m_lngRestMs = 0;

    std::unique_ptr<IntervalTimer> m_timer1;
    std::function<void()> m_onTimer;
    std::function<void(const char *)> m_propertyChanged;
    std::shared_ptr<bool> m_alive;
};
