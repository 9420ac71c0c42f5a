#pragma once

#include "IntervalTimer.h"

#include <Qt>

class QTimer;

// The constituent timer on the event loop of the creating thread. A precise timer: a coarse
// one may be 5 % late, three seconds on every minute of a long period.
class PreciseIntervalTimer final : public IntervalTimer
{
public:
    PreciseIntervalTimer();
    ~PreciseIntervalTimer() override;

    PreciseIntervalTimer(const PreciseIntervalTimer &) = delete;
    PreciseIntervalTimer &operator=(const PreciseIntervalTimer &) = delete;

    Qt::TimerType timerType() const;

protected:
    void start(qint64 ms) override;
    void stop() override;

private:
    QTimer *m_timer;
};
