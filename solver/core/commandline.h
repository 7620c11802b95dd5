#pragma once

#include <QStringList>

namespace halvex {

inline constexpr quint16 kDefaultPort = 10255;

// The listening port from the program's arguments: the first argument after
// the program name as a decimal unsigned 16-bit number, else the default.
quint16 portFromArguments(const QStringList &arguments);

} // namespace halvex
