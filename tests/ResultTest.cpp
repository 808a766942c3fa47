/*
 * Checks that a Result holds either a value or a failure, and that a Status holds success or a
 * failure. A failure is a message with an optional system error number; it converts to either
 * type, and both parts must survive when it is passed on or given a context.
 */
#include "Result.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace scandeck {
namespace {

Result<int> half(int number) {
    if (number % 2 != 0) {
        return failure(std::to_string(number) + " is odd");
    }
    return number / 2;
}

TEST(ResultTest, CarriesTheValueOrTheFailure) {
    const Result<int> even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_EQ(*even, 4);

    const Result<int> odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "7 is odd");
}

TEST(ResultTest, AStringValueIsNotMistakenForAFailure) {
    // Messages are strings as well, so a plain string must become the value; only failure() makes
    // a failure.
    const Result<std::string> text = std::string("hello");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), "hello");
}

TEST(ResultTest, MovesAValueThatCannotBeCopied) {
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    // The move lets value() give up the pointer; a value() that could only copy would not compile
    // here.
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);
}

TEST(ResultTest, StatusSaysOnlyWhetherItWorked) {
    EXPECT_TRUE(Status().ok());
    const Status failed = failure("disk full");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "disk full");
}

TEST(ResultTest, ASystemCallsFailureKeepsItsErrorNumber) {
    const Result<int> refused = failure("cannot start it: Permission denied", EACCES);
    EXPECT_EQ(refused.error(), "cannot start it: Permission denied");
    EXPECT_EQ(refused.systemError(), EACCES);
    const Status plain = failure("not a module");
    EXPECT_EQ(plain.systemError(), 0);
    const Result<std::string> passedOn = failure("gone", ENOENT);
    // The value types differ, so the failure is taken out of the Result and made into a Status.
    const Status missing = passedOn.failure();
    EXPECT_EQ(missing.error(), "gone");
    EXPECT_EQ(missing.systemError(), ENOENT);
}

TEST(ResultTest, ContextGoesBeforeTheMessageAndKeepsTheErrorNumber) {
    const Status unreadable = failure("cannot open it: No such file or directory", ENOENT);
    const Status told = unreadable.failure().withContext("--simulate: ");
    EXPECT_EQ(told.error(), "--simulate: cannot open it: No such file or directory");
    EXPECT_EQ(told.systemError(), ENOENT);
}

} // namespace
} // namespace scandeck
