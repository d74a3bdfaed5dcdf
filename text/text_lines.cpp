/*
 * Splits the argument into lines in one pass over its decoded characters, resolving escapes on the
 * way, so an escaped and a real line feed meet the same line limit.
 */
#include "text/text_lines.h"

#include "base/errors.h"
#include "text/utf8.h"

std::vector<std::u32string> TextLines(std::string_view argument, std::size_t mostBytes)
{
    if (argument.size() > mostBytes)
        throw VfdError("--text holds " + std::to_string(argument.size()) + " bytes, and at most "
                           + std::to_string(mostBytes) + " are drawn",
                       ErrorKind::Usage);
    const std::u32string codes = DecodeUtf8(argument, "--text");
    // Begins with one empty line, so an empty argument gives one line and a trailing line break
    // leaves an empty last one.
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char32_t code = codes[i];
        if (code == U'\\') {
            const char32_t next = i + 1 < codes.size() ? codes[i + 1] : 0;
            if (next != U'n' && next != U'\\')
                throw VfdError(std::string("--text: a backslash ")
                                   + (next == 0 ? "ends it" : "before " + CharacterName(next))
                                   + " is no escape: \\n starts a line and \\\\ is a backslash",
                               ErrorKind::Usage);
            // Steps over the escaped character, so two backslashes and an n give a backslash and
            // an n, not a line break.
            ++i;
            code = next == U'n' ? U'\n' : U'\\';
        } else if (IsControlCharacter(code) && code != U'\n') {
            throw VfdError("--text holds the control character " + CharacterName(code) + ", which draws nothing",
                           ErrorKind::Usage);
        }
        if (code != U'\n') {
            // The sixteenth line is accepted; the break that would start another is refused.
            lines.back() += code;
        } else if (lines.size() == kMostTextLines) {
            throw VfdError("--text has more than " + std::to_string(kMostTextLines)
                               + " lines, and each takes at least a row of the display's 16",
                           ErrorKind::Usage);
        } else {
            lines.emplace_back();
        }
    }
    return lines;
}
