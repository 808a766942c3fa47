#pragma once

#include "PortSource.h"

#include <cstddef>

namespace scandeck {

/// The port helper's protocol on a pair of pipes. The helper first writes one text line, "OK" or
/// "NO " and a reason; then each request is two bytes, a kind and a register offset, answered by
/// one byte ('B', offsets 0-7) or by two bytes little-endian ('W', offset 0 only).
namespace portprotocol {

inline constexpr char kReadByte = 'B';         ///< request: the byte at an offset 0-7
inline constexpr char kReadWord = 'W';         ///< request: the Data word, offset 0
inline constexpr std::size_t kRequestSize = 2; ///< bytes in every request
inline constexpr unsigned kLastOffset = 7;     ///< highest register offset of the channel

} // namespace portprotocol

/// Why the request loop ended.
enum class ServeEnd {
    EndOfInput,   ///< the reader closed its end (a request cut short counts as the end)
    BadRequest,   ///< a request of an unknown kind or an offset outside the protocol
    OutputFailed, ///< an answer could not be written
};

/// Answers requests read from `inFd` on `outFd` with values from `source` until the input ends
/// or a request breaks the protocol. The caller has written the first line already.
ServeEnd servePortRequests(int inFd, int outFd, PortSource& source);

} // namespace scandeck
