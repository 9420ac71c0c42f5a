/*
 * Builds periods longer than a minute out of one-minute ticks. resetTimer() splits the period into
 * whole minutes and a remainder, and timer1Timer() counts the minutes, runs the remainder as a
 * last interval, calls the handler and resets for the next period. With 150 seconds that is two
 * ticks of 60000 ms and one of 30000.
 */
#include "OvTimer.h"

#include "ComPropertyBag.h"
#include "RuntimeError.h"
#include "VariantConversion.h"

#include <limits>

namespace {
constexpr std::int32_t minuteMs = 60000;
}

OvTimer::OvTimer(std::unique_ptr<IntervalTimer> timer1)
    : m_timer1(std::move(timer1))
    , m_alive(std::make_shared<bool>(true))
{
    // At creation the constituent timer is on with interval 0: it does not tick.
    m_timer1->setInterval(0);
    m_timer1->setEnabled(true);
    m_timer1->setTickHandler([this] { timer1Timer(); });
}

OvTimer::~OvTimer()
{
    *m_alive = false;
}

void OvTimer::setSeconds(std::int32_t value)
{
    m_lngSeconds = value;
    resetTimer(false);
    propertyChanged("Seconds");
}

void OvTimer::setEnabled(bool value)
{
    m_blnEnabled = value;
    // The minute count stays: 150 seconds switched off after 70 resume with one minute counted and
    // a fresh second minute.
    m_timer1->setEnabled(value);
    propertyChanged("Enabled");
}

void OvTimer::initProperties()
{
    m_lngSeconds = 0;
    m_blnEnabled = false;
}

void OvTimer::readProperties(const ComPropertyBag &bag)
{
    m_lngSeconds = VariantConversion::toLong(bag.read(QStringLiteral("Seconds")));
    m_blnEnabled = VariantConversion::toBoolean(bag.read(QStringLiteral("Enabled")));
    resetTimer(false);
}

void OvTimer::writeProperties(ComPropertyBag &bag) const
{
    bag.write(QStringLiteral("Seconds"), QVariant(m_lngSeconds));
    bag.write(QStringLiteral("Enabled"), QVariant(m_blnEnabled));
}

void OvTimer::resetTimer(bool fromTick)
{
    m_lngMinuteCount = 0;
    qint64 interval = 0;
    // Exactly 60 takes the other branch and runs as one interval of 60000 ms.
    if (m_lngSeconds > 60) {
        m_lngMinutes = m_lngSeconds / 60;
        m_lngRestMs = (m_lngSeconds % 60) * 1000;
        interval = minuteMs;
    } else {
        m_lngMinutes = 0;
        // Multiplied in 64 bits so that the range check sees the true product: -3000000 gives
        // -3000000000, which is below the 32-bit minimum. A smaller negative such as -1000 is left
        // for setInterval() to refuse.
        const qint64 restMs = qint64(m_lngSeconds) * 1000;
        if (restMs < std::numeric_limits<std::int32_t>::min()) {
            // The control must not go on ticking with the period it had before.
            m_timer1->setInterval(0);
            throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("ovTimer"));
        }
        m_lngRestMs = static_cast<std::int32_t>(restMs);
        interval = m_lngRestMs;
    }
    if (fromTick)
        m_timer1->keepOrSetInterval(interval);
    else
        m_timer1->setInterval(interval);
    m_timer1->setEnabled(m_blnEnabled);
}

void OvTimer::timer1Timer()
{
    if (m_lngMinuteCount == m_lngMinutes) {
        // Both copies outlive this object should the handler destroy it.
        const std::shared_ptr<bool> alive = m_alive;
        const std::function<void()> handler = m_onTimer;
        if (handler)
            handler();
        if (!*alive)
            return;
        try {
            resetTimer(true);
        } catch (const RuntimeError &) {
            // The handler set a refused period; that assignment already reported the error,
            // and the constituent timer stands still. No caller is left to hand it to.
        }
        return;
    }
    ++m_lngMinuteCount;
    if (m_lngMinuteCount == m_lngMinutes) {
        if (m_lngRestMs != 0)
            m_timer1->setInterval(m_lngRestMs);
        else
            timer1Timer();
    }
}

void OvTimer::propertyChanged(const char *name)
{
    // The copy stays valid even if the call replaces the stored handler.
    const std::function<void(const char *)> handler = m_propertyChanged;
    if (handler)
        handler(name);
}
