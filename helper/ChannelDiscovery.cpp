/*
 * Turns the PCI functions that sysfs shows into ATA channels, each with its ports and a state
 * saying whether it is free to watch. A function passes through a chain: its class code picks the
 * candidates, its config header selects a layout, its BARs give the ports, and then driver, legacy
 * owner and I/O decoding are weighed. Listing runs this chain over every function, while a check
 * by id runs it over one; an empty id goes through the full listing to find the default command
 * block. A failed read within the chain comes back as a failure, so an unknown state is not passed
 * off as free.
 */
#include "ChannelDiscovery.h"

#include "ChannelId.h"
#include "ControllerLayout.h"
#include "EscapedText.h"
#include "PciFunctionFiles.h"
#include "TaskFile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace scandeck {
namespace {

constexpr std::uint16_t kDefaultCommandBlock = taskfile::kSecondaryBase;
constexpr std::uint64_t kCommandBlockPorts = 8;
constexpr std::uint64_t kHighestPort = 0xffff;
// libata sets this bit in the control block's address to reach device control / alt status.
constexpr std::uint64_t kControlPortBit = 0x2;

// pata_legacy probes these command blocks, with no PCI function to show for it.
constexpr std::uint16_t kLegacyCommandBlocks[] = {0x1f0, kDefaultCommandBlock, 0x1e8, 0x168, 0x1e0,
                                                  0x160};
// The drivers that may take the legacy ports without a PCI function to show for it: ISA and
// ISA PnP, PC Card and platform IDE, and the old IDE layer's generic driver. Each holds them
// while its module is loaded (or built in with parameters) or one of its platform devices
// ("pata_legacy.0", "pata_platform") exists.
constexpr const char* kLegacyDrivers[] = {"pata_legacy", "pata_isapnp", "pata_pcmcia",
                                          "pata_platform", "ide_generic"};

// Whether the platform device `name` belongs to `driver`: its name, alone or with an instance.
bool isDeviceOf(const std::string& name, const std::string& driver) {
    // The dot keeps a longer driver name from matching: "pata_legacy.0" belongs to "pata_legacy",
    // while "pata_legacy2" does not. Searching from position 0 backwards tests the start of the
    // name alone.
    return name == driver || name.rfind(driver + ".", 0) == 0;
}

std::string hex(std::uint64_t value) {
    // The longest text is "0x", 16 digits and the terminator, 19 characters, so 24 hold any 64-bit
    // value.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string barText(int index, const PciBar& bar) {
    return "BAR " + std::to_string(index) + " (" + hex(bar.start) + "-" + hex(bar.end) + ")";
}

bool isLegacyCommandBlock(std::uint16_t command) {
    return std::find(std::begin(kLegacyCommandBlocks), std::end(kLegacyCommandBlocks), command) !=
           std::end(kLegacyCommandBlocks);
}

// Whether one of the legacy drivers holds the legacy ports, and which. Asked at most once per
// decision, and only when a channel sits at a legacy address.
class LegacyOwnerCheck {
public:
    // Keeps a reference, so the sysfs access must outlive this object.
    explicit LegacyOwnerCheck(const SysfsAccess& sysfs) : m_sysfs(sysfs) {}

    Result<std::optional<std::string>> owner() {
        // A failed lookup is kept like an answer: later channels of the same decision get the same
        // failure and sysfs is not asked again.
        if (!m_answer) {
            m_answer = lookUp();
        }
        return *m_answer;
    }

private:
    // Loaded modules are looked up for all drivers before platform devices, so a loaded module is
    // the name reported even if another driver in the list has a device. An error ends the lookup,
    // since "could not tell" must not read as "nobody holds the ports".
    Result<std::optional<std::string>> lookUp() const {
        for (const char* driver : kLegacyDrivers) {
            const auto loaded = m_sysfs.exists(std::string("module/") + driver);
            if (!loaded) {
                return loaded.failure();
            }
            if (*loaded) {
                return std::optional<std::string>(driver);
            }
        }
        const auto devices = m_sysfs.listFolder("bus/platform/devices");
        if (!devices) {
            return devices.failure();
        }
        for (const char* driver : kLegacyDrivers) {
            for (const std::string& name : *devices) {
                if (isDeviceOf(name, driver)) {
                    return std::optional<std::string>(driver);
                }
            }
        }
        return std::optional<std::string>{};
    }

