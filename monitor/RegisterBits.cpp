/*
 * Turns a Status or Error byte into the names of its set bits. Both public functions share one
 * loop and differ only in the table they pass to it.
 */
#include "RegisterBits.h"

#include <array>

namespace scandeck {
namespace {

using BitNames = std::array<const char*, 8>;

// Bit 7 first, as the ATA register layouts list them.
constexpr BitNames kStatusBits = {"BSY", "DRDY", "DF", "DSC", "DRQ", "CORR", "IDX", "ERR"};
constexpr BitNames kErrorBits = {"BBK", "UNC", "MC", "IDNF", "MCR", "ABRT", "TK0NF", "AMNF"};

// Index 0 goes with mask 0x80, so a table must list bit 7 first. 0x58 gives "DRDY DSC DRQ"; 0
// gives an empty string.
std::string namesOfSetBits(std::uint8_t value, const BitNames& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto mask = static_cast<unsigned>(0x80u >> i);
        if ((value & mask) != 0) {
            if (!out.empty()) {
                out += ' ';
            }
            out += names[i];
        }
    }
    return out;
}

} // namespace

std::string statusBitNames(std::uint8_t status) {
    return namesOfSetBits(status, kStatusBits);
}

std::string errorBitNames(std::uint8_t error) {
    return namesOfSetBits(error, kErrorBits);
}

} // namespace scandeck
