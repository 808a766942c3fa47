// The parameter editor's key handling as a model: arbitrary sequences of typed characters,
// selections, clicks (select all) and pastes. A field that starts as a valid step text never
// holds more than four characters nor anything but 0-9 and A-F; any field never grows past
// four characters by typing; each key press and paste does what the rules, stated here on the
// text before and after the caret rather than as the steps of an edit, say it does.
#include "HexKeyFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using scandeck::HexFieldState;

// Aborts, naming the line of the broken invariant, so that libFuzzer keeps the input.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_pos >= m_size; }
    std::uint8_t byte() { return done() ? 0 : m_data[m_pos++]; }
    std::uint32_t bytes(std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = (value << 8) | byte();
        }
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

std::optional<char32_t> referenceFilter(char32_t c) {
    const std::u32string accepted = U"0123456789ABCDEF\b";
    const std::u32string lower = U"abcdef";
    if (accepted.find(c) != std::u32string::npos) {
        return c;
    }
    if (const std::size_t at = lower.find(c); at != std::u32string::npos) {
        return accepted[10 + at];
    }
    return std::nullopt;
}

bool isUpperHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

bool validStepText(const std::u16string& text) {
    return text.size() <= 4 && std::all_of(text.begin(), text.end(), isUpperHexDigit);
}

std::size_t foreignUnits(const std::u16string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char16_t c) { return !isUpperHexDigit(c); }));
}

// The field as what stays before and after the caret once a selection is typed over: the rules
// stated on the two halves of the text rather than as the steps of an edit.
struct Halves {
    std::u16string before;
    std::u16string after;
};

Halves halvesOf(const HexFieldState& field) {
    const std::size_t size = field.text.size();
    const std::size_t start = std::min(field.selectionStart, size);
    const std::size_t length = std::min(field.selectionLength, size - start);
    if (length > 0) {
        return {field.text.substr(0, start), field.text.substr(start + length)};
    }
    const std::size_t caret = std::min(field.cursor, size);
    return {field.text.substr(0, caret), field.text.substr(caret)};
}

HexFieldState fieldOf(const Halves& halves) {
    HexFieldState field;
    field.text = halves.before + halves.after;
    field.cursor = halves.before.size();
    field.selectionStart = field.cursor;
    return field;
}

// The field as it was, its positions inside its text.
HexFieldState untouched(HexFieldState field) {
    const std::size_t size = field.text.size();
    field.cursor = std::min(field.cursor, size);
    field.selectionStart = std::min(field.selectionStart, size);
    field.selectionLength = std::min(field.selectionLength, size - field.selectionStart);
    return field;
}

// After one typed character: a key that the filter drops changes nothing; backspace takes the
// last unit before the caret; a digit joins the text before the caret while the field holds
// fewer than four units.
HexFieldState referenceKey(const HexFieldState& field, char32_t typed) {
    const std::optional<char32_t> key = referenceFilter(typed);
    if (!key) {
        return untouched(field);
    }
    Halves halves = halvesOf(field);
    if (*key == U'\b') {
        if (!halves.before.empty()) {
            halves.before.pop_back();
        }
    } else if (halves.before.size() + halves.after.size() < 4) {
        halves.before.push_back(static_cast<char16_t>(*key));
    }
    return fieldOf(halves);
}

// After a paste: its digits, as many as the four units leave room for, join the text before the
// caret; a paste without a digit changes nothing.
HexFieldState referencePaste(const HexFieldState& field, const std::u16string& pasted) {
    std::u16string digits;
    for (const char16_t unit : pasted) {
        const std::optional<char32_t> key = referenceFilter(unit);
        if (key && *key != U'\b') {
            digits.push_back(static_cast<char16_t>(*key));
        }
    }
    if (digits.empty()) {
        return untouched(field);
    }
    Halves halves = halvesOf(field);
    const std::size_t kept = halves.before.size() + halves.after.size();
    halves.before += digits.substr(0, kept < 4 ? 4 - kept : 0);
    return fieldOf(halves);
}

// After a key press or a paste, compared with the field before it.
void checkField(const HexFieldState& field, bool startedValid, const HexFieldState& before) {
    require(field.cursor <= field.text.size());
    require(field.selectionStart + field.selectionLength <= field.text.size());
    if (startedValid) {
        require(validStepText(field.text));
    }
    require(field.text.size() <= std::max<std::size_t>(before.text.size(), 4));
    require(foreignUnits(field.text) <= foreignUnits(before.text));
}

// Typed characters: mostly the interesting few, sometimes any code point or UTF-16 unit.
char32_t typedCharacter(Input& in) {
    const std::uint8_t kind = in.byte();
    if (kind < 200) {
        static const char32_t common[] = {U'0',    U'9',    U'a',    U'f',  U'A',  U'F',
                                          U'g',    U'G',    U' ',    U'-',  U'\b', U'\r',
                                          U'\x1B', U'\x7F', U'\xE9', 0x0430};
        return common[kind % (sizeof common / sizeof common[0])];
    }
    return in.bytes(kind % 2 == 0 ? 2 : 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    HexFieldState field;
    const std::size_t initialLength = in.byte() % 8;
    for (std::size_t i = 0; i < initialLength; ++i) {
        field.text.push_back(static_cast<char16_t>(in.bytes(2)));
    }
    field.cursor = in.byte();
    const bool startedValid = validStepText(field.text);

    while (!in.done()) {
        const HexFieldState before = field;
        switch (in.byte() % 4) {
        case 0: {
            const char32_t typed = in.byte() < 32 ? in.bytes(4) : typedCharacter(in);
            const HexFieldState expected = referenceKey(field, typed);
            field = scandeck::hexFieldKeyPress(field, typed);
            require(field == expected);
            checkField(field, startedValid, before);
            const auto filtered = scandeck::FilterHexKey(typed);
            require(filtered == referenceFilter(typed));
            if (filtered) {
                require(field.selectionLength == 0);
            }
            break;
        }
        case 1:
            field.selectionStart = in.byte() % 8;
            field.selectionLength = in.byte() % 8;
            field.cursor = in.byte() % 8;
            break;
        case 2: // a click selects the whole text
            field.selectionStart = 0;
            field.selectionLength = field.text.size();
            field.cursor = field.text.size();
            break;
        default: {
            std::u16string pasted;
            const std::size_t length = in.byte() % 16;
            for (std::size_t i = 0; i < length; ++i) {
                pasted.push_back(static_cast<char16_t>(typedCharacter(in)));
            }
            const HexFieldState expected = referencePaste(field, pasted);
            field = scandeck::hexFieldPaste(field, pasted);
            require(field == expected);
            checkField(field, startedValid, before);
            break;
        }
        }
    }
    return 0;
}
