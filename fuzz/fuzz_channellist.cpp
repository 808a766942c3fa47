// Text from outside the editor: the port helper's channel list and the reasons it gives. Every
// list that parses holds only strict channel IDs and reads back the same once written out in
// its canonical form; escaped text has no control or hidden character left, whatever came in.
#include "ChannelId.h"
#include "ChannelList.h"
#include "EscapedText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_channellist: %s\n", what);
        std::abort();
    }
}

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

void checkList(std::string_view text) {
    const auto listed = scandeck::parseChannelList(text);
    if (!listed) {
        return;
    }
    std::string canonical;
    for (const scandeck::ListedChannel& channel : *listed) {
        check(scandeck::isChannelId(channel.id), "a listed ID is not strict");
        check(channel.detail.find('\n') == std::string::npos, "a detail holds a line end");
        const auto command = scandeck::portHelperCommand("/h", channel.id);
        check(command && command->size() == 3, "a listed ID does not reach the helper");
        canonical += channel.id + ' ' + hex(channel.command) + ' ' + hex(channel.control) + ' ' +
                     channel.state + (channel.detail.empty() ? "" : ' ' + channel.detail) + '\n';
    }
    const auto again = scandeck::parseChannelList(canonical);
    check(again && again->size() == listed->size(), "the canonical list does not parse");
    for (std::size_t i = 0; i < listed->size(); ++i) {
        const auto& a = listed->at(i);
        const auto& b = again->at(i);
        check(a.id == b.id && a.command == b.command && a.control == b.control &&
                  a.state == b.state && a.detail == b.detail,
              "the canonical list reads differently");
    }
}

void checkEscaped(std::string_view text) {
    const std::string shown = scandeck::escapeControlCharacters(text);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        check(byte >= 0x20 && byte != 0x7F, "a control byte survived");
        // C1 controls in UTF-8 are 0xC2 0x80-0x9F.
        check(!(byte == 0xC2 && i + 1 < shown.size() &&
                static_cast<unsigned char>(shown[i + 1]) < 0xA0),
              "a C1 control survived");
    }
    check(scandeck::escapeControlCharacters(shown).size() >= shown.size(),
          "escaping shortened the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkList(text);
    checkEscaped(text);
    return 0;
}
