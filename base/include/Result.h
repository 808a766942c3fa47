#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace scandeck {

/// Why an operation failed: one sentence for the user, without a final full stop.
struct Failure {
    std::string message;
    /// The errno of the system call that failed, for a caller that acts on which it was; 0
    /// when the failure is no system call's.
    int systemError = 0;

    /// This failure with `context` before its message ("line 3: "), its systemError kept: how
    /// a caller says where a failure of its callee happened.
    Failure withContext(std::string_view context) const {
        return Failure{std::string(context) + message, systemError};
    }
};

/// A failure with `message`, for returning from a function that gives a Result.
inline Failure failure(std::string message) {
    return Failure{std::move(message)};
}

/// A failure with `message` of a system call that failed with errno `systemError`.
inline Failure failure(std::string message, int systemError) {
    return Failure{std::move(message), systemError};
}

/// The value of an operation that worked, or the Failure of one that did not. The one way in
/// which failures that are values travel between our libraries and the tool.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_outcome(std::move(value)) {}
    Result(Failure failure) : m_outcome(std::move(failure)) {}

    /// Whether the operation worked.
    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }

    /// The value; only when ok().
    const T& value() const& { return std::get<0>(m_outcome); }
    T& value() & { return std::get<0>(m_outcome); }
    T&& value() && { return std::get<0>(std::move(m_outcome)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    /// Why it failed; only when !ok().
    const std::string& error() const { return std::get<1>(m_outcome).message; }
    /// The errno of the system call that failed, or 0; only when !ok().
    int systemError() const { return std::get<1>(m_outcome).systemError; }
    /// The failure as it is, to pass on from a function of another Result; only when !ok().
    const Failure& failure() const { return std::get<1>(m_outcome); }

private:
    std::variant<T, Failure> m_outcome;
};

/// The outcome of an operation that gives nothing back but may fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_failure(std::move(failure)) {}

    /// Whether the operation worked.
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    /// Why it failed; only when !ok().
    const std::string& error() const { return m_failure.message; }
    /// The errno of the system call that failed, or 0; only when !ok().
    int systemError() const { return m_failure.systemError; }
    /// The failure as it is, to pass on from a function of another Result; only when !ok().
    const Failure& failure() const { return m_failure; }

private:
    bool m_failed = false;
    Failure m_failure;
};

/// The outcome of an operation that gives nothing back but may fail.
using Status = Result<void>;

} // namespace scandeck
