/*
 * Returns two backslash characters, written as four in the literal.
 */
#include "ShownBackslash.h"

namespace testing_tool {

const char* shownBackslash() {
    return "\\\\";
}

} // namespace testing_tool
