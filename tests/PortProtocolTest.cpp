// The helper's request loop, fed through real pipes, with a register file that records reads.

#include "PortProtocol.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using scandeck::ServeEnd;

class RecordingSource : public scandeck::PortSource {
public:
    std::uint8_t readByte(std::uint8_t offset) override {
        m_reads.push_back("B" + std::to_string(offset));
        return static_cast<std::uint8_t>(0xA0 + offset);
    }
    std::uint16_t readWord(std::uint8_t offset) override {
        m_reads.push_back("W" + std::to_string(offset));
        return 0x1234;
    }
    std::vector<std::string> m_reads;
};

struct Served {
    ServeEnd end;
    std::string answers;
    std::vector<std::string> reads;
};

// Runs the loop over `requests`, written ahead into a pipe whose writing end is then closed.
Served serve(const std::string& requests) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::write(in[1], requests.data(), requests.size()),
              static_cast<ssize_t>(requests.size()));
    ::close(in[1]);
    RecordingSource source;
    const ServeEnd end = scandeck::servePortRequests(in[0], out[1], source);
    ::close(in[0]);
    ::close(out[1]);
    std::string answers;
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        answers.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    return {end, answers, source.m_reads};
}

TEST(PortProtocol, AnswersRequestsUntilTheInputEndsOrOneBreaksTheProtocol) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string requests;
        ServeEnd end;
        std::string answers;
        std::vector<std::string> reads;
    };
    const std::vector<Case> cases = {
        {"a full poll",
         "B\7B\6B\5B\4B\3B\2B\1W\0"s,
         ServeEnd::EndOfInput,
         "\xA7\xA6\xA5\xA4\xA3\xA2\xA1\x34\x12"s,
         {"B7", "B6", "B5", "B4", "B3", "B2", "B1", "W0"}},
        {"byte at offset 0", "B\0"s, ServeEnd::EndOfInput, "\xA0"s, {"B0"}},
        {"no requests", "", ServeEnd::EndOfInput, "", {}},
        {"request cut short", "B\7B"s, ServeEnd::EndOfInput, "\xA7"s, {"B7"}},
        {"word at offset 1", "B\7W\1B\7"s, ServeEnd::BadRequest, "\xA7"s, {"B7"}},
        {"word at offset 7", "W\7"s, ServeEnd::BadRequest, "", {}},
        {"byte at offset 8",
         "B\7B\x08"s
         "B\7"s,
         ServeEnd::BadRequest,
         "\xA7"s,
         {"B7"}},
        {"byte at offset 255", "B\xFF"s, ServeEnd::BadRequest, "", {}},
        {"unknown request", "X\0B\7"s, ServeEnd::BadRequest, "", {}},
        {"lower-case kind", "b\7"s, ServeEnd::BadRequest, "", {}},
        {"a write request", "O\7"s, ServeEnd::BadRequest, "", {}},
    };
    for (const auto& c : cases) {
        const Served served = serve(c.requests);
        EXPECT_EQ(served.end, c.end) << c.name;
        EXPECT_EQ(served.answers, c.answers) << c.name;
        EXPECT_EQ(served.reads, c.reads) << c.name;
    }
}

} // namespace
