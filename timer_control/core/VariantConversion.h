#pragma once

#include <QVariant>

#include <cstdint>

// Conversions of saved property values. Empty converts to 0 and false; anything that does not
// convert throws RuntimeError (TypeMismatch, or Overflow beyond the 32-bit range).
namespace VariantConversion {
std::int32_t toLong(const QVariant &value);
bool toBoolean(const QVariant &value);
}
