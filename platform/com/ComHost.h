#pragma once

#include "ComTypes.h"

#include <QString>

// The host side: creates controls through the class registry of the program folder, loading
// their libraries at run time. Libraries stay loaded until the process ends. Every failure
// throws RuntimeError.
namespace ComHost {

// An object of the class registered for a ProgID or braced class id, as its `interfaceId`
// interface, with one reference for the caller.
void *createInstance(const QString &progIdOrClassId, const char *interfaceId);

template <class T>
Com::Ptr<T> create(const QString &progIdOrClassId, const char *interfaceId)
{
    return Com::Ptr<T>(static_cast<T *>(createInstance(progIdOrClassId, interfaceId)));
}

// Loads the library once and looks up an exported function; throws when either fails.
void *entryPoint(const QString &libraryPath, const char *name);

// A version string of a library (FileVersion, FileDescription, ProductName, ...); empty when
// the library has none under that key.
QString versionString(const QString &libraryPath, const char *key);

// Turns a failed answer of a control into the RuntimeError it stands for.
void throwIfFailed(Com::HResult hr, const QString &source);

}
