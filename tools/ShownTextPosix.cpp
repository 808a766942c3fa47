#include "EscapedText.h"
#include "ShownText.h"

namespace scandeck {

// A backslash is an ordinary character of a Linux file name: doubled, "\x1b" cannot pass for
// an escape.
std::string shownText(std::string_view text) {
    return escapeControlCharacters(text);
}

} // namespace scandeck
