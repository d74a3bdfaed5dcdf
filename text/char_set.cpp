/*
 * Turns a request for characters, either a written list with ranges or the contents of a text,
 * into a sorted string that holds each character once. Both entry points decode UTF-8 into ranges,
 * a single character being a range of one, and hand them to one merging step that also enforces
 * the caller's limit. The written list refuses a control character it names, while the text skips
 * them.
 */
#include "text/char_set.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "text/utf8.h"

namespace {

// Ranges are kept as they come and merged at the end, so that a large range costs no more than a
// small one until the bound is checked.
struct Range {
    char32_t first, last;
};

std::u32string Merged(std::vector<Range> ranges, const std::string& what, std::size_t most, ErrorKind kind)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    // Sorted by first, a range can only touch the latest merged one: a-f, c-d, g-h become a-h. The
    // max keeps f when c-d lies inside a-f.
    for (const Range& range : ranges)
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    std::size_t count = 0;
    for (const Range& range : merged)
        count += std::size_t(range.last - range.first) + 1;
    // Counted from the bounds before any string is built; overlaps are already gone, so repeats
    // don't use up the limit.
    if (count > most)
        throw VfdError(what + " asks for " + std::to_string(count) + " characters, and a table holds at most "
                           + std::to_string(most),
                       kind);
    std::u32string chars;
    for (const Range& range : merged)
        for (char32_t code = range.first; code <= range.last; ++code)
            chars += code;
    return chars;
}

void CheckDrawn(char32_t code, const std::string& what)
{
    if (IsControlCharacter(code))
        throw VfdError(what + " holds the control character " + CharacterName(code) + ", which has no glyph",
                       ErrorKind::Usage);
}

}  // namespace

std::u32string CharsOfRanges(std::string_view written, std::size_t most)
{
    const std::u32string codes = DecodeUtf8(written, "--chars");
    if (codes.empty())
        throw VfdError("--chars names no character", ErrorKind::Usage);
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        CheckDrawn(codes[i], "--chars");
        // A hyphen makes a range only between two characters, otherwise it stands for itself: "a-"
        // gives a and -, and "a-c-e" gives a to c, - and e.
        if (i + 2 < codes.size() && codes[i + 1] == U'-') {
            CheckDrawn(codes[i + 2], "--chars");
            if (codes[i + 2] < codes[i])
                throw VfdError("--chars: the range " + CharacterName(codes[i]) + "-" + CharacterName(codes[i + 2])
                                   + " is reversed",
                               ErrorKind::Usage);
            ranges.push_back({codes[i], codes[i + 2]});
            i += 2;
        } else {
            ranges.push_back({codes[i], codes[i]});
        }
    }
    return Merged(std::move(ranges), "--chars", most, ErrorKind::Usage);
}

std::u32string CharsOfText(std::string_view text, const std::string& name, std::size_t most)
{
    std::vector<Range> ranges;
    for (const char32_t code : DecodeUtf8(text, name, ErrorKind::Damaged))
        if (!IsControlCharacter(code))
            ranges.push_back({code, code});
    if (ranges.empty())
        throw VfdError(name + " holds no character to draw", ErrorKind::Damaged);
    return Merged(std::move(ranges), name, most, ErrorKind::TooLarge);
}
