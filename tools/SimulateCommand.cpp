#include "SimulateCommand.h"

#include <iostream>

int runSimulateCommand(const std::vector<std::string>&) {
    std::cerr << "scandeck-tool: simulate is not available in this build\n";
    return 2;
}
