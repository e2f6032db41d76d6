/*
 * if_nametoindex() returns 0 for a name the system does not know.
 */
#include "tools/scan/interfaces.h"

#include <net/if.h>

namespace netlocus::scan {

bool interfaceExists(const std::string& name) {
    return ::if_nametoindex(name.c_str()) != 0;
}

} // namespace netlocus::scan
