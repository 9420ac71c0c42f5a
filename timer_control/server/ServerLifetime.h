#pragma once

// Whether the library may be unloaded: no object of it alive and no host lock held.
namespace ServerLifetime {
void objectCreated();
void objectDestroyed();
void lock();
void unlock();
bool canUnload();
}
