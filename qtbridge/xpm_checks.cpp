/*
 * Scans the text of an XPM for its C strings and checks their number and lengths against the
 * values in the first one. That string gives width, height, colours and characters a pixel; the
 * colour strings follow it, then one string a row. The bounds from the limits are applied before
 * anything is counted, and the first thing found missing is the one the fault names.
 */
#include "qtbridge/xpm_checks.h"

#include <string>
#include <string_view>
#include <vector>

#include "input/picture_fault.h"

namespace {

[[noreturn]] void CutShort(const std::string& what) { throw PictureFault("the XPM data is cut short (" + what + ")"); }
[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the XPM data is damaged (" + what + ")"); }

// The C strings of the text, outside its comments, and whether the array
// that holds them is closed.
struct Strings {
    // Views into the caller's data, valid only as long as it is.
    std::vector<std::string_view> values;
    bool closed = false;
};

// Faults are not thrown here: a scan that breaks off returns the strings found so far with
// `closed` false, and CheckXpm names what is missing.
Strings ReadStrings(const std::uint8_t* data, std::size_t size)
{
    Strings out;
    const auto* text = reinterpret_cast<const char*>(data);
    std::size_t i = 0;
    while (i < size) {
        // Comments are skipped whole, so a quote or brace inside one does not count.
        if (text[i] == '/' && i + 1 < size && text[i + 1] == '*') {
            const std::string_view rest(text + i + 2, size - i - 2);
            const std::size_t end = rest.find("*/");
            if (end == std::string_view::npos)
                break;
            i += 2 + end + 2;
        } else if (text[i] == '"') {
            const std::size_t start = ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. The step of 2 may pass the end, which the check below allows for.
            while (i < size && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            // A string without its closing quote is left out, and so counts as missing.
            if (i >= size)
                break;
            out.values.emplace_back(text + start, i - start);
            ++i;
        } else if (text[i] == '}') {
            out.closed = true;
            break;
        } else {
            ++i;
        }
    }
    return out;
}

// Takes the next number off the front of `values`, so that repeated calls read the fields in turn.
std::uint64_t Word(std::string_view& values)
{
    while (!values.empty() && (values[0] == ' ' || values[0] == '\t'))
        values.remove_prefix(1);
    if (values.empty() || values[0] < '0' || values[0] > '9')
        Damaged("its first string does not hold width, height, colours and characters a pixel");
    std::uint64_t value = 0;
    while (!values.empty() && values[0] >= '0' && values[0] <= '9') {
        // Past 2^40 the value stops growing but its digits are still consumed: it cannot overflow,
        // and the next call starts at the next field.
        value = value < (std::uint64_t(1) << 40) ? value * 10 + std::uint64_t(values[0] - '0') : value;
        values.remove_prefix(1);
    }
    return value;
}

}  // namespace

void CheckXpmSize(std::uint64_t size, const Limits& limits)
{
    if (size > limits.xpmBytes)
        throw PictureFault("the XPM is " + std::to_string(size) + " bytes, more than the "
                               + std::to_string(limits.xpmBytes >> 20) + " MB this program reads of an XPM",
                           ErrorKind::TooLarge);
}

void CheckXpm(const std::uint8_t* data, std::size_t size, const Limits& limits)
{
    CheckXpmSize(size, limits);
    const Strings strings = ReadStrings(data, size);
    if (strings.values.empty())
        CutShort("its values are missing");
    std::string_view values = strings.values[0];
    // Declarators in one declaration are evaluated from left to right, which the shared view
    // relies on; as arguments of one call they would have no fixed order.
    const std::uint64_t width = Word(values), height = Word(values), colours = Word(values), characters = Word(values);
    if (colours > limits.xpmColours)
        throw PictureFault("the XPM has " + std::to_string(colours) + " colours, more than the "
                               + std::to_string(limits.xpmColours) + " this program reads",
                           ErrorKind::TooLarge);
    if (characters > limits.xpmCharacters)
        throw PictureFault("the XPM has " + std::to_string(characters) + " characters a pixel, more than the "
                               + std::to_string(limits.xpmCharacters) + " this program reads",
                           ErrorKind::Unsupported);
    if (characters == 0)
        Damaged("0 characters a pixel");
    const std::uint64_t present = strings.values.size() - 1;
    // With 3 strings after the values and 5 colours claimed, colour 4 is named as missing.
    if (present < colours)
        CutShort("colour " + std::to_string(present + 1) + " is missing");
    for (std::uint64_t y = 0; y < height; ++y) {
        // With 2 colours and 4 strings, rows 0 and 1 are there and row 2 is missing. A huge
        // claimed height ends here too, at the first absent row.
        if (colours + y >= present)
            CutShort("row " + std::to_string(y) + " is missing");
        // The 1 steps over the values string. A row longer than needed passes.
        if (strings.values[1 + colours + y].size() < width * characters)
            CutShort("row " + std::to_string(y) + " is short");
    }
    // Checked last, so that a missing colour or row is named in preference to the brace.
    if (!strings.closed)
        CutShort("the closing brace is missing");
}
