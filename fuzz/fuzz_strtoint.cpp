// The shared integer conversion against a plain reference parse written here from the rules:
// leading blanks, then a signed decimal in the 32-bit range, or a "$"/"x"/"X"/"0x"/"0X" prefix
// and hexadecimal digits whose value fits in 32 bits; nothing else, nothing after the digits.
#include "StrToInt.h"
#include "WordText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDecimalDigit(c)) {
        return c - '0';
    }
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return (upper >= 'A' && upper <= 'F') ? upper - 'A' + 10 : -1;
}

// Digits in `base` with leading zeros dropped; no value when empty or holding a foreign char.
std::optional<std::string_view> significantDigits(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    for (const char c : digits) {
        const int v = hexValue(c);
        if (v < 0 || v >= base) {
            return std::nullopt;
        }
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

std::optional<std::int64_t> referenceParse(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    int base = 10;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (!text.empty() &&
               (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    const auto digits = significantDigits(text, base);
    // Eight hexadecimal or ten decimal significant digits are the most a 32-bit value has.
    if (!digits || digits->size() > (base == 16 ? 8u : 10u)) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char c : *digits) {
        magnitude = magnitude * base + hexValue(c);
    }
    if (base == 16) {
        // The 32-bit pattern is the value: 0x80000000 and up read as negative numbers.
        return magnitude >= 0x80000000LL ? magnitude - 0x100000000LL : magnitude;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL) {
        return std::nullopt;
    }
    return value;
}

// Aborts, naming the line of the broken invariant, so that libFuzzer keeps the input.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

// The message of a refused text, written out here rather than taken from the code under test.
std::string refusalOf(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

void checkStrToInt(std::string_view text) {
    const std::optional<std::int64_t> expected = referenceParse(text);
    const std::optional<std::int32_t> actual = scandeck::TryStrToInt(text);
    require(expected.has_value() == actual.has_value());
    const scandeck::Result<std::int32_t> converted = scandeck::StrToInt(text);
    if (actual) {
        require(*expected == *actual);
        require(converted.ok() && *converted == *actual);
        return;
    }
    require(!converted.ok() && converted.error() == refusalOf(text));
}

// A table text is read as "0x" + text; the word is the low 16 bits.
void checkTextToWord(std::string_view text) {
    const std::optional<std::int64_t> expected = referenceParse("0x" + std::string(text));
    const scandeck::Result<std::uint16_t> word = scandeck::textToWord(text);
    if (!word) {
        require(!expected.has_value());
        require(word.error() == refusalOf("0x" + std::string(text)));
        return;
    }
    require(expected.has_value());
    require(*word == static_cast<std::uint16_t>(static_cast<std::uint64_t>(*expected) & 0xFFFFu));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkStrToInt(text);
    checkTextToWord(text);
    return 0;
}
