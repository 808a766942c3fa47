#pragma once

namespace testing_tool {

/// How the tool shows a backslash in a file name: doubled on Linux, where it is a character of
/// the name that must not pass for an escape; as written on Windows, where it separates folders.
const char* shownBackslash();

} // namespace testing_tool
