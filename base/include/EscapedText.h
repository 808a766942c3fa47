#pragma once

#include <string>
#include <string_view>

namespace scandeck {

/// `text` made safe to print on a terminal and to show in a window: control characters (C0, DEL,
/// C1), bytes that are not UTF-8 and invisible formatting characters (bidirectional overrides,
/// zero-width spaces, line separators) become visible escapes such as "\x1b" or "\u202e", and a
/// backslash becomes "\\", so the result shows every character it stands for and is one line.
/// Printable text, UTF-8 letters included, is kept. The one escaper of text from outside (files,
/// sysfs, the port helper) for the editor, the helper and the tool.
std::string escapeControlCharacters(std::string_view text);

/// Whether `point` is a character that a terminal obeys or that shows as nothing: a C1 control,
/// or a Unicode format character or separator that hides or reorders text. Every writer of
/// text from outside (terminal, JSON, SVG) makes these visible or replaces them.
bool isHiddenCharacter(char32_t point);

/// What escapeControlCharactersOf does with a backslash.
enum class Backslashes {
    Double, ///< "\\": every escape in the result stands for one character of the text
    Keep,   ///< as it is: for text that an escaper of ours has made safe once already
};

/// escapeControlCharacters, with backslashes doubled or kept. The editor keeps them in what
/// the port helper says, since the helper escapes its own lines and a second doubling would
/// show each of its escapes with two backslashes.
std::string escapeControlCharactersOf(std::string_view text, Backslashes backslashes);

} // namespace scandeck
