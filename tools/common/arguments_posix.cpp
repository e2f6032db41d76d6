/*
 * Keeps argv's own pointers as they are; m_texts stays empty.
 */
#include "tools/common/arguments.h"

namespace netlocus::tools {

Arguments::Arguments(int argc, char** argv)
    : m_pointers(argv, argv + argc) {}

} // namespace netlocus::tools
