#include "ControllerLayout.h"

#include "PciFunctionFiles.h"

namespace scandeck {
namespace {

// Class code: base class, subclass, programming interface.
constexpr std::uint32_t kIdeSubclass = 0x0101;
constexpr std::uint32_t kRaidSubclass = 0x0104;
constexpr std::uint32_t kSataSubclass = 0x0106;
constexpr std::uint32_t kOtherStorageSubclass = 0x0180;
constexpr std::uint32_t kAhciClass = 0x010601;

// How a chip places its channels in its BARs.
enum class SlotRule { Standard, Vt6421 };

std::vector<ChannelSlot> slotsBy(SlotRule rule) {
    if (rule == SlotRule::Vt6421) {
        // VIA VT6421: each of the three channels in a BAR of its own, the control block 8 ports
        // after the command block.
        return {{0, 0, 0, 8}, {1, 1, 1, 8}, {2, 2, 2, 8}};
    }
    // The rule of an SFF-8038i controller in either mode: channel c has its command block in
    // BAR 2c and its control block in BAR 2c+1. In compatibility mode the kernel fills BAR0-3
    // with 0x1f0, 0x3f6, 0x170 and 0x376, so the same rule gives the legacy ports.
    return {{0, 0, 1, 0}, {1, 2, 3, 0}};
}

// Chips that keep a standard task file behind a class code other than IDE.
struct KnownChip {
    std::uint16_t vendor;
    std::uint16_t device;
    SlotRule rule;
};
constexpr KnownChip kKnownChips[] = {
    {0x1095, 0x3112, SlotRule::Standard}, // Silicon Image SiI 3112
    {0x1095, 0x3512, SlotRule::Standard}, // Silicon Image SiI 3512
    {0x1106, 0x3249, SlotRule::Vt6421},   // VIA VT6421
    // Promise Ultra and FastTrak cards of the PDC2024x-2027x families report "other mass
    // storage" or RAID, yet decode a standard native task file in their I/O BARs.
    {0x105a, 0x4d33, SlotRule::Standard}, // PDC20246
    {0x105a, 0x4d38, SlotRule::Standard}, // PDC20262
    {0x105a, 0x0d38, SlotRule::Standard}, // PDC20263
    {0x105a, 0x0d30, SlotRule::Standard}, // PDC20265
    {0x105a, 0x4d30, SlotRule::Standard}, // PDC20267
    {0x105a, 0x4d68, SlotRule::Standard}, // PDC20268
    {0x105a, 0x4d69, SlotRule::Standard}, // PDC20269
    {0x105a, 0x6268, SlotRule::Standard}, // PDC20270
    {0x105a, 0x6269, SlotRule::Standard}, // PDC20271
    {0x105a, 0x1275, SlotRule::Standard}, // PDC20275
    {0x105a, 0x5275, SlotRule::Standard}, // PDC20276
    {0x105a, 0x7275, SlotRule::Standard}, // PDC20277
};

} // namespace

bool mayBeAtaController(std::uint32_t classCode) {
    const std::uint32_t subclass = classCode >> 8;
    return subclass == kIdeSubclass || subclass == kRaidSubclass || subclass == kSataSubclass ||
           subclass == kOtherStorageSubclass;
}

std::optional<ControllerLayout> controllerLayout(std::uint32_t classCode, std::uint16_t vendor,
                                                 std::uint16_t device) {
    // The table comes first: a VT6421 switched to the IDE class keeps its own layout.
    for (const KnownChip& chip : kKnownChips) {
        if (chip.vendor == vendor && chip.device == device) {
            return ControllerLayout{slotsBy(chip.rule), {}};
        }
    }
    const std::uint32_t subclass = classCode >> 8;
    if (subclass == kIdeSubclass) {
        return ControllerLayout{slotsBy(SlotRule::Standard), {}};
    }
    const std::string switchToIde = ": switch it to IDE mode in the firmware setup";
    if (classCode == kAhciClass) {
        return ControllerLayout{{},
                                "AHCI controller (class " + classCodeText(classCode) +
                                    ") has no I/O-port task file" + switchToIde};
    }
    if (subclass == kRaidSubclass) {
        return ControllerLayout{{},
                                "RAID controller (class " + classCodeText(classCode) +
                                    ") has no I/O-port task file that can be read" + switchToIde};
    }
    if (subclass == kSataSubclass) {
        return ControllerLayout{{},
                                "SATA controller (class " + classCodeText(classCode) +
                                    ") has no I/O-port task file that can be read"};
    }
    return std::nullopt;
}

} // namespace scandeck
