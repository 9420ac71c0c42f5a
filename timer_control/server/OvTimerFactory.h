/*
 * Declares the reference-counted object through which hosts create ovTimer instances and lock the
 * library.
 */
#pragma once

#include "ComTypes.h"

#include <atomic>

// The class factory of ovTimer: creates instances with the precise constituent timer.
class OvTimerFactory final : public Com::ComClassFactory
{
public:
    OvTimerFactory();

    OvTimerFactory(const OvTimerFactory &) = delete;
    OvTimerFactory &operator=(const OvTimerFactory &) = delete;

    Com::HResult queryInterface(const char *interfaceId, void **out) override;
    unsigned long addRef() override;
    unsigned long release() override;
    Com::HResult createInstance(const char *interfaceId, void **out) override;
    Com::HResult lockServer(bool lock) override;

private:
    // Private, so that outside code can end a factory only through release().
    ~OvTimerFactory() override;

    // Starts at one: whoever creates the factory owns that reference.
    std::atomic<unsigned long> m_references {1};
};
