#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Reads an IPv4 address the way the classic resolver's address routine does: one to four parts
// separated by dots, each decimal, octal (leading 0) or hexadecimal (0x), the last part filling
// the remaining bytes ("127.1" is 127.0.0.1). Trailing blanks are tolerated; anything else,
// host names, the empty text and 255.255.255.255 (the routine's "no address" value) give no
// address. The result is in host byte order.
std::optional<quint32> parseIpv4Address(const QString &text);
