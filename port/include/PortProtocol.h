#pragma once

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

} // namespace portprotocol

} // namespace scandeck
