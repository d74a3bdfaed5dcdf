/*
 * Converts between UTF-8 and code points, and names characters for error messages. Decoding is
 * strict: the first malformed byte sequence throws, so what is returned holds no surrogate and
 * nothing beyond U+10FFFF.
 */
#include "text/utf8.h"

#include <cstdio>

#include "base/errors.h"

namespace {

std::string CodePoint(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// `at` counts from 0, and the message counts bytes from 1.
[[noreturn]] void Refuse(const std::string& what, std::size_t at, unsigned char byte, const char* fault, ErrorKind kind)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    throw VfdError(what + " is not UTF-8: byte " + std::to_string(at + 1) + " (" + hex + ") " + fault, kind);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view bytes, const std::string& what, ErrorKind kind)
{
    std::u32string codes;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The number of continuation bytes. Leads that begin nothing also come out as 3 here, and
        // the two tests below refuse them before it is used.
        const int more = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2 : 3;
        if (lead >= 0x80 && lead < 0xC0)
            Refuse(what, i, lead, "continues a character that did not begin", kind);
        if (lead == 0xC0 || lead == 0xC1 || lead >= 0xF8)
            Refuse(what, i, lead, "begins no character", kind);
        // The mask keeps the lead's payload bits, 5, 4 or 3 of them for 1, 2 or 3 continuations.
        // C3 A9 gives 3, then 3 << 6 | 0x29, which is U+00E9.
        char32_t code = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                Refuse(what, i, lead, "begins a character that is cut short", kind);
            code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        // Overlong forms of two bytes need no test here, as their leads C0 and C1 are already
        // refused.
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000))
            Refuse(what, i, lead, "begins an overlong form", kind);
        if (code >= 0xD800 && code < 0xE000)
            Refuse(what, i, lead, "begins a surrogate, which UTF-8 does not hold", kind);
        // Four bytes can hold more than Unicode has: F4 90 80 80 decodes to 0x110000.
        if (code > 0x10FFFF)
            throw VfdError(what + " holds a character beyond U+10FFFF at byte " + std::to_string(i + 1), kind);
        codes.push_back(code);
        i += std::size_t(more) + 1;
    }
    return codes;
}

// Writes the shortest form and does not check the code, so keeping out surrogates and values
// beyond U+10FFFF is up to the caller. U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& text, char32_t code)
{
    const auto put = [&](unsigned value) { text += static_cast<char>(value); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | code >> 6);
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

bool IsControlCharacter(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

std::string CharacterName(char32_t code)
{
    // These have no form that can be put in a message, so the number stands alone and AppendUtf8
    // never gets them from here.
    if (IsControlCharacter(code) || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return CodePoint(code);
    std::string text = "'";
    AppendUtf8(text, code);
    return text + "' (" + CodePoint(code) + ")";
}
