#include "qtarguments.h"

namespace netlocus {

std::vector<std::string> platformQtArguments() {
    return {};
}

} // namespace netlocus
