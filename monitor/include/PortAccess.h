#pragma once

#include <string>

namespace scandeck {

/// Whether a port reader's reads are answered.
enum class PortAccessState {
    Closed,   ///< not opened, or closed again: every read gives 0
    Starting, ///< opened; whether reads will be answered is not known yet
    On,       ///< reads are answered
    Off,      ///< every read gives 0 until the reader is opened again
};

/// What turned port access off; it decides the advice that goes with the reason.
enum class AccessOffCause {
    Missing,      ///< the port helper is not where it was looked for
    NotPermitted, ///< the user may not run the port helper
    CannotStart,  ///< the port helper could not be started for another reason
    Refused,      ///< the port helper answered "NO" and its reason
    Withdrawn,    ///< the port helper stopped serving: its channel was taken or not checkable
    Ended,        ///< the port helper ended or died
    NoAnswer,     ///< the port helper stopped answering
    Broken,       ///< the port helper broke the protocol or could not be reached
    Unsupported,  ///< this system has no port helper (Windows)
};

/// A port reader's access, with the reason while it is off.
struct PortAccessStatus {
    PortAccessState state = PortAccessState::Closed;
    AccessOffCause cause = AccessOffCause::Broken; ///< meaningful only while Off
    /// While Off: why, as one line whose hidden characters are escaped.
    std::string reason;
};

/// The log's line for access that is off: "Port access is off: " and the reason.
std::string accessOffLine(const std::string& reason);

/// What a technician can do when access is off for `cause`.
std::string accessOffAdvice(AccessOffCause cause);

/// The message for access that is off: the reason, what it means and what to do, in paragraphs.
/// On a system that has no port access (Windows) only what the two ways to watch a drive are.
std::string accessOffMessage(const PortAccessStatus& status);
/// The message for access that is off with `advice` as what to do.
std::string accessOffMessage(const PortAccessStatus& status, const std::string& advice);

} // namespace scandeck
