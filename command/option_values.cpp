/*
 * Turns the text given to the command's options into checked values: numbers, sizes, offsets and
 * colours are converted, while names, types, attributes, sections and fonts come back unchanged
 * once they pass. The public functions keep no state between calls and throw UsageError, worded
 * for the option concerned, when the text does not fit. The helpers in the unnamed namespace
 * return an empty optional instead, so that each caller can word its own message. Digits and
 * length are checked before std::stoi runs, which keeps its own exceptions for bad or overflowing
 * text from arising. ParseThreshold refuses "auto", so IsAutoThreshold has to be asked first.
 */
#include "command/option_values.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/printable.h"
#include "font/font_request.h"
#include "output/c_names.h"

namespace {

// The largest size or offset: far beyond any display, small enough for exact sums.
constexpr int kMostPixels = 100000;

// True for empty text as well, so a caller that needs at least one digit tests for that itself.
// ParseGamma relies on it for a number without decimals.
bool AllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number within +-100000, as typed: an optional sign and digits.
std::optional<int> ParseWhole(const std::string& text, bool sign)
{
    // The sign is skipped only when `sign` allows one; otherwise it stays among the digits and
    // AllDigits refuses it.
    std::size_t at = sign && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::string digits = text.substr(at);
    // Six digits are enough for 100000 and keep std::stoi far from overflow. Leading zeros count,
    // so "0000001" is refused.
    if (digits.empty() || digits.size() > 6 || !AllDigits(digits))
        return std::nullopt;
    const int value = std::stoi(digits);
    if (value > kMostPixels)
        return std::nullopt;
    // A '-' can stand here only when `sign` was true, and the text is not empty, since `digits`
    // was not.
    return text[0] == '-' ? -value : value;
}

// Two whole numbers with one separator between them.
std::optional<std::pair<int, int>> ParsePair(const std::string& text, char separator, bool sign)
{
    // The split is at the first separator. A second one falls into the second part, where
    // ParseWhole refuses it, so "140x16x2" gives nothing.
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return std::nullopt;
    const std::optional<int> first = ParseWhole(text.substr(0, at), sign);
    const std::optional<int> second = ParseWhole(text.substr(at + 1), sign);
    if (!first || !second)
        return std::nullopt;
    return std::pair{*first, *second};
}

// Changes only A to Z, whatever the locale, and leaves other bytes as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The fewest insertions, deletions, changes and swaps of two neighbours that make `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`; the
    // answer is the last cell.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        for (std::size_t j = 0; j <= b.size(); ++j) {
            // Against an empty prefix the only way is to insert or delete every letter, so the
            // distance is the other prefix's length.
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            // The three ways to get here: delete a letter of `a`, insert one of `b`, or pair the
            // two, which is free when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours in swapped order cost one step from the cell before both: "gary" to
            // "gray" is 1, where two changes would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The colour names nearest to a mistyped one, as "'gray' or 'grey'", at most three; empty when
// none is near enough to be what was meant.
std::string NearestColourNames(const std::string& word)
{
    // The longest name has 20 letters: a much longer word is none of them misspelt, and not worth the work.
    constexpr std::size_t kLongest = 32;
    if (word.empty() || word.size() > kLongest)
        return {};
    // Starts as the largest distance accepted, about one mistake in three letters and at least
    // one: 1 for a word of 4 letters, 3 for one of 9. From then on it is the smallest distance
    // found.
    std::size_t best = std::max<std::size_t>(1, word.size() / 3);
    std::vector<std::string> nearest;
    for (const Choice<Rgb>& colour : kColourNames) {
        const std::size_t distance = EditDistance(word, colour.word);
        if (distance > best)
            continue;
        // A strictly nearer name drops those gathered so far; an equal one joins them, so
        // `nearest` holds only names at distance `best`.
        if (distance < best)
            nearest.clear();
        best = distance;
        nearest.push_back("'" + std::string(colour.word) + "'");
    }
    // Among equally near names, the first three in the table's order are kept.
    if (nearest.size() > 3)
        nearest.resize(3);
    std::string text;
    // Three names read "'a', 'b' or 'c'", two "'a' or 'b'", and one has no separator. Testing i ==
    // 0 first keeps " or " from standing before a single name.
    for (std::size_t i = 0; i < nearest.size(); ++i)
        text += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    return text;
}

}  // namespace

