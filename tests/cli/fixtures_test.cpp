#include <gtest/gtest.h>
#include <string>

#include "command_runner.h"

namespace {

// The box that tests/fixtures/README.md describes, as display bytes: bit 7
// of each band's byte is its top row.
std::string BoxBytes()
{
    const auto lit = [](int x, int y) { return x >= 10 && x < 30 && y >= 4 && y < 12; };
    std::string bytes;
    for (int band = 0; band < 2; ++band)
        for (int x = 0; x < 140; ++x) {
            int byte = 0;
            for (int r = 0; r < 8; ++r)
                byte |= lit(x, 8 * band + r) ? 0x80 >> r : 0;
            bytes += static_cast<char>(byte);
        }
    return bytes;
}

}  // namespace

TEST(Fixtures, EachGivesTheDotsItIsMadeOf)
{
    for (const char* name : {"box.png", "box.tga"}) {
        SCOPED_TRACE(name);
        const Outcome result = Command({"--format", "bin", VFDCONV_SOURCE_DIR "/tests/fixtures/" + std::string(name)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, BoxBytes());
    }
}
