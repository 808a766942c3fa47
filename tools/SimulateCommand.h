#pragma once

#include <string>
#include <vector>

/// `scandeck-tool simulate ...`: a simulated drive answering the port helper's protocol on
/// standard input and output. Returns the process exit code.
int runSimulateCommand(const std::vector<std::string>& args);