int ParseThreshold(const std::string& text)
{
    // The tests run in order: by the time std::stoi is reached, the text is one to three digits.
    // Leading zeros pass, so "007" is 7.
    if (text.empty() || text.size() > 3 || !AllDigits(text) || std::stoi(text) > 255)
        throw UsageError("--threshold takes a whole number from 0 to 255, not '" + text + "'");
    return std::stoi(text);
}

// True for exactly "auto". Text that merely begins with it, such as "auto128", throws here for a
// more helpful message than ParseThreshold would give. False says only that the text does not
// begin with "auto", not that it is a valid number.
bool IsAutoThreshold(const std::string& text)
{
    if (text == "auto")
        return true;
    if (text.rfind("auto", 0) == 0)
        throw UsageError("--threshold auto finds the threshold itself and takes no number with it, not '"
                         + Printable(text.substr(0, 32)) + "': give --threshold auto, or --threshold N");
    return false;
}

Cut ParseCrop(const std::string& text)
{
    // WxH, then each offset's sign and digits.
    const std::size_t x = text.find('x');
    // In "120x16-10+4" the 'x' is at 3, `signs` at 6 and `second` at 9, which cuts the text into
    // "120", "16", "-10" and "+4".
    const std::size_t signs = text.find_first_of("+-");
    const std::size_t second = signs == std::string::npos ? signs : text.find_first_of("+-", signs + 1);
    std::optional<int> width, height, left, top;
    // The 'x' must come before the first sign, or the height's length, signs - x - 1, would wrap
    // round as an unsigned number. When a mark is missing, all four values stay empty and the test
    // below throws.
    if (x != std::string::npos && signs != std::string::npos && second != std::string::npos && x < signs) {
        width = ParseWhole(text.substr(0, x), false);
        height = ParseWhole(text.substr(x + 1, signs - x - 1), false);
        left = ParseWhole(text.substr(signs, second - signs), true);
        top = ParseWhole(text.substr(second), true);
    }
    if (!width || !height || !left || !top || *width == 0 || *height == 0
        || text.find_first_of("+-", second + 1) != std::string::npos)
        throw UsageError("--crop takes WxH+X+Y, W and H from 1 to " + std::to_string(kMostPixels)
                         + " and each offset signed (such as 120x16+10+4 or 120x16-10+4), not '"
                         + Printable(text.substr(0, 32)) + "'");
    return {{*width, *height}, {*left, *top}};
}

int ParseGamma(const std::string& text)
{
    // Digits, then up to three decimals: thousandths, exactly.
    const std::size_t point = text.find('.');
    // Without a point, `point` is npos and the whole text is taken.
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Both sides of a point need digits, so ".5" and "2." are refused.
    const bool ok = !whole.empty() && whole.size() <= 2 && AllDigits(whole) && fraction.size() <= 3
        && AllDigits(fraction) && (point == std::string::npos || !fraction.empty());
    // The decimals are padded to three digits, without any floating point: "2.2" gives 2 * 1000 +
    // 200 = 2200, and "1.05" gives 1000 + 50. Malformed text becomes 0, but `ok` already refuses
    // it.
    const int thousandths
        = ok ? std::stoi(whole) * 1000 + (fraction.empty() ? 0 : std::stoi((fraction + "00").substr(0, 3))) : 0;
    if (!ok || thousandths < 100 || thousandths > 10000)
        throw UsageError("--gamma takes a number from 0.1 to 10 with up to three decimals (such as 2.2), not '"
                         + Printable(text.substr(0, 32)) + "'");
    return thousandths;
}

Rgb ParseColour(const std::string& text)
{
    // The lowercase copy makes colour names match in any case; the error message still quotes the
    // text as typed.
    std::string word = text;
    std::transform(word.begin(), word.end(), word.begin(), [](char c) { return AsciiLower(c); });
    if (const std::optional<Rgb> named = ValueOf(kColourNames, word))
        return *named;
    const bool hashed = !text.empty() && text[0] == '#';
    const std::string hex = hashed ? text.substr(1) : text;
    const bool digits
        = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    // Three digits count only after '#': a bare "fff" is refused, while "ffffff" passes with or
    // without it.
    if (digits && (hex.size() == 6 || (hashed && hex.size() == 3))) {
        // #RGB stands for #RRGGBB with each digit twice, as in CSS.
        const int width = hex.size() == 3 ? 1 : 2;
        // Reads the channel numbered `at`, one or two digits wide. Times 17 doubles a hex digit,
        // as 17 is 0x11: "#f80" gives 255, 136 and 0.
        const auto part = [&](int at) {
            const int value = std::stoi(hex.substr(static_cast<std::size_t>(at * width), width), nullptr, 16);
            return static_cast<std::uint8_t>(width == 1 ? value * 17 : value);
        };
        return {part(0), part(1), part(2)};
    }
    // After '#' the text was meant as digits, so no colour name is suggested.
    const std::string near = hashed ? std::string() : NearestColourNames(word);
    throw UsageError("--background takes #RGB, #RRGGBB, RRGGBB or a CSS colour name, not '" + text + "'"
                     + (near.empty() ? "" : ": did you mean " + near + "?"));
}

