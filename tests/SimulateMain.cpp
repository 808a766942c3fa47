// Runs the simulate command on its own, as `scandeck-tool simulate ARGS...` would.

#include "SimulateCommand.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return runSimulateCommand({argv + 1, argv + argc});
}
