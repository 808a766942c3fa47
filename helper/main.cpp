// scandeck-ports: the least-privilege reader of one IDE channel's task-file registers.
//
//   scandeck-ports --list            one line per channel that sysfs shows, then exit
//   scandeck-ports [--channel ID]    serve channel ID (default: the one at 0x170)
//
// It keeps away from a channel that a kernel driver may own, takes rights for that channel's
// eight ports only, gives up every right, checks the channel again, and then answers read
// requests on standard input and output, checking again whenever its last check is a second old.
// Should anything hold it up for two seconds past a check, a timer armed at that check ends it.

#include "BoundedWrite.h"
#include "ChannelAccess.h"
#include "ChannelId.h"
#include "ChannelPorts.h"
#include "KillTimer.h"
#include "LiveSystem.h"
#include "PortProtocol.h"
#include "PortServe.h"
#include "Privileges.h"
#include "ProcessGuard.h"
#include "ProtocolLine.h"
#include "ResourceFilePorts.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace scandeck::portprotocol;

bool writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    return scandeck::writeAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

int refuse(const std::string& reason) {
    writeLine(STDOUT_FILENO, scandeck::refusalLine(reason));
    return kExitRefused;
}

struct Arguments {
    bool list = false;
    std::string channel; // empty: the 0x170 channel
};

std::optional<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        arguments.list = true;
        return arguments;
    }
    if (argc == 3 && std::strcmp(argv[1], "--channel") == 0 && scandeck::isChannelId(argv[2])) {
        arguments.channel = argv[2];
        return arguments;
    }
    if (argc == 1) {
        return arguments;
    }
    return std::nullopt;
}

int listChannels(scandeck::LiveSystem& system) {
    if (scandeck::Status dropped = system.dropAllRights(); !dropped) {
        writeLine(STDERR_FILENO, scandeck::reasonLine(dropped.error()));
        return kExitRefused;
    }
    const auto channels = scandeck::discoverChannels(system.sysfs());
    if (!channels) {
        writeLine(STDERR_FILENO, scandeck::reasonLine(channels.error()));
        return kExitRefused;
    }
    for (const auto& channel : *channels) {
        if (!writeLine(STDOUT_FILENO, scandeck::reasonLine(scandeck::channelListLine(channel)))) {
            return kExitProtocolBroken;
        }
    }
    return kExitDone;
}

int serve(scandeck::LiveSystem& system, const std::string& id) {
    scandeck::KillTimer killTimer;
    if (scandeck::Status created = killTimer.create(); !created) {
        return refuse(created.error());
    }
    auto access = scandeck::openChannelAccess(system, id);
    if (!access) {
        return refuse(access.error());
    }
    if (!writeLine(STDOUT_FILENO, std::string(kServingLine))) {
        return kExitProtocolBroken;
    }
    std::unique_ptr<scandeck::PortSource> source;
    if (access->route == scandeck::PortRoute::Ports) {
        source = std::make_unique<scandeck::ChannelPortSource>(access->channel.command);
    } else {
        source = std::make_unique<scandeck::ResourceFilePortSource>(access->resource.get(),
                                                                    access->channel.commandOffset);
    }
    const scandeck::AtaChannel& served = access->channel;
    scandeck::ChannelRecheck recheck;
    recheck.check = [&system, &served] {
        return scandeck::stillServedChannel(system.checkChannel(served.id), served);
    };
    recheck.lastCheck = access->checkedAt;
    // Nothing bounds how long the process may be stopped between a check and a read, so each
    // passed check arms a SIGKILL for the end of its life: a read comes soon after a check that
    // passed, or never.
    recheck.passed = [&killTimer](std::chrono::steady_clock::time_point start) {
        return killTimer.armAt(start + kKillAfterCheck);
    };
    const scandeck::ServeOutcome outcome =
        scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, *source, recheck);
    switch (outcome.end) {
    case scandeck::ServeEnd::EndOfInput:
        return kExitDone;
    case scandeck::ServeEnd::BadRequest:
    case scandeck::ServeEnd::OutputFailed:
        return kExitProtocolBroken;
    case scandeck::ServeEnd::ChannelLost:
    case scandeck::ServeEnd::ReadFailed:
        break;
    }
    writeLine(STDERR_FILENO, scandeck::reasonLine(outcome.reason));
    return kExitStoppedServing;
}

} // namespace

int main(int argc, char** argv) {
    // Nothing runs with a right until the one step that needs it.
    const scandeck::Status lowered = scandeck::lowerRights();
    if (const scandeck::Status guarded = scandeck::guardProcess(); !guarded) {
        return refuse(guarded.error());
    }
    if (!lowered) {
        return refuse(lowered.error());
    }
    const auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        return refuse("usage: scandeck-ports [--list | --channel ID]");
    }
    scandeck::LiveSystem system;
    return arguments->list ? listChannels(system) : serve(system, arguments->channel);
}
