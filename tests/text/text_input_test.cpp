/*
 * Feeds UTF-8 bytes through the decoder and through what is built on it: the splitting of a text
 * argument into lines, and the gathering of characters from ranges or from a file's text into an
 * ordered set without duplicates. Accepted inputs are compared with code points written out by
 * hand. Refused ones go through one shared helper that checks both the error's kind and its whole
 * message, so rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "text/char_set.h"
#include "text/text_lines.h"
#include "text/utf8.h"

namespace {

struct Refused {
    std::string input;
    std::string message;
};

// The step must throw a VfdError; another exception type is not caught here and fails the whole
// test. The checks are non-fatal, so one wrong case does not stop the rest of a table. Faults
// found in a file pass their own kind in place of the default.
template <typename Step> void ExpectUsageError(Step step, const std::string& message, ErrorKind kind = ErrorKind::Usage)
{
    try {
        step();
        ADD_FAILURE() << "taken: " << message;
    } catch (const VfdError& error) {
        EXPECT_EQ(error.Kind(), kind) << message;
        EXPECT_EQ(std::string(error.what()), message);
    }
}

}  // namespace

TEST(Utf8, DecodesEveryLengthAndBackAgain)
{
    // The code points are written out here, not decoded by the code under test.
    const std::string bytes = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xC2\x80";
    // The lengths run 1, 2, 3, 4, 4, 3, 2 bytes. U+10FFFF is the last code point, U+FFFF the last
    // of three bytes and U+0080 the first of two. For example, C3 A9 gives 3 * 64 + 0x29 = 0xE9.
    const std::u32string codes{U'A', 0xE9, 0x4E2D, 0x1F600, 0x10FFFF, 0xFFFF, 0x80};
    EXPECT_EQ(DecodeUtf8(bytes, "x"), codes);
    std::string again;
    for (const char32_t code : codes)
        AppendUtf8(again, code);
    EXPECT_EQ(again, bytes);
}

TEST(Utf8, RefusesWhatIsNotUtf8NamingTheByte)
{
    // Positions count from 1 and name the byte that starts the bad sequence, not the one where it
    // breaks: E4 B8 'z' is reported at byte 1. F4 90 80 80 works out to 0x110000, one past the
    // last code point, so it gets the "beyond" message rather than "begins no character".
    const Refused kCases[] = {
        {"ab\x80", "--text is not UTF-8: byte 3 (0x80) continues a character that did not begin"},
        {"\xC3", "--text is not UTF-8: byte 1 (0xC3) begins a character that is cut short"},
        {"\xE4\xB8z", "--text is not UTF-8: byte 1 (0xE4) begins a character that is cut short"},
        {"\xC0\x80", "--text is not UTF-8: byte 1 (0xC0) begins no character"},
        {"\xE0\x80\x80", "--text is not UTF-8: byte 1 (0xE0) begins an overlong form"},
        {"\xF0\x80\x80\x80", "--text is not UTF-8: byte 1 (0xF0) begins an overlong form"},
        {"\xED\xA0\x80", "--text is not UTF-8: byte 1 (0xED) begins a surrogate, which UTF-8 does not hold"},
        {"\xFF", "--text is not UTF-8: byte 1 (0xFF) begins no character"},
        {"a\xF4\x90\x80\x80", "--text holds a character beyond U+10FFFF at byte 2"},
        {"\xF7\xBF\xBF\xBF", "--text holds a character beyond U+10FFFF at byte 1"},
    };
    for (const Refused& c : kCases)
        ExpectUsageError([&] { DecodeUtf8(c.input, "--text"); }, c.message);
}

TEST(TextLines, EscapesAndLineFeedsMakeLines)
{
    // In these literals "\\n" is a backslash and an 'n', while "\n" is a real line feed; both
    // split. Escapes are read from left to right, so two backslashes before 'n' give one backslash
    // and a plain 'n', and three give a backslash and then a break. Empty input is one empty line,
    // not none.
    const struct {
        std::string argument;
        std::vector<std::u32string> lines;
    } kCases[] = {
        {"READY", {U"READY"}},
        {"", {U""}},
        {"TEMP\\n21.5 C", {U"TEMP", U"21.5 C"}},
        {"TEMP\n21.5 C", {U"TEMP", U"21.5 C"}},
        {"a\\\\nb", {U"a\\nb"}},
        {"a\\\\\\nb", {U"a\\", U"b"}},
        {"\\n", {U"", U""}},
        {"\xC3\xA4\\n\xE4\xB8\xAD", {U"\u00E4", U"\u4E2D"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TextLines(c.argument, 4096), c.lines) << c.argument;
}

TEST(TextLines, RefusesWhatCannotBeDrawn)
{
    // A carriage return is refused even before a line feed. The control check works on decoded
    // characters, as C2 85 is reported as U+0085.
    const Refused kCases[] = {
        {"a\\tb", "--text: a backslash before 't' (U+0074) is no escape: \\n starts a line and \\\\ is a backslash"},
        {"ab\\", "--text: a backslash ends it is no escape: \\n starts a line and \\\\ is a backslash"},
        {"a\tb", "--text holds the control character U+0009, which draws nothing"},
        {"a\r\nb", "--text holds the control character U+000D, which draws nothing"},
        {"a\x7F", "--text holds the control character U+007F, which draws nothing"},
        {"a\xC2\x85", "--text holds the control character U+0085, which draws nothing"},
        {"\xFF", "--text is not UTF-8: byte 1 (0xFF) begins no character"},
    };
    for (const Refused& c : kCases)
        ExpectUsageError([&] { TextLines(c.input, 4096); }, c.message);
}

TEST(TextLines, BoundsItsBytesAndLines)
{
    // The limit is inclusive and counts bytes.
    EXPECT_EQ(TextLines(std::string(4096, 'x'), 4096).front().size(), 4096u);
    ExpectUsageError([] { TextLines(std::string(4097, 'x'), 4096); },
                     "--text holds 4097 bytes, and at most 4096 are drawn");
    std::string sixteen = "1";
    for (int i = 2; i <= 16; ++i)
        sixteen += "\\n" + std::to_string(i);
    EXPECT_EQ(TextLines(sixteen, 4096).size(), 16u);
    // The first 16 lines are joined by escapes and the 17th by a real line feed, so both kinds
    // count towards the same bound.
    ExpectUsageError([&] { TextLines(sixteen + "\n17", 4096); },
                     "--text has more than 16 lines, and each takes at least a row of the display's 16");
}

TEST(Chars, RangesAndSingleCharacters)
{
    std::u32string ascii;
    for (char32_t code = 0x20; code <= 0x7E; ++code)
        ascii += code;
    // Results come in code order with duplicates merged, whatever the order given: "b-da-c"
    // overlaps and gives "abcd". A hyphen makes a range only between two characters; first or
    // last, it stands for itself.
    const struct {
        std::string ranges;
        std::u32string chars;
    } kCases[] = {
        {" -~", ascii},
        {"a", U"a"},
        {"cba", U"abc"},
        {"0-3a-b", U"0123ab"},
        {"a-ca-c", U"abc"},
        {"b-da-c", U"abcd"},
        {"-", U"-"},
        {"-a", U"-a"},
        {"a-", U"-a"},
        {"x-x", U"x"},
        {" -~\xC2\xB0\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", ascii + U"\u00B0\u00DF\u00E4\u00F6\u00FC"},
        {"\xF0\x9F\x98\x80-\xF0\x9F\x98\x82", U"\U0001F600\U0001F601\U0001F602"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CharsOfRanges(c.ranges, 65536), c.chars) << c.ranges;
}

TEST(Chars, RefusesReversedAndImpossibleRanges)
{
    // The last case counts 0x10FFFF - 0x20 + 1 = 1114080 characters.
    const Refused kCases[] = {
        {"~- ", "--chars: the range '~' (U+007E)-' ' (U+0020) is reversed"},
        {"", "--chars names no character"},
        {"a\tb", "--chars holds the control character U+0009, which has no glyph"},
        {"\xF4\x90\x80\x80", "--chars holds a character beyond U+10FFFF at byte 1"},
        {"\xC3", "--chars is not UTF-8: byte 1 (0xC3) begins a character that is cut short"},
        {" -\xF4\x8F\xBF\xBF", "--chars asks for 1114080 characters, and a table holds at most 65536"},
    };
    for (const Refused& c : kCases)
        ExpectUsageError([&] { CharsOfRanges(c.input, 65536); }, c.message);
    // This range gives 65504 characters, just within the bound, with the surrogate codes counted
    // among them.
    EXPECT_EQ(CharsOfRanges(" -\xEF\xBF\xBF", 65536).size(), 0xFFFFu - 0x20 + 1);
}

TEST(Chars, EveryCharacterOfAFileButItsLineBreaks)
{
    // The tab is dropped along with the line breaks, though a tab in --chars is refused. The three
    // 'l's become one.
    EXPECT_EQ(CharsOfText("Hallo\r\nWelt\t\xC3\xBC\n", "de.txt", 65536), U"HWaelot\u00FC");
    // A file's faults are the file's, not the command's.
    ExpectUsageError([] { CharsOfText("\n\n", "empty.txt", 65536); }, "empty.txt holds no character to draw",
                     ErrorKind::Damaged);
    ExpectUsageError([] { CharsOfText("ab\xFF", "bad.txt", 65536); },
                     "bad.txt is not UTF-8: byte 3 (0xFF) begins no character", ErrorKind::Damaged);
    // Too many characters is TooLarge for a file, but Usage for --chars.
    ExpectUsageError([] { CharsOfText("abcd", "many.txt", 3); },
                     "many.txt asks for 4 characters, and a table holds at most 3", ErrorKind::TooLarge);
}
