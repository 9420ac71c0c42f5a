#pragma once

#include "OvTimer.h"
#include "OvTimerInterface.h"

#include <atomic>

// One control instance as handed to hosts: reference counting, and every error of the control
// turned into an answer code, since exceptions never leave the library.
class OvTimerObject final : public IOvTimer
{
public:
    explicit OvTimerObject(std::unique_ptr<IntervalTimer> timer1);

    OvTimerObject(const OvTimerObject &) = delete;
    OvTimerObject &operator=(const OvTimerObject &) = delete;

    Com::HResult queryInterface(const char *interfaceId, void **out) override;
    unsigned long addRef() override;
    unsigned long release() override;

    Com::HResult getSeconds(std::int32_t *value) override;
    Com::HResult putSeconds(std::int32_t value) override;
    Com::HResult getEnabled(bool *value) override;
    Com::HResult putEnabled(bool value) override;
    Com::HResult advise(IOvTimerEvents *receiver) override;
    Com::HResult initProperties() override;
    Com::HResult readProperties(const ComPropertyBag *bag) override;
    Com::HResult writeProperties(ComPropertyBag *bag) override;

private:
    ~OvTimerObject() override;

    std::atomic<unsigned long> m_references {1};
    IOvTimerEvents *m_receiver = nullptr;
    OvTimer m_timer;
};
