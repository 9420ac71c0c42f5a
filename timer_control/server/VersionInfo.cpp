// Version information of the library. The block also sits in a section of its own, so that
// `readelf -p .ovversion libovTimer.so` shows it without loading the library.
#include "ComTypes.h"

#include <cstring>

namespace {

__attribute__((section(".ovversion"), used)) const char versionBlock[] =
    "FileVersion=1.00\0"
    "FileDescription=Orvane Extended Timer Control\0"
    "ProductName=Orvane Extended Timer Control\0"
    "OLESelfRegister=\0";

}

// Answers the value of `key`, nullptr when the block has no such key.
extern "C" __attribute__((visibility("default"))) const char *DllGetVersionString(const char *key)
{
    if (!key)
        return nullptr;
    const std::size_t keyLength = std::strlen(key);
    for (const char *entry = versionBlock; entry < versionBlock + sizeof(versionBlock) - 1;
         entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, key, keyLength) == 0 && entry[keyLength] == '=')
            return entry + keyLength + 1;
    }
    return nullptr;
}
