#pragma once

#include "RuntimeError.h"

#include <functional>

// Runs `body` and returns the RuntimeError number it threw, 0 when it threw nothing.
inline long errorNumberOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const RuntimeError &e) {
        return e.number();
    }
    return 0;
}
