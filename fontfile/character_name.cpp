/*
 * Formats a code point for a message: its U+ number, preceded by the quoted character itself when
 * that can be shown.
 */
#include "fontfile/character_name.h"

#include <cstdio>

namespace {

void AppendUtf8(std::string& text, char32_t code)
{
    // U+4E2D takes the three-byte branch: 0xE0 | 0x4, 0x80 | 0x38 and 0x80 | 0x2D give the bytes
    // E4 B8 AD.
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string CharacterName(char32_t code)
{
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    // AppendUtf8 checks nothing itself, so codes it must not encode, such as surrogates, are held
    // back here.
    const bool shown
        = code >= 0x20 && !(code >= 0x7F && code < 0xA0) && !(code >= 0xD800 && code < 0xE000) && code <= 0x10FFFF;
    if (!shown)
        return number;
    std::string text = "'";
    AppendUtf8(text, code);
    return text + "' (" + number + ")";
}
