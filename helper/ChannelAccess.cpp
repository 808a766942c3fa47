#include "ChannelAccess.h"

#include "ResourceFilePorts.h"
#include "TaskFile.h"

#include <cerrno>

namespace scandeck {
namespace {

// Below 0x100 sit the machine's own devices (the keyboard controller, the timer, DMA), where a
// read has side effects; an ATA command block is eight ports on an eight-port boundary.
constexpr std::uint32_t kLowestCommandPort = 0x100;
constexpr std::uint32_t kPortLimit = 0x10000;

std::string hex(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

std::string portRange(const AtaChannel& channel) {
    return hex(channel.command) + "-" +
           hex(static_cast<std::uint32_t>(channel.command + taskfile::kRegisterCount - 1));
}

Status plausibleCommandBlock(const AtaChannel& channel) {
    const std::uint32_t first = channel.command;
    if (first < kLowestCommandPort || first % taskfile::kRegisterCount != 0 ||
        first + taskfile::kRegisterCount > kPortLimit) {
        return failure("channel " + channel.id + " has no usable command block (" + hex(first) +
                       ")");
    }
    return {};
}

bool sameChannel(const AtaChannel& a, const AtaChannel& b) {
    return a.id == b.id && a.pciAddress == b.pciAddress && a.command == b.command &&
           a.commandBar == b.commandBar && a.commandOffset == b.commandOffset;
}

// The fallback under a locked-down kernel: the command BAR's resource file, opened read-only
// with cap_dac_read_search raised for just the open.
Result<FileDescriptor> openCommandResource(HelperSystem& system, const AtaChannel& channel) {
    Result<std::string> path = commandResourcePath(channel);
    if (!path) {
        return path.failure();
    }
    // Not raising it is no reason to give up: a helper run by root opens the file as its owner.
    const Status raised = system.raiseOnly(Right::ReadAnyFile);
    Result<FileDescriptor> opened = system.openSysfsReadOnly(*path);
    const Status lowered = system.lowerRights();
    if (!opened) {
        return failure(raised ? opened.error() : opened.error() + " (" + raised.error() + ")",
                       opened.systemError());
    }
    if (!lowered) {
        return lowered.failure();
    }
    if (Status fits = checkCommandResource(opened->get(), channel); !fits) {
        return fits.failure();
    }
    return std::move(opened).value();
}

} // namespace

Result<ChannelAccess> openChannelAccess(HelperSystem& system, const std::string& id) {
    if (Status lowered = system.lowerRights(); !lowered) {
        return lowered.failure();
    }
    Result<AtaChannel> found = system.checkChannel(id);
    if (!found) {
        return found.failure();
    }
    const AtaChannel& channel = *found;
    if (Status plausible = plausibleCommandBlock(channel); !plausible) {
        return plausible.failure();
    }

    ChannelAccess access;
    const Status raised = system.raiseOnly(Right::RawIo);
    // Without the right ioperm is not tried: it would be refused as with EPERM.
    const Status ports =
        raised ? system.takePorts(channel.command) : failure("ioperm: " + raised.error(), EPERM);
    if (Status lowered = system.lowerRights(); !lowered) {
        return lowered.failure();
    }
    const std::string noAccess =
        "no access to ports " + portRange(channel) + " of channel " + channel.id + ": ";
    if (ports) {
        access.route = PortRoute::Ports;
    } else if (ports.systemError() == EPERM) {
        // A locked-down kernel refuses ioperm even with the capability.
        Result<FileDescriptor> resource = openCommandResource(system, channel);
        if (!resource) {
            return failure(noAccess + ports.error() + "; " + resource.error(),
                           resource.systemError());
        }
        access.route = PortRoute::ResourceFile;
        access.resource = std::move(resource).value();
    } else {
        return failure(noAccess + ports.error(), ports.systemError());
    }

    if (Status dropped = system.dropAllRights(); !dropped) {
        return dropped.failure();
    }
    // The decision that counts is made with no right left.
    access.checkedAt = std::chrono::steady_clock::now();
    Result<AtaChannel> again = system.checkChannel(id);
    if (Status same = stillServedChannel(again, channel); !same) {
        return same.failure();
    }
    access.channel = std::move(again).value();
    return access;
}

Status stillServedChannel(const Result<AtaChannel>& seen, const AtaChannel& served) {
    if (!seen) {
        return seen.failure();
    }
    if (!sameChannel(*seen, served)) {
        return failure("channel " + served.id + " is no longer where the helper took it");
    }
    return {};
}

} // namespace scandeck
