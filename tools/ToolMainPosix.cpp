// scandeck-tool: the command-line companion. Everything it does is the tools library's runTool.

#include "ToolCommands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return scandeck::runTool(args, std::cout, std::cerr);
}
