#include <gtest/gtest.h>

#include "command/option_words.h"
#include "command/options.h"
#include "command/window_arguments.h"
#include "command_runner.h"
#include "test_pictures.h"

using Words = std::vector<std::string>;

// vfdconv's options are taken out of the window program's arguments, in any order, before Qt sees
// the rest; Qt's own stay for Qt.
TEST(WindowArguments, VfdconvsOptionsAreTakenOutInAnyOrder)
{
    const struct {
        Words args, options, names, rest, pictures;
    } cases[] = {
        {{"--window", "logo.png"}, {}, {}, {"logo.png"}, {}},
        {{"--fit", "--window", "logo.png"}, {"--fit"}, {"fit"}, {"logo.png"}, {}},
        {{"logo.png", "--name", "splash", "--window"}, {"--name", "splash"}, {"name"}, {"logo.png"}, {}},
        // --name is Qt's too under xcb, and -style and its value are Qt's alone.
        {{"--window", "-style", "fusion", "--name", "x", "--threshold=90", "--offset", "-3,2", "a.png"},
         {"--name", "x", "--threshold=90", "--offset", "-3,2"},
         {"name", "threshold", "offset"},
         {"-style", "fusion", "a.png"},
         {}},
        {{"--window", "--geometry", "10x10", "--scale", "20x5"},
         {"--scale", "20x5"},
         {"scale"},
         {"--geometry", "10x10"},
         {}},
        {{"-o", "x.h", "--window", "--", "--fit"}, {"-o", "x.h"}, {"output"}, {}, {"--fit"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(OpensTheWindow(c.args)) << c.args.front();
        const WindowArguments split = SplitWindowArguments(c.args);
        EXPECT_EQ(split.options, c.options) << c.args.front();
        EXPECT_EQ(split.names, c.names) << c.args.front();
        EXPECT_EQ(split.rest, c.rest) << c.args.front();
        EXPECT_EQ(split.pictures, c.pictures) << c.args.front();
    }
    // --window as an option's value, or after "--", is a picture's name or a value, not the window.
    for (const Words& args :
         {Words{"--name", "--window", "logo.png"}, Words{"--", "--window"}, Words{"--fit", "logo.png"}})
        EXPECT_FALSE(OpensTheWindow(args)) << args.front();
}

// The words of options give them back when parsed; a picture that looks like an option follows "--".
TEST(WindowArguments, OptionWordsParseBack)
{
    const Words given{"--rotate",     "90",      "--mirror",    "--scale", "30x7",     "--offset",     "-2,1",
                      "--channel",    "luma",    "--threshold", "7",       "--dither", "ordered",      "--invert",
                      "--background", "#102030", "--name",      "it_s",    "--type",   "const uint8_t"};
    Words args = given;
    args.push_back("x.png");
    const Options options = ParseOptions(args);
    Words again = OptionWords(options);
    again.push_back("x.png");
    const Options parsed = ParseOptions(again);
    EXPECT_EQ(OptionWords(parsed), OptionWords(options));
    EXPECT_EQ(parsed.settings.placement, options.settings.placement);
    EXPECT_EQ(parsed.type, "const uint8_t");
    EXPECT_EQ(ParseOptions(again).settings.background, (Rgb{0x10, 0x20, 0x30}));

    EXPECT_EQ(CommandLineText(ParseOptions({"--fit", "--", "-x.png"}), "-x.png"), "vfdconv --fit -- -x.png");
}
