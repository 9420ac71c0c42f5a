#pragma once

// The component model shared by a control library and its hosts: reference-counted objects
// behind abstract interfaces, a class factory per class, and four C entry points per library.
// Both sides are built by the same compiler against the same Qt, so C++ interfaces and Qt
// value types may cross the boundary. Exceptions never do: every interface method and entry
// point answers with an HResult.

#include <cstdint>

namespace Com {

using HResult = std::int32_t;

constexpr HResult Ok = 0;
constexpr HResult False = 1;
constexpr HResult NotImplemented = static_cast<HResult>(0x80004001u);
constexpr HResult NoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult NullPointer = static_cast<HResult>(0x80004003u);
constexpr HResult Failed = static_cast<HResult>(0x80004005u);
constexpr HResult NoAggregation = static_cast<HResult>(0x80040110u);
constexpr HResult ClassNotAvailable = static_cast<HResult>(0x80040111u);
constexpr HResult TypeLibRegistrationFailed = static_cast<HResult>(0x80040200u);
constexpr HResult ClassRegistrationFailed = static_cast<HResult>(0x80040201u);

inline constexpr bool succeeded(HResult hr) { return hr >= 0; }
inline constexpr bool failed(HResult hr) { return hr < 0; }

// A runtime error number (RuntimeError::number()) carried across the boundary.
inline constexpr HResult fromErrorNumber(long number)
{
    return static_cast<HResult>(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}
inline constexpr bool isErrorNumber(HResult hr)
{
    return (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x800A0000u;
}
inline constexpr long errorNumberOf(HResult hr)
{
    return static_cast<long>(static_cast<std::uint32_t>(hr) & 0xFFFFu);
}

// Interface identifiers are braced GUID texts; they are compared without regard to case.
bool sameId(const char *a, const char *b);

constexpr const char ObjectInterfaceId[] = "{5b0f2c61-7d3e-4a8e-9f41-2c6d8e0b9a17}";
constexpr const char ClassFactoryInterfaceId[] = "{e4a9c3d2-1f6b-4c58-8d07-b39e5f2a6c84}";

// Every object: lifetime by reference count, other interfaces through queryInterface.
class ComObject
{
public:
    // On success *out holds the interface with one reference added.
    virtual HResult queryInterface(const char *interfaceId, void **out) = 0;
    virtual unsigned long addRef() = 0;
    virtual unsigned long release() = 0;

protected:
    virtual ~ComObject() = default;
};

class ComClassFactory : public ComObject
{
public:
    virtual HResult createInstance(const char *interfaceId, void **out) = 0;
    // Keeps the library loaded while a host holds the lock.
    virtual HResult lockServer(bool lock) = 0;
};

// The four entry points of a control library (C linkage, looked up by name).
using RegisterServerFunction = HResult (*)();
using UnregisterServerFunction = HResult (*)();
using GetClassObjectFunction = HResult (*)(const char *classId, const char *interfaceId, void **out);
using CanUnloadNowFunction = HResult (*)();
// Version information of a library: FileVersion, FileDescription, ProductName, OLESelfRegister.
// Answers nullptr for an unknown key.
using GetVersionStringFunction = const char *(*)(const char *key);

constexpr const char RegisterServerName[] = "DllRegisterServer";
constexpr const char UnregisterServerName[] = "DllUnregisterServer";
constexpr const char GetClassObjectName[] = "DllGetClassObject";
constexpr const char CanUnloadNowName[] = "DllCanUnloadNow";
constexpr const char GetVersionStringName[] = "DllGetVersionString";

// Owns one reference to an interface.
template <class T>
class Ptr
{
public:
    Ptr() = default;
    // Takes over a reference the caller already holds.
    explicit Ptr(T *adopted) : m_p(adopted) { }
    Ptr(const Ptr &other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->addRef();
    }
    Ptr(Ptr &&other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    Ptr &operator=(Ptr other) noexcept
    {
        T *p = m_p;
        m_p = other.m_p;
        other.m_p = p;
        return *this;
    }
    ~Ptr() { reset(); }

    void reset()
    {
        if (T *p = m_p) {
            m_p = nullptr;
            p->release();
        }
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

}
