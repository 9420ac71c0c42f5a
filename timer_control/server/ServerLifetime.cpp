/*
 * Keeps two counts for the whole library, living objects and host locks; both must be zero before
 * unloading.
 */
#include "ServerLifetime.h"

#include <atomic>

namespace {
std::atomic<long> objects {0};
std::atomic<long> locks {0};
}

void ServerLifetime::objectCreated() { ++objects; }
void ServerLifetime::objectDestroyed() { --objects; }
void ServerLifetime::lock() { ++locks; }
void ServerLifetime::unlock() { --locks; }

bool ServerLifetime::canUnload()
{
    return objects.load() == 0 && locks.load() == 0;
}
