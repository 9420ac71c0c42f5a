#include "PreciseIntervalTimer.h"

#include <QTimer>

#include <chrono>

PreciseIntervalTimer::PreciseIntervalTimer()
    : m_timer(new QTimer)
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(false);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { tick(); });
}

PreciseIntervalTimer::~PreciseIntervalTimer()
{
    // The host may destroy the control from inside its event, i.e. inside this timer's signal.
    m_timer->stop();
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    m_timer->deleteLater();
}

Qt::TimerType PreciseIntervalTimer::timerType() const
{
    return m_timer->timerType();
}

void PreciseIntervalTimer::start(qint64 ms)
{
    m_timer->start(std::chrono::milliseconds(ms));
}

void PreciseIntervalTimer::stop()
{
    m_timer->stop();
}
