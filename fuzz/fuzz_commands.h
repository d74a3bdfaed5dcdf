#pragma once

#include <string>
#include <vector>

// The commands of fuzz_command, which its first byte chooses; make_seeds
// gives each the kind of input it reads.
struct FuzzCommand {
    enum class Gives {
        Text,  // C text
        Frames,  // C text of NAME[FRAMES][280]
        Header,
        Bytes,  // 280 bytes a frame
        Preview,  // dots as text
        Nothing,  // what goes to files, and --check
    };
    enum class Reads { Picture, Animation, Array };
    std::vector<std::string> args;
    Gives gives;
    Reads reads;
    std::vector<std::string> writes;  // the files it names, in `folder`
};

// Every output kind, the frames, the placement steps, the scroll and its strip, and standard input as
// the array text of --check and --decode; `folder/dots.h` and
// `folder/dots.png` are a fixed array and the picture of its dots.
inline std::vector<FuzzCommand> FuzzCommands(const std::string& folder)
{
    using Gives = FuzzCommand::Gives;
    using Reads = FuzzCommand::Reads;
    const auto in = [&](const char* name) { return folder + "/" + name; };
    return {
        {{"-"}, Gives::Text, Reads::Picture, {}},
        {{"--header", "-"}, Gives::Header, Reads::Picture, {}},
        {{"--header", "--target", "avr", "--name", "splash", "-"}, Gives::Header, Reads::Picture, {}},
        {{"--header", "--source", in("out.c"), "-o", in("out.h"), "-"},
         Gives::Nothing,
         Reads::Picture,
         {"out.h", "out.c"}},
        {{"--format", "bin", "-"}, Gives::Bytes, Reads::Picture, {}},
        {{"--format", "bin", "-o", in("out.bin"), "-"}, Gives::Nothing, Reads::Picture, {"out.bin"}},
        {{"--preview", "-"}, Gives::Preview, Reads::Picture, {}},
        {{"--preview", "-o", in("preview.png"), "-"}, Gives::Nothing, Reads::Picture, {"preview.png"}},
        {{"-o", in("out.h"), "-"}, Gives::Nothing, Reads::Picture, {"out.h"}},
        {{"--frames", "-"}, Gives::Frames, Reads::Animation, {}},
        {{"--frames", "--header", "-"}, Gives::Header, Reads::Animation, {}},
        {{"--frames", "--format", "bin", "-"}, Gives::Bytes, Reads::Animation, {}},
        {{"--frames", "--preview", "-"}, Gives::Preview, Reads::Animation, {}},
        {{"--frames", "--fit", "--flip", "--dither", "atkinson", "-"}, Gives::Frames, Reads::Animation, {}},
        {{"--fit", "--flip", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--fit", "--center", "--mirror", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--center", "--flip", "--mirror", "--rotate", "90", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--fill", "--rotate", "270", "--dither", "floyd-steinberg", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--scale", "300x40", "--offset", "-7,3", "--dither", "atkinson", "--channel", "luma", "-"},
         Gives::Text,
         Reads::Picture,
         {}},
        {{"--scale", "70x8", "--center", "--dither", "ordered", "--flip", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--fit", "--rotate", "180", "--background", "black", "--threshold", "100", "--invert", "-"},
         Gives::Text,
         Reads::Picture,
         {}},
        {{"--decode", "-", "--preview"}, Gives::Preview, Reads::Array, {}},
        {{"--decode", "-", "-o", in("decoded.png")}, Gives::Nothing, Reads::Array, {"decoded.png"}},
        {{"--check", "-", in("dots.png")}, Gives::Nothing, Reads::Array, {}},
        {{"--check", in("dots.h"), "-"}, Gives::Nothing, Reads::Picture, {}},
        {{"--check", in("dots.h"), "--fit", "--center", "-"}, Gives::Nothing, Reads::Picture, {}},
        // After the others, so that a first byte keeps the command it chose before.
        {{"--scroll", "--step", "37", "-"}, Gives::Frames, Reads::Picture, {}},
        {{"--scroll", "--fit", "--step", "50", "--preview", "-o", in("scroll.gif"), "-"},
         Gives::Nothing,
         Reads::Picture,
         {"scroll.gif"}},
        {{"--strip", "--header", "--target", "avr", "--fit", "--dither", "ordered", "-"},
         Gives::Header,
         Reads::Picture,
         {}},
        {{"--frames", "--preview", "-o", in("sheet.png"), "-"}, Gives::Nothing, Reads::Animation, {"sheet.png"}},
        {{"--trim", "--fit", "--threshold", "auto", "--invert=auto", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--crop", "50x20-5+3", "--trim", "--scale", "70x", "--gamma", "2.2", "-"}, Gives::Text, Reads::Picture, {}},
        {{"--frames", "--trim", "--crop", "40x40+2+2", "--threshold", "auto", "-"},
         Gives::Frames,
         Reads::Animation,
         {}},
    };
}
