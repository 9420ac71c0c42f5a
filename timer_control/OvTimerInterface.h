#pragma once

// The interval timer control as its hosts see it. A host gets an IOvTimer from the class
// factory of the library registered for OvTimerIds::progId (see ComHost), and receives the
// event through the one IOvTimerEvents receiver it connects with advise().

#include "ComPropertyBag.h"
#include "ComTypes.h"

#include <cstdint>

namespace OvTimerIds {
// Fixed once; the same in the library and in every host.
constexpr const char typeLibId[] = "{8315d6c7-8035-4c90-9e70-a8d6a3fddf18}";
constexpr const char classId[] = "{90e3dfc1-e7e1-4827-9ace-ea3400ba05c6}";
constexpr const char interfaceId[] = "{c7748837-feea-4d33-96a2-14cf72d78423}";
constexpr const char eventInterfaceId[] = "{749a53bc-8b7d-4a81-8f08-655c4088b27c}";

constexpr const char progId[] = "OrvaneExtendedTimerControl.ovTimer";
constexpr const char className[] = "ovTimer";
constexpr const char interfaceName[] = "_ovTimer";
constexpr const char eventInterfaceName[] = "__ovTimer";
constexpr const char typeLibName[] = "OrvaneExtendedTimerControl";
constexpr const char typeLibVersion[] = "6.0";
constexpr const char typeLibHelpString[] = "Orvane Extended TimerControl";
constexpr const char typeLibLocale[] = "0x409";

// Dispatch identifiers of the members, for hosts that address them by number.
constexpr std::int32_t dispIdEnabled = 0x68030000;
constexpr std::int32_t dispIdSeconds = 0x68030001;
constexpr std::int32_t dispIdOnTimer = 1;
}

// The receiver of a control's events. Called on the thread that created the control.
class IOvTimerEvents
{
public:
    // Once at the end of every period.
    virtual void onTimer() = 0;
    // "Seconds" or "Enabled" after every assignment.
    virtual void onPropertyChanged(const char *name) = 0;

protected:
    virtual ~IOvTimerEvents() = default;
};

// Failures come back as Com::fromErrorNumber(RuntimeError number): InvalidPropertyValue for
// Seconds below 0, Overflow for Seconds so far below 0 that its milliseconds do not fit,
// TypeMismatch or Overflow for a saved property that does not convert.
class IOvTimer : public Com::ComObject
{
public:
    virtual Com::HResult getSeconds(std::int32_t *value) = 0;
    // Every assignment, also of the same value, starts the period anew. A refused value stays
    // stored, and the control does not tick until a valid one is set.
    virtual Com::HResult putSeconds(std::int32_t value) = 0;
    virtual Com::HResult getEnabled(bool *value) = 0;
    // Keeps the minute count of the current period.
    virtual Com::HResult putEnabled(bool value) = 0;

    // The one receiver of the events; nullptr disconnects. It must stay alive while connected.
    virtual Com::HResult advise(IOvTimerEvents *receiver) = 0;

    // Placed new at design time: Seconds 0, Enabled false, not armed.
    virtual Com::HResult initProperties() = 0;
    // Keys "Seconds" and "Enabled"; a missing key reads as 0 or false. Arms the timer.
    virtual Com::HResult readProperties(const ComPropertyBag *bag) = 0;
    // Always writes both keys.
    virtual Com::HResult writeProperties(ComPropertyBag *bag) = 0;
};