    const SysfsAccess& m_sysfs;
    // Three layers with different meanings: the outer optional is empty until the first question,
    // the Result carries a lookup that failed, and the inner optional is empty when no legacy
    // driver was found.
    std::optional<Result<std::optional<std::string>>> m_answer;
};

AtaChannel unsupported(AtaChannel channel, std::string why) {
    channel.state = ChannelState::Unsupported;
    channel.detail = std::move(why);
    return channel;
}

// The ports of `slot` in `bars`, checked against the BARs they must lie in.
AtaChannel placeChannel(const std::string& address, const ChannelSlot& slot, const PciBars& bars) {
    // The id and address are filled in before the checks, so a channel refused below can still be
    // listed and named in a message.
    AtaChannel channel;
    channel.pciAddress = address;
    channel.number = slot.number;
    channel.id = address + "/" + std::to_string(slot.number);
    const PciBar& commandBar = bars[static_cast<std::size_t>(slot.commandBar)];
    const PciBar& controlBar = bars[static_cast<std::size_t>(slot.controlBar)];
    for (const int index : {slot.commandBar, slot.controlBar}) {
        if (!bars[static_cast<std::size_t>(index)].holdsIoPorts()) {
            return unsupported(channel, "BAR " + std::to_string(index) + " holds no I/O ports");
        }
    }
    // A BAR's end is its last port, hence the + 1: 0x1f0-0x1f7 holds 8 ports and passes,
    // 0x1f0-0x1f3 holds 4 and does not.
    if (commandBar.end - commandBar.start + 1 < kCommandBlockPorts) {
        return unsupported(channel, barText(slot.commandBar, commandBar) +
                                        " is too small for a command block");
    }
    const std::uint64_t command = commandBar.start;
    // With a control BAR at 0x3f6 the bit is already set and the port stays 0x3f6. At 0xd400 it
    // becomes 0xd402, and with a control base of 8 in a BAR at 0xd000 it becomes 0xd00a.
    const std::uint64_t control = (controlBar.start + slot.controlBase) | kControlPortBit;
    if (control > controlBar.end) {
        return unsupported(channel, "control port " + hex(control) + " lies outside " +
                                        barText(slot.controlBar, controlBar));
    }
    // Must come before the casts to 16 bits, which would turn 0x10170 into 0x170, a different
    // channel's port. A command block at 0xfff8 still fits, its last port being 0xffff.
    if (command + kCommandBlockPorts - 1 > kHighestPort || control > kHighestPort) {
        return unsupported(channel, "ports " + hex(command) + " and " + hex(control) +
                                        " lie beyond " + hex(kHighestPort));
    }
    channel.command = static_cast<std::uint16_t>(command);
    channel.control = static_cast<std::uint16_t>(control);
    channel.commandBar = slot.commandBar;
    channel.commandOffset = command - commandBar.start;
    channel.controlBar = slot.controlBar;
    channel.controlOffset = control - controlBar.start;
    // Free is provisional here: it means that the ports are plausible, and channelsOfFunction may
    // still find an owner or disabled decoding.
    channel.state = ChannelState::Free;
    return channel;
}

// The channels of the function at `address`, whose class code is `classCode`; none when it is
// no controller of interest.
Result<std::vector<AtaChannel>> channelsOfFunction(const SysfsAccess& sysfs,
                                                   const std::string& address,
                                                   std::uint32_t classCode,
                                                   LegacyOwnerCheck& legacy) {
    std::vector<AtaChannel> channels;
    if (!mayBeAtaController(classCode)) {
        return channels;
    }
    const auto header = readConfigHeader(sysfs, address);
    if (!header) {
        return header.failure();
    }
    const auto layout = controllerLayout(classCode, header->vendor, header->device);
    // No layout means the function is of no interest and is left out; a layout without slots,
    // handled next, is a known kind of controller that cannot be read and is listed with the
    // reason.
    if (!layout) {
        return channels;
    }
    if (layout->slots.empty()) {
        // One entry stands for the whole function. It has no ports, because none of its BARs were
        // read.
        AtaChannel whole;
        whole.id = address + "/0";
        whole.pciAddress = address;
        channels.push_back(unsupported(whole, layout->unsupportedReason));
        return channels;
    }
    const auto bars = readBars(sysfs, address);
    if (!bars) {
        return bars.failure();
    }
    const auto driver = readDriverName(sysfs, address);
    if (!driver) {
        return driver.failure();
    }
    for (const ChannelSlot& slot : layout->slots) {
        AtaChannel channel = placeChannel(address, slot, *bars);
        // From here on each test applies to a channel that is still Free, so the first reason
        // found is the one reported: bad placement, then the function's own driver, then a legacy
        // driver, then disabled decoding.
        if (channel.state == ChannelState::Free && driver->has_value()) {
            channel.state = ChannelState::Driven;
            channel.detail = **driver;
        }
        if (channel.state == ChannelState::Free && isLegacyCommandBlock(channel.command)) {
            const auto owner = legacy.owner();
            if (!owner) {
                return owner.failure();
            }
            if (owner->has_value()) {
                channel.state = ChannelState::Driven;
                channel.detail = **owner;
            }
        }
        if (channel.state == ChannelState::Free && !header->decodesIoPorts()) {
            channel.state = ChannelState::Off;
            channel.detail = "I/O decoding is disabled";
        }
        channels.push_back(std::move(channel));
    }
    return channels;
}

// The text is empty for a free channel, so callers test the state first. The unsupported case
// names no port, as placement may have stopped before one was set.
std::string refusalReason(const AtaChannel& channel) {
    const std::string named = "channel " + channel.id;
    switch (channel.state) {
    case ChannelState::Driven:
        return named + " at " + hex(channel.command) + " is driven by kernel driver " +
               channel.detail;
    case ChannelState::Off:
        return named + " at " + hex(channel.command) + " is off: " + channel.detail;
    case ChannelState::Unsupported:
        return named + " is unsupported: " + channel.detail;
    case ChannelState::Free:
        break;
    }
    return {};
}

Result<AtaChannel> freeOrRefused(const AtaChannel& channel) {
    if (channel.state != ChannelState::Free) {
        return failure(refusalReason(channel));
    }
    return channel;
}

Result<AtaChannel> checkDefaultChannel(const SysfsAccess& sysfs) {
    const auto channels = discoverChannels(sysfs);
    if (!channels) {
        return failure("cannot tell whether the channel at " + hex(kDefaultCommandBlock) +
                       " is free: " + channels.error());
    }
    std::vector<const AtaChannel*> found;
    for (const AtaChannel& channel : *channels) {
        // placeChannel sets the BAR index together with the ports, after its checks, so testing it
        // first skips entries whose command port was not filled in. The state is not looked at
        // here: a driven channel at this address is found and then refused with its own reason.
        if (channel.commandBar >= 0 && channel.command == kDefaultCommandBlock) {
            found.push_back(&channel);
        }
    }
    if (found.empty()) {
        return failure("no channel has its command block at " + hex(kDefaultCommandBlock));
    }
    // Two channels at one address are refused even if just one of them is free, rather than
    // picking one by its place in the list.
    if (found.size() > 1) {
        std::string ids;
        for (const AtaChannel* channel : found) {
            ids += (ids.empty() ? "" : ", ") + channel->id;
        }
        return failure("more than one channel has its command block at " +
                       hex(kDefaultCommandBlock) + " (" + ids + "); name the one to watch");
    }
    return freeOrRefused(*found.front());
}

} // namespace

