#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters a font table holds, sorted, each once.

// The most characters of a table: a whole plane, more than a firmware's flash holds.
inline constexpr std::size_t kMostTableCharacters = 65536;
// The most bytes of --chars-file: a translation file is kilobytes.
inline constexpr std::size_t kMostCharsFileBytes = std::size_t(1) << 20;
// --chars when it is not given: ASCII's space to tilde.
inline constexpr std::string_view kDefaultChars = " -~";

// --chars: characters and ranges (first-last) in UTF-8, as ' -~' for ASCII's space to tilde; a
// '-' first or last stands for itself. A reversed range, bytes that are not UTF-8, a character
// beyond U+10FFFF or a control character are refused as usage errors; so are more than `most`
// characters in all.
std::u32string CharsOfRanges(std::string_view written, std::size_t most);

// --chars-file: every character of the text but its line breaks and other controls; the same
// refusals, naming `name`, as faults of the file (exit 1).
std::u32string CharsOfText(std::string_view text, const std::string& name, std::size_t most);
