#pragma once

#include "Result.h"

#include <stdexcept>
#include <utility>

namespace scandeck {

/// A conversion of the user's text that failed inside a window's handler: thrown so that the
/// handler stops there and its guard shows the message in the standard error box.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const Failure& failure) : std::runtime_error(failure.message) {}
};

/// The value of `converted`; throws ConversionError with its failure when it failed.
template <typename T> T convertedOrThrow(Result<T> converted) {
    if (!converted) {
        throw ConversionError(converted.failure());
    }
    return std::move(converted).value();
}

} // namespace scandeck
