#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace scandeck {

/// The port helper's protocol on a socket pair, the helper's standard input and output. The
/// helper first writes one text line, "OK" or "NO " and a reason; then each request is two bytes,
/// a kind and a register offset, answered by one byte ('B', offsets 0-7) or by two bytes
/// little-endian ('W', offset 0 only). When it ends, its exit status says why.
namespace portprotocol {

inline constexpr std::string_view kServingLine = "OK";    ///< first line: the channel is served
inline constexpr std::string_view kRefusalPrefix = "NO "; ///< first line: refused, then the reason

inline constexpr char kReadByte = 'B';         ///< request: the byte at an offset 0-7
inline constexpr char kReadWord = 'W';         ///< request: the Data word, offset 0
inline constexpr std::size_t kRequestSize = 2; ///< bytes in every request
inline constexpr unsigned kLastOffset = 7;     ///< highest register offset of the channel

inline constexpr int kExitDone = 0;           ///< exit status: the input ended, or the list is out
inline constexpr int kExitRefused = 1;        ///< exit status: refused, before or on the first line
inline constexpr int kExitProtocolBroken = 2; ///< exit status: a bad request or a lost reader
inline constexpr int kExitStoppedServing = 3; ///< exit status: a check found the channel taken

// The bounds of what the helper writes.

/// The longest first line, without its line break: the helper cuts a refusal's reason to it
/// and the editor takes no longer line.
inline constexpr std::size_t kLongestFirstLine = 512;
/// The most of the helper's standard error that the editor keeps: its last words are one line.
inline constexpr std::size_t kLongestErrorText = 4096;

// The helper's times. The helper reads a register only on a check younger than kCheckMaxAge,
// checks again when idle once the last check is kCheckRefreshAge old, and a timer armed at each
// passed check ends it kKillAfterCheck after that check began, should it be held up between the
// check and a read. A write to a reader that takes nothing gives up after kWriteWait.

inline constexpr std::chrono::milliseconds kCheckMaxAge{1000};
inline constexpr std::chrono::milliseconds kCheckRefreshAge{500};
inline constexpr std::chrono::milliseconds kKillAfterCheck{2000};
inline constexpr std::chrono::milliseconds kWriteWait{100};

// The editor's waits for the helper: every wait is bounded, so a read never hangs.

/// For the first line, counted from the first read after the helper started.
inline constexpr std::chrono::milliseconds kFirstLineWait{2000};
/// For the answer to one request.
inline constexpr std::chrono::milliseconds kAnswerWait{200};
/// For the helper to exit by itself once its input is closed, and for its last words.
inline constexpr std::chrono::milliseconds kExitGrace{100};
/// For the whole channel list.
inline constexpr std::chrono::milliseconds kListWait{2000};

static_assert(kCheckRefreshAge < kCheckMaxAge, "an idle helper checks before a read must wait");
static_assert(kKillAfterCheck > kCheckMaxAge,
              "the kill timer leaves a read on the oldest usable check its time");
static_assert(kWriteWait < kKillAfterCheck - kCheckMaxAge,
              "a write that waits for its reader ends before the kill timer does");
static_assert(kFirstLineWait >= kKillAfterCheck,
              "the editor waits for the first line until a helper held up past its check is ended");

} // namespace portprotocol

} // namespace scandeck
