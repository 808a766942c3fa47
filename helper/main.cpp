// scandeck-ports: the least-privilege reader of the secondary IDE channel's task-file registers.
// It keeps away from a channel that a kernel driver drives, opens ports 0x170-0x177 only, gives
// up every right, and then answers read requests on standard input and output.

#include "ChannelPorts.h"
#include "KernelDriverCheck.h"
#include "PortProtocol.h"
#include "Privileges.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRefused = 1;
constexpr int kProtocolBroken = 2;

bool writeLine(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int refuse(const std::string& reason) {
    writeLine("NO " + reason);
    return kRefused;
}

} // namespace

int main() {
    // Nothing that the starting process left open is any business of a privileged reader.
    ::close_range(3, ~0U, 0);
    if (const auto reason = scandeck::secondaryChannelRefusal("/sys")) {
        return refuse(*reason);
    }
    if (const std::string error = scandeck::openSecondaryChannelPorts(); !error.empty()) {
        return refuse(error);
    }
    if (const std::string error = scandeck::dropAllPrivileges(); !error.empty()) {
        return refuse(error);
    }
    if (!writeLine("OK")) {
        return kProtocolBroken;
    }
    scandeck::ChannelPortSource ports;
    const scandeck::ServeEnd end = scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, ports);
    return end == scandeck::ServeEnd::EndOfInput ? 0 : kProtocolBroken;
}
