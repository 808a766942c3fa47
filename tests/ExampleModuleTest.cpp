// The committed example module is exactly what its generator makes today, so a change of the
// save path or of the example's steps cannot leave a stale file behind.
#include "ModuleLayout.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_files::readBytes;
using testing_files::TempFolder;

int runGenerator(const std::string& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(SCANDECK_EXAMPLE_GENERATOR, SCANDECK_EXAMPLE_GENERATOR, output.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(ExampleModuleTest, CommittedFileIsWhatTheGeneratorMakes) {
    const TempFolder folder;
    const std::string made = folder.file("example-module.bin");
    ASSERT_EQ(runGenerator(made), 0);

    const auto committed = readBytes(SCANDECK_EXAMPLE_MODULE);
    ASSERT_EQ(committed.size(), scandeck::layout::kModuleBytes);
    EXPECT_TRUE(committed == readBytes(made))
        << "examples/example-module.bin is stale: build the target example_module and commit it";
}

} // namespace