Size ParseScale(const std::string& text)
{
    // "Wx" and "xH" name one side, and leave the other 0 for the aspect to decide.
    const std::size_t x = text.find('x');
    // True when the 'x' is at exactly one end. A lone "x" is at both ends, so it goes to
    // ParsePair, which refuses its empty sides.
    const bool oneSide = x != std::string::npos && (x == 0) != (x + 1 == text.size());
    // Drops the 'x' from whichever end it is on: "x16" leaves "16", "140x" leaves "140".
    const auto side = oneSide ? ParseWhole(text.substr(x == 0 ? 1 : 0, text.size() - 1), false) : std::nullopt;
    const auto size = oneSide ? side ? std::optional(x == 0 ? std::pair{0, *side} : std::pair{*side, 0}) : std::nullopt
                              : ParsePair(text, 'x', false);
    // A zero passes only for the side left out: "x16" gives 0 and 16, but "0x16", "x0" and "0x"
    // are refused.
    if (!size || (size->first == 0 && (!oneSide || x != 0)) || (size->second == 0 && (!oneSide || x == 0)))
        throw UsageError("--scale takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMostPixels)
                         + " (such as 140x16), or WIDTHx or xHEIGHT to keep the aspect, not '" + text + "'");
    return {size->first, size->second};
}

Point ParseOffset(const std::string& text)
{
    // Signs are optional here, unlike in --crop, where they also separate the parts. Zero is
    // accepted for both.
    const auto offset = ParsePair(text, ',', true);
    if (!offset)
        throw UsageError("--offset takes X,Y, each a whole number from -" + std::to_string(kMostPixels) + " to "
                         + std::to_string(kMostPixels) + " (such as -10,4), not '" + text + "'");
    return {offset->first, offset->second};
}

std::string ParseName(const std::string& text)
{
    // Every fault throws, so only a name without one leaves the switch.
    switch (FaultOfName(text)) {
    case NameFault::None: break;
    case NameFault::NotAnIdentifier: throw UsageError("--name needs a C identifier, not '" + text + "'");
    case NameFault::Keyword: throw UsageError("--name cannot be '" + text + "': it is a keyword of C or C++");
    case NameFault::Reserved:
        throw UsageError("--name cannot be '" + text + "': a name that begins with '_' is reserved at file scope");
    }
    return text;
}

// Words of identifier characters and single spaces: a plain C declaration specifier.
std::string ParseType(const std::string& text)
{
    // Refusing a space at the end also means that the look at text[i + 1] below always finds
    // another character after a space.
    bool ok = !text.empty() && text.front() != ' ' && text.back() != ' ';
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const char c = text[i];
        // A space passes only when no second one follows: "unsigned int" is accepted, and with two
        // spaces between the words it fails at the first.
        ok = c == '_' || std::isalnum(static_cast<unsigned char>(c)) || (c == ' ' && text[i + 1] != ' ');
    }
    if (!ok)
        throw UsageError("--type takes words of letters, digits and '_' with single spaces, not '" + text + "'");
    return text;
}

