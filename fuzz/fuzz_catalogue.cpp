// The catalogue reader and both lookups on arbitrary file text, with keys and sections taken
// from the text itself. Every run writes the input to the same file with a new time stamp; a
// reader kept across runs must answer like a fresh one. The text as read is also saved as
// UTF-16 with a byte-order mark, alternately of each byte order, and must answer alike.
#include "IniFile.h"
#include "StrToInt.h"
#include "TestCatalogue.h"
#include "TextEncoding.h"
#include "Utf16File.h"
#include "Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Aborts, naming the line of the broken invariant, so that libFuzzer keeps the input.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

// The one file every run writes, removed with its folder when the fuzzer ends.
class CatalogueFile {
public:
    CatalogueFile() {
        // Memory-backed when the system has such a folder: the file is rewritten every run.
        m_folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        m_folder += "/scandeck-fuzz-catalogue-XXXXXX";
        require(mkdtemp(m_folder.data()) != nullptr);
        m_path = m_folder + "/DEDIrazud.ini";
        m_unicodePath = m_folder + "/unicode.ini";
    }
    ~CatalogueFile() {
        std::remove(m_path.c_str());
        std::remove(m_unicodePath.c_str());
        std::remove(m_folder.c_str());
    }
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;
    const std::string& path() const { return m_path; }
    const std::string& unicodePath() const { return m_unicodePath; }

private:
    std::string m_folder;
    std::string m_path;
    std::string m_unicodePath;
};

const CatalogueFile& catalogueFiles() {
    static const CatalogueFile files;
    return files;
}

// Writes the file and dates it a minute back, a microsecond later than the run before, so that
// each reader parses it once per run and then answers from its cache.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(out.good());
    }
    static const std::time_t base = std::time(nullptr) - 60;
    static long runs = 0;
    ++runs;
    timespec times[2] = {{0, UTIME_OMIT}, {base + runs / 1'000'000, (runs % 1'000'000) * 1000}};
    require(utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string flipCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

struct Names {
    std::vector<std::string> sections{"SELFSCAN TESTS", "TESTS COLOR"};
    std::vector<std::string> keys{"", "00F5", "F5"};
};

// Bracketed names and the text before each "=", read loosely: the reader decides what counts.
Names namesIn(std::string_view text) {
    Names names;
    std::size_t start = 0;
    while (start < text.size() && names.keys.size() < 9 && names.sections.size() < 5) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string line = trimmed(text.substr(start, end - start));
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
            names.sections.push_back(line.substr(1, line.find(']') - 1));
        } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
            names.keys.push_back(trimmed(std::string_view(line).substr(0, eq)));
        }
        start = end + 1;
    }
    return names;
}

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// "00" and the last two characters (code points) of the ID text, or all of it.
std::string referenceDescriptionKey(std::string_view id) {
    std::size_t start = id.size();
    while (start > 0 && codePoints(id.substr(start)) < 2) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(id[start]) & 0xC0) == 0x80) {
            --start;
        }
    }
    return "00" + std::string(id.substr(start));
}

void checkColour(const scandeck::TestCatalogue& catalogue, const scandeck::IniFile& ini,
                 const std::string& id) {
    const std::string stored = ini.ReadString("TESTS COLOR", id, "0xFFFFFF");
    const scandeck::Result<std::optional<std::uint32_t>> colour = catalogue.LookUpColor(id);
    if (stored.empty()) {
        require(colour.ok() && !colour->has_value());
        return;
    }
    const std::optional<std::int32_t> value = scandeck::TryStrToInt(stored);
    if (!value) {
        require(!colour.ok() && colour.error() == "'" + stored + "' is not a valid integer value");
        return;
    }
    require(colour.ok() && colour->has_value() && **colour == static_cast<std::uint32_t>(*value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = catalogueFiles().path();
    writeFile(path, data, size);
    static const scandeck::IniFile longLived(path);
    const scandeck::IniFile fresh(path);
    const scandeck::TestCatalogue catalogue(path);

    // The names are looked for in the text as the reader decodes it, so that a UTF-16 input
    // has its own names tried.
    const std::string text =
        scandeck::decodeWindowsText(std::string_view(reinterpret_cast<const char*>(data), size));
    require(scandeck::isValidUtf8(text));
    static bool bigEndian = false;
    bigEndian = !bigEndian;
    const std::string unicode = scandeck::testing::utf16File(std::string(text), bigEndian);
    writeFile(catalogueFiles().unicodePath(), reinterpret_cast<const std::uint8_t*>(unicode.data()),
              unicode.size());
    const scandeck::IniFile unicodeReader(catalogueFiles().unicodePath());

    const Names names = namesIn(text);
    for (const std::string& section : names.sections) {
        for (const std::string& key : names.keys) {
            const std::string value = fresh.ReadString(section, key, "\x01");
            require(scandeck::isValidUtf8(value));
            require(codePoints(value) <= 2047);
            require(longLived.ReadString(section, key, "\x01") == value);
            require(fresh.ReadString(flipCase(section), flipCase(key), "\x01") == value);
            require(unicodeReader.ReadString(section, key, "\x01") == value);
        }
    }
    for (const std::string& key : names.keys) {
        const std::string description = catalogue.LookUpDescription(key);
        require(description ==
                fresh.ReadString("SELFSCAN TESTS", scandeck::descriptionKey(key), ""));
        require(scandeck::descriptionKey(key) == referenceDescriptionKey(key));
        checkColour(catalogue, fresh, key);
    }
    return 0;
}
