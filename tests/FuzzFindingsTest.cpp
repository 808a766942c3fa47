// Inputs that the fuzz targets found, kept as regular tests.
#include "TextEncoding.h"
#include "Utf8.h"

#include <gtest/gtest.h>
#include <string>

// A catalogue that starts with the UTF-8 mark but holds a code page 1251 description further
// on came back from the reader as malformed UTF-8.
TEST(FuzzFindings, MarkedTextWithInvalidUtf8StillDecodesToUtf8) {
    const std::string bytes = "\xEF\xBB\xBF[SELFSCAN TESTS]\n0010=\xD2\xE5\xF1\xF2\n";
    const std::string decoded = scandeck::decodeWindowsText(bytes);
    EXPECT_TRUE(scandeck::isValidUtf8(decoded));
    EXPECT_EQ(decoded, "[SELFSCAN TESTS]\n0010=\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\n");
}
