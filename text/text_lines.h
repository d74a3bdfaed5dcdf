#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The most bytes of a text: some 30 lines of the display's widest, in characters of 4 bytes.
inline constexpr std::size_t kMostTextBytes = 4096;

// The most lines a text may have: each takes at least one of the display's rows.
inline constexpr std::size_t kMostTextLines = 16;

// The lines of --text's argument: "\n" or a line feed starts a line and "\\" is a backslash. A
// backslash before anything else, a control character, bytes that are not UTF-8, more than
// `mostBytes` bytes or more than kMostTextLines lines are refused as a usage error.
std::vector<std::u32string> TextLines(std::string_view argument, std::size_t mostBytes);
