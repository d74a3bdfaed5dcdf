#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/choice.h"
#include "view/conversion.h"

// The words of the conversion's settings, for the command line to read and
// for the window and the header's comment to write back.

inline constexpr std::array kChannels{
    Choice<Channel>{"blue", Channel::Blue},
    Choice<Channel>{"red", Channel::Red},
    Choice<Channel>{"green", Channel::Green},
    Choice<Channel>{"luma", Channel::Luma},
};

inline constexpr std::array kDithers{
    Choice<Dither>{"none", Dither::None},
    Choice<Dither>{"floyd-steinberg", Dither::FloydSteinberg},
    Choice<Dither>{"atkinson", Dither::Atkinson},
    Choice<Dither>{"ordered", Dither::Ordered},
};

// "#RRGGBB".
std::string HexColour(Rgb colour);

// "WxH+X+Y", as --crop takes it.
std::string CutWords(const Cut& cut);

// Gamma in thousandths as typed: "2.2", "0.45", "10".
std::string GammaWords(int thousandths);

// The options that give these settings, one word an item, in the order the
// command line lists them; none for a default.
std::vector<std::string> SettingsArguments(const ConversionSettings& settings);

// A word as a POSIX shell reads it back: bare when it holds only characters
// that mean nothing to the shell, else in single quotes, with $'...' for a
// control character; no "*/" or "/*" is left, so that it may stand in a C comment.
std::string ShellQuoted(std::string_view word);

// The words quoted and joined by spaces.
std::string ShellCommand(const std::vector<std::string>& words);

// The words of a text as a POSIX shell splits them (spaces, single and
// double quotes, backslashes and $'...'); nothing for a quote left open.
std::optional<std::vector<std::string>> ShellWords(std::string_view text);
