/*
 * Runs the port helper with "--list" and turns its output into checked channel records, and builds
 * the command line for a helper that is to serve one channel. A listing passes through in one
 * direction: the child's output is collected under a size limit and a deadline, the child is
 * ended, its exit status is judged, and only then is the text parsed. Parsing is all or nothing,
 * so one malformed line fails the whole list.
 */
#include "ChannelList.h"

#include "ChannelId.h"
#include "HelperProcess.h"
#include "HexDigits.h"
#include "PortProtocol.h"

#include <climits>
#include <sys/wait.h>

namespace scandeck {
namespace {

using Clock = std::chrono::steady_clock;

// All the list of any machine fits in a few kilobytes; more is not a list.
constexpr std::size_t kLongestList = std::size_t{64} * 1024;
using portprotocol::kLongestErrorText;

// Takes `count` lower-case hexadecimal digits off the front of `text`.
bool takeHex(std::string_view& text, std::size_t count, unsigned& value) {
    // On any false return `text` is left as it was, because the prefix is removed only after the
    // digits have parsed.
    if (text.size() < count) {
        return false;
    }
    const std::optional<std::uint64_t> digits =
        parseHexDigits(text.substr(0, count), HexLetters::LowerCase);
    if (!digits || *digits > UINT_MAX) {
        return false;
    }
    value = static_cast<unsigned>(*digits);
    text.remove_prefix(count);
    return true;
}

// "0x170": "0x" and one to four lower-case hexadecimal digits ("0x0" for a controller without
// an I/O-port task file).
bool parsePort(std::string_view text, std::uint16_t& port) {
    // Three to six characters means "0x0" to "0xffff", so at most four digits reach takeHex and
    // the cast to 16 bits below loses nothing.
    if (text.size() < 3 || text.size() > 6 || text.substr(0, 2) != "0x") {
        return false;
    }
    text.remove_prefix(2);
    unsigned value = 0;
    if (!takeHex(text, text.size(), value)) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

// The empty check matters: without it the loop would pass an empty word.
bool isStateWord(std::string_view word) {
    if (word.empty()) {
        return false;
    }
    for (const char c : word) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

// Splits off the text before the next blank; false when there is no blank.
bool takeField(std::string_view& text, std::string_view& field) {
    // Each blank ends a field, so two blanks in a row yield an empty one. After the ID that is an
    // empty command, which parsePort refuses as too short.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return false;
    }
    field = text.substr(0, blank);
    text.remove_prefix(blank + 1);
    return true;
}

// On false `channel` may already hold one or both ports, since parsePort writes straight into it.
// The caller must drop it then, as parseChannelList does.
bool parseLine(std::string_view line, ListedChannel& channel) {
    std::string_view id;
    std::string_view command;
    std::string_view control;
    if (!takeField(line, id) || !takeField(line, command) || !takeField(line, control)) {
        return false;
    }
    // The state ends at the first remaining blank, and everything after that is detail, further
    // blanks included: "abc two words" gives the state "abc" and the detail "two words". With no
    // blank, substr takes the rest of the line as the state and the detail stays empty.
    const std::size_t blank = line.find(' ');
    const std::string_view state = line.substr(0, blank);
    const std::string_view detail =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (!isChannelId(id) || !parsePort(command, channel.command) ||
        !parsePort(control, channel.control) || !isStateWord(state)) {
        return false;
    }
    channel.id = std::string(id);
    channel.state = std::string(state);
    channel.detail = std::string(detail);
    return true;
}

} // namespace

// Empty text gives an empty list, not a failure. A line end after the last line adds no line, but
// an empty line between two others is refused. Lines count from 1 in the message.
Result<std::vector<ListedChannel>> parseChannelList(std::string_view text) {
    std::vector<ListedChannel> channels;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ListedChannel channel;
        if (!parseLine(line, channel)) {
            return failure("line " + std::to_string(number) +
                           " of the channel list is not \"ID COMMAND CONTROL STATE [DETAIL]\": " +
                           std::string(line));
        }
        channels.push_back(std::move(channel));
    }
    return channels;
}

Result<std::vector<std::string>> portHelperCommand(const std::string& helperPath,
                                                   const std::string& id) {
    // An empty ID means that no channel was chosen, so the helper is started without arguments.
    if (id.empty()) {
        return std::vector<std::string>{helperPath};
    }
    if (!isChannelId(id)) {
        return failure("\"" + id + "\" is not a channel ID such as 0000:00:01.1/1");
    }
    return std::vector<std::string>{helperPath, "--channel", id};
}

Result<std::vector<ListedChannel>> listChannels(const std::string& helperPath,
                                                std::chrono::milliseconds timeout) {
    const std::string what = helperPath + " --list";
    Result<HelperChild> child = startHelper({helperPath, "--list"}, HelperInput::Nothing);
    if (!child) {
        return child.failure();
    }
    // One deadline covers reading the list, reading the errors and waiting for the exit, so the
    // three together share `timeout`.
    const auto deadline = Clock::now() + timeout;
    const CollectedOutput out = collectOutput(child->io.get(), kLongestList, deadline);
    // Standard error is read once the list is complete: what is left of the wait bounds it.
    const CollectedOutput errors =
        collectOutput(child->errors.get(), kLongestErrorText, out.ended ? deadline : Clock::now());
    // When the output did not end in time or grew too long, the deadline is now, so the child is
    // killed without a further wait.
    const ChildEnding ending = endChild(child->pid, out.ended ? deadline : Clock::now());
    // Tested before the time-out, so that an oversized list is reported as that even though its
    // stream had not ended.
    if (out.tooLong) {
        return failure(what + " gave more than " + std::to_string(kLongestList) + " bytes");
    }
    if (!out.ended || !ending.endedByItself) {
        return failure(what + " did not finish within " + std::to_string(timeout.count()) + " ms");
    }
    // WEXITSTATUS has a meaning only after a normal exit, hence the order. A nonzero exit discards
    // the list even if it looks complete, and the helper's last error line gives the reason.
    if (!WIFEXITED(ending.status) || WEXITSTATUS(ending.status) != 0) {
        const std::string said = lastLine(errors.text);
        return failure(what + " ended with " + describeEnding(ending.status) +
                       (said.empty() ? "" : ": " + said));
    }
    return parseChannelList(out.text);
}

} // namespace scandeck
