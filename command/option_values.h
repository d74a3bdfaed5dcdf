#pragma once

#include <string>

#include "command/choices.h"
#include "command/options.h"
#include "view/cut.h"
#include "view/placement.h"
#include "view/view_composition.h"

// Each option's value as typed, read or refused with the words that say what it takes.

int ParseThreshold(const std::string& text);
// Whether --threshold's value is "auto"; refused when a number comes with it.
bool IsAutoThreshold(const std::string& text);
Cut ParseCrop(const std::string& text);
int ParseGamma(const std::string& text);  // in thousandths
Rgb ParseColour(const std::string& text);
Size ParseScale(const std::string& text);
Point ParseOffset(const std::string& text);
std::string ParseName(const std::string& text);
std::string ParseType(const std::string& text);
std::string ParseAttribute(const std::string& text);
std::string ParseSection(const std::string& text);
int ParseAligned(const std::string& text);
// --scroll's columns a frame and milliseconds a frame.
inline constexpr int kMostDelayMs = 60000;
int ParseStep(const std::string& text);
int ParseDelay(const std::string& text);

// --font's value, which names a file or a fontconfig pattern; --size's, 1 to kLargestFontSize.
std::string ParseFont(const std::string& text);
int ParseFontSize(const std::string& text);

// The value of a word of `list`, or "OPTION takes a, b or c, not 'WORD'" (with `commas`, "a, b, c, not").
template <class T, std::size_t N>
T ParseChoice(const std::array<Choice<T>, N>& list, const std::string& option, const std::string& word,
              bool commas = false)
{
    if (const std::optional<T> value = ValueOf(list, word))
        return *value;
    throw UsageError(option + " takes " + JoinedWords(list, ", ", commas ? ", " : " or ") + ", not '" + word + "'");
}
