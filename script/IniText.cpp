#include "IniText.h"

namespace scandeck {
namespace {

constexpr std::size_t kMaxValueCharacters = 2047;

// The Windows reader also counts ^Z, the old end-of-file mark, as a blank.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// 'abc' and "abc" give abc; 'abc", a lone ' and a"b"c stay as they are.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts code points, so that a Cyrillic description keeps as many letters as a Latin one and
// no multi-byte sequence is cut in two.
std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isUtf8Continuation(text[i])) {
            if (seen == count) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

} // namespace

std::string foldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

IniSections parseIniText(std::string_view text) {
    IniSections sections;
    // Null before the first section and inside a repeated one, whose entries are never read.
    IniKeys* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = trimBlanks(text.substr(pos, lineEnd - pos));
        pos = lineEnd + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // "[ Name ] trailing" names the section "Name"; "[Name" opens none and is read
            // like any other line, as the Windows reader does.
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                const auto [section, isNew] =
                    sections.try_emplace(foldCase(trimBlanks(line.substr(1, close - 1))));
                current = isNew ? &section->second : nullptr;
                continue;
            }
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || current == nullptr) {
            continue;
        }
        const std::string_view key = trimBlanks(line.substr(0, equals));
        const std::string_view value = firstCharacters(
            withoutQuotes(trimBlanks(line.substr(equals + 1))), kMaxValueCharacters);
        current->try_emplace(foldCase(key), value);
    }
    return sections;
}

} // namespace scandeck
