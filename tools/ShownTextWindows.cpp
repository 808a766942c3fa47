/*
 * Escapes control characters in text that names files, keeping backslashes single.
 */
#include "EscapedText.h"
#include "ShownText.h"

namespace scandeck {

std::string shownText(std::string_view text) {
    return escapeControlCharactersOf(text, Backslashes::Keep);
}

} // namespace scandeck
