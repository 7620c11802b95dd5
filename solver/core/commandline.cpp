/*
 * Turns the argument list into a port number.
 */
#include "commandline.h"

namespace halvex {

quint16 portFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return kDefaultPort;
    bool ok = false;
    const quint16 port = arguments.at(1).toUShort(&ok, 10);
    // "70000" overflows 16 bits and gives 10255, but "0" parses and is returned.
    return ok ? port : kDefaultPort;
}

} // namespace halvex