// One attribute, such as __attribute__((section(".rodata.logo"))), that stands after a declarator in
// a #define: nothing in it may end the declaration, open a block, a comment or a directive, or
// reach past the line.
std::string ParseAttribute(const std::string& text)
{
    constexpr std::size_t kLongest = 256;
    if (text.empty())
        throw UsageError("--attribute needs an attribute, and its value is empty");
    if (text.size() > kLongest)
        throw UsageError("--attribute takes at most " + std::to_string(kLongest) + " characters");
    // `quoted` tells whether the scan is inside a string literal, `depth` how many parentheses are
    // open outside one. The example above reaches depth 3 and ends at 0.
    bool quoted = false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // This test and those down to the printable one come before the quotes are looked at, so
        // they hold inside string literals too.
        if (c == '\n' || c == '\r')
            throw UsageError("--attribute takes one line, and its value holds a line break");
        // With no backslash there is no escaped quote, so each '"' below surely opens or closes a
        // literal.
        if (c == '\\')
            throw UsageError("--attribute takes no backslash");
        if (c == ';')
            throw UsageError("--attribute takes no ';', which would end the declaration");
        if (c == '{' || c == '}')
            throw UsageError("--attribute takes no braces");
        if (c == '#')
            throw UsageError("--attribute takes no '#'");
        if ((c == '/' && (next == '*' || next == '/')) || (c == '*' && next == '/'))
            throw UsageError("--attribute takes no comment marks");
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            throw UsageError("--attribute takes printable ASCII characters, not '" + Printable(std::string(1, c))
                             + "'");
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            // Parentheses and punctuation within a literal are only text, and do not count towards
            // `depth`.
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Checked at each ')' and not just at the end, since ")(" would come out even.
            if (--depth < 0)
                throw UsageError("--attribute has a ')' that closes no '('");
        } else if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ',' || c == ' ')) {
            throw UsageError("--attribute takes identifiers, numbers, string literals, commas, parentheses and "
                             "spaces, not '"
                             + std::string(1, c) + "'");
        }
    }
    if (quoted)
        throw UsageError("--attribute has a string literal that is not closed");
    if (depth > 0)
        throw UsageError("--attribute has a '(' that is not closed");
    return text;
}

// A name as GNU as and ld take it unquoted.
std::string ParseSection(const std::string& text)
{
    constexpr std::size_t kLongest = 128;
    // The size is tested apart because std::all_of is true for empty text.
    const bool ok = !text.empty() && text.size() <= kLongest && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '$';
    });
    if (!ok)
        throw UsageError("--section takes a name of up to " + std::to_string(kLongest)
                         + " letters, digits, '.', '_' and '$', not '" + Printable(text.substr(0, kLongest)) + "'");
    return text;
}

int ParseAligned(const std::string& text)
{
    constexpr int kLargest = 4096;
    // Malformed text becomes 0, which the range test below refuses, so one message serves for
    // both.
    const int value = text.empty() || text.size() > 4 || !AllDigits(text) ? 0 : std::stoi(text);
    // A power of two has a single bit set, so value & (value - 1) is 0: 16 & 15 is 0, but 24 & 23
    // is 16. Zero would pass that test, hence value < 1 before it.
    if (value < 1 || value > kLargest || (value & (value - 1)) != 0)
        throw UsageError("--aligned takes a power of two up to " + std::to_string(kLargest) + ", not '"
                         + Printable(text.substr(0, 16)) + "'");
    return value;
}

// Checks only that the value is not empty; whether it names a usable font is not tested here.
std::string ParseFont(const std::string& text)
{
    // An empty value is most often an unset variable in a script: never taken as the default font.
    if (text.empty())
        throw UsageError("--font needs a font file or a fontconfig pattern, and its value is empty");
    return text;
}

int ParseFontSize(const std::string& text)
{
    // At most two digits are read, so a kLargestFontSize above 99 would need this length raised
    // too.
    const int value = text.empty() || text.size() > 2 || !AllDigits(text) ? 0 : std::stoi(text);
    if (value < 1 || value > kLargestFontSize)
        throw UsageError("--size takes a whole number of pixels from 1 to " + std::to_string(kLargestFontSize)
                         + ", not '" + Printable(text.substr(0, 16)) + "'");
    return value;
}

int ParseStep(const std::string& text)
{
    // The limit and the message both follow kDefaultLimits.stripColumns, but the five characters
    // allowed below would still cap the step at 99999.
    const int most = static_cast<int>(kDefaultLimits.stripColumns);
    const int value = text.empty() || text.size() > 5 || !AllDigits(text) ? 0 : std::stoi(text);
    if (value < 1 || value > most)
        throw UsageError("--step takes a whole number of columns from 1 to " + std::to_string(most) + ", not '"
                         + Printable(text.substr(0, 16)) + "'");
    return value;
}

int ParseDelay(const std::string& text)
{
    // As in ParseStep, 0 stands for malformed text, and five digits bound what std::stoi is given
    // before kMostDelayMs is applied.
    const int value = text.empty() || text.size() > 5 || !AllDigits(text) ? 0 : std::stoi(text);
    if (value < 1 || value > kMostDelayMs)
        throw UsageError("--delay takes a whole number of milliseconds from 1 to " + std::to_string(kMostDelayMs)
                         + ", not '" + Printable(text.substr(0, 16)) + "'");
    return value;
}
