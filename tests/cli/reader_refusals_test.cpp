#include <gtest/gtest.h>

#include <string>

#include "command_runner.h"

// The readers' refusals reach the user as one line and exit 1, with nothing
// written, from standard input as from a file.
TEST(CommandLine, OwnReadersRefuseInOneLine)
{
    std::string rle(18, '\0');
    rle[2] = 10;  // run-length true colour
    rle[12] = 3;
    rle[14] = 2;
    rle[16] = 24;
    rle += "\x82\1\2\3\x82";  // the second run has no pixel
    const struct {
        std::string input, reason;
    } cases[] = {
        {rle, "the TGA data is cut short (row 1 is missing)"},
        {"P5 1 1 0\n\n", "the PGM data is damaged (maxval 0 is not from 1 to 65535)"},
        {"#define b_width 8\n#define b_height 2\nstatic char b_bits[] = { 0x01, ",
         "the XBM data is cut short (row 1 is missing)"},
        {"/* XPM */\nstatic char *x[] = {\n\"2 2 1 1\",\n\"a c #FF0000\",\n\"aa\",\n\"a\"};\n",
         "the XPM data is cut short (row 1 is short)"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command({"-"}, c.input);
        EXPECT_EQ(run.status, 1) << c.reason;
        EXPECT_EQ(run.out, "") << c.reason;
        EXPECT_EQ(run.err, "vfdconv: standard input: cannot load: " + c.reason + "\n");
    }
}

// An XPM followed by more than its bound on standard input converts as it
// does alone: its reader stops at the closing brace.
TEST(CommandLine, XpmOnStandardInputIsReadToItsClosingBrace)
{
    std::string xpm = "/* XPM */\nstatic char *x[] = {\n\"3 2 2 1\",\n\"a c #FFFFFF\",\n\"b c None\",\n";
    xpm += "\"aba\",\n\"bab\"\n};\n";
    const Outcome alone = Command({"-"}, xpm);
    const Outcome followed = Command({"-"}, xpm + std::string(std::size_t(9) << 20, '\0'));
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(followed.status, 0) << followed.err;
    EXPECT_EQ(followed.out, alone.out);
}
