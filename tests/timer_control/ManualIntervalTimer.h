#pragma once

#include "IntervalTimer.h"

#include <QList>

// A constituent timer on a clock the test moves: advanceTo() fires every tick that falls due.
class ManualIntervalTimer final : public IntervalTimer
{
public:
    qint64 now() const { return m_now; }
    const QList<qint64> &tickTimes() const { return m_ticks; }

    void advanceTo(qint64 ms)
    {
        while (m_due >= 0 && m_due <= ms) {
            m_now = m_due;
            m_due = m_now + m_period;
            m_ticks.append(m_now);
            tick();
        }
        m_now = ms;
    }
    void advanceBy(qint64 ms) { advanceTo(m_now + ms); }

protected:
    void start(qint64 ms) override
    {
        m_period = ms;
        m_due = m_now + ms;
    }
    void stop() override { m_due = -1; }

private:
    qint64 m_now = 0;
    qint64 m_due = -1;
    qint64 m_period = 0;
    QList<qint64> m_ticks;
};
