#pragma once

// Builds module images word by word from the layout constants, independent of the code that
// loads and builds modules, so tests can compare that code against plain facts of the format.

#include "ByteOrder.h"
#include "ModuleLayout.h"
#include "SectorChecksum.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_modules {

using Entry = std::array<std::uint16_t, 8>;

/// A distinct entry for index n: ID 0x0100 + n, parameters n * 16 + 1 ... n * 16 + 7.
inline Entry entryFor(std::size_t n) {
    Entry e{};
    e[0] = static_cast<std::uint16_t>(0x0100 + n);
    for (std::size_t k = 1; k < 8; ++k) {
        e[k] = static_cast<std::uint16_t>(n * 16 + k);
    }
    return e;
}

/// A module image of whole sectors.
class ModuleBuilder {
public:
    explicit ModuleBuilder(std::size_t sectors = scandeck::layout::kSectorCount)
        : m_words(sectors * scandeck::layout::kSectorWords, 0) {
        setHeader({0x55AA, 0x001A, 0x0000, 0x3130, 0x3332, 0x3534, 0x3736});
    }

    /// Puts `header` at the start of every sector.
    ModuleBuilder& setHeader(const std::array<std::uint16_t, 7>& header) {
        for (std::size_t s = 0; s < sectorCount(); ++s) {
            for (std::size_t w = 0; w < header.size(); ++w) {
                m_words[s * scandeck::layout::kSectorWords + w] = header[w];
            }
        }
        return *this;
    }

    /// Sets header word `w` in every sector.
    ModuleBuilder& setHeaderWord(std::size_t w, std::uint16_t value) {
        for (std::size_t s = 0; s < sectorCount(); ++s) {
            m_words[s * scandeck::layout::kSectorWords + w] = value;
        }
        return *this;
    }

    /// Sets the eight version bytes in every sector.
    ModuleBuilder& setVersion(const std::array<std::uint8_t, 8>& bytes) {
        for (std::size_t w = 0; w < 4; ++w) {
            setHeaderWord(3 + w,
                          static_cast<std::uint16_t>(bytes[2 * w] | (bytes[2 * w + 1] << 8)));
        }
        return *this;
    }

    /// Puts `entry` into entry slot `n` (script order).
    ModuleBuilder& setEntry(std::size_t n, const Entry& entry) {
        const std::size_t first = scandeck::layout::entryWord(n);
        for (std::size_t k = 0; k < entry.size(); ++k) {
            m_words.at(first + k) = entry[k];
        }
        return *this;
    }

    /// Entries 0 ... count-1 from entryFor, then the terminator with the given parameters.
    ModuleBuilder& setScript(std::size_t count, const Entry& terminator = Entry{}) {
        for (std::size_t n = 0; n < count; ++n) {
            setEntry(n, entryFor(n));
        }
        Entry end = terminator;
        end[0] = scandeck::layout::kTerminatorId;
        return setEntry(count, end);
    }

    /// Sets word `w` of the whole image.
    ModuleBuilder& setWord(std::size_t w, std::uint16_t value) {
        m_words.at(w) = value;
        return *this;
    }

    /// Closes every sector with the checksum of `family`.
    ModuleBuilder& checksum(scandeck::CpuFamily family) {
        for (std::size_t s = 0; s < sectorCount(); ++s) {
            std::uint16_t* sector = m_words.data() + s * scandeck::layout::kSectorWords;
            sector[scandeck::layout::kChecksumWord] =
                scandeck::SectorChecksum(family, sector, scandeck::layout::kChecksumWord);
        }
        return *this;
    }

    /// Word `w` of the image.
    std::uint16_t word(std::size_t w) const { return m_words.at(w); }

    /// The image as little-endian bytes.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out(m_words.size() * 2);
        for (std::size_t w = 0; w < m_words.size(); ++w) {
            scandeck::writeLe16(out.data(), w * 2, m_words[w]);
        }
        return out;
    }

private:
    std::size_t sectorCount() const { return m_words.size() / scandeck::layout::kSectorWords; }

    std::vector<std::uint16_t> m_words;
};

} // namespace testing_modules