Result<std::vector<AtaChannel>> discoverChannels(const SysfsAccess& sysfs) {
    auto names = sysfs.listFolder(kPciDevicesFolder);
    if (!names) {
        return names.failure();
    }
    std::vector<std::string>& addresses = names.value();
    std::sort(addresses.begin(), addresses.end());
    // Shared by all functions, so the legacy drivers are looked up at most once for the whole
    // listing.
    LegacyOwnerCheck legacy(sysfs);
    std::vector<AtaChannel> all;
    for (const std::string& address : addresses) {
        // An unexpected entry stops the listing instead of being skipped. Its name is escaped
        // because it goes into the message unparsed.
        if (!isPciAddress(address)) {
            return failure("cannot understand " + sysfs.fullPath(kPciDevicesFolder) +
                           ": it holds an entry that is no PCI address, \"" +
                           escapeControlCharacters(address) + "\"");
        }
        const auto classCode = readClassCode(sysfs, address);
        if (!classCode) {
            return classCode.failure();
        }
        auto channels = channelsOfFunction(sysfs, address, *classCode, legacy);
        if (!channels) {
            return channels.failure();
        }
        all.insert(all.end(), channels->begin(), channels->end());
    }
    return all;
}

Result<AtaChannel> checkChannelFree(const SysfsAccess& sysfs, const std::string& id) {
    if (id.empty()) {
        return checkDefaultChannel(sysfs);
    }
    // Parsing precedes the use of the address in a sysfs path. The refused id is escaped for the
    // message; later messages use it as given, since it has parsed by then.
    const auto parsed = parseChannelId(id);
    if (!parsed) {
        return failure("\"" + escapeControlCharacters(id) +
                       "\" names no channel: a channel is named like 0000:00:01.1/1");
    }
    const auto& [address, number] = *parsed;
    const std::string cannotTell = "cannot tell whether channel " + id + " is free: ";
    const auto classCode = readClassCode(sysfs, address);
    if (!classCode) {
        // Separates a function that does not exist from one that could not be read. If the
        // existence check fails too, the first error is reported with its system error.
        const auto present = sysfs.exists(std::string(kPciDevicesFolder) + "/" + address);
        if (present && !*present) {
            return failure("there is no PCI function " + address);
        }
        return failure(cannotTell + classCode.error(), classCode.systemError());
    }
    LegacyOwnerCheck legacy(sysfs);
    // Other PCI functions are not read, so trouble with one of them does not block a check by id.
    const auto channels = channelsOfFunction(sysfs, address, *classCode, legacy);
    if (!channels) {
        return failure(cannotTell + channels.error(), channels.systemError());
    }
    if (channels->empty()) {
        return failure("PCI function " + address + " (class " + classCodeText(*classCode) +
                       ") is no ATA controller");
    }
    for (const AtaChannel& channel : *channels) {
        if (channel.number == number) {
            return freeOrRefused(channel);
        }
    }
    return failure("PCI function " + address + " has no channel " + std::to_string(number));
}

// Fields are separated by single spaces, as in "0000:00:01.1/1 0x170 0x376 free". The detail comes
// last because it may contain spaces itself.
std::string channelListLine(const AtaChannel& channel) {
    std::string line = channel.id + " " + hex(channel.command) + " " + hex(channel.control) + " " +
                       channelStateName(channel.state);
    if (!channel.detail.empty()) {
        line += " " + channel.detail;
    }
    return line;
}

std::string channelStateName(ChannelState state) {
    switch (state) {
    case ChannelState::Free:
        return "free";
    case ChannelState::Driven:
        return "driven";
    case ChannelState::Off:
        return "off";
    // Leaves the switch for the final return, so a value outside the enumeration also reads as
    // "unsupported" and not as free.
    case ChannelState::Unsupported:
        break;
    }
    return "unsupported";
}

} // namespace scandeck
