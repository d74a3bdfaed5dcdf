/*
 * Both functions build a new string in one pass and share no state; bytes from 0x80 up pass
 * unchanged, so UTF-8 text stays readable.
 */
#include "base/printable.h"

#include <cstdio>

std::string Printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::string WithThousands(long long value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come decide: 33320 gets its comma at i = 2, where three remain. The
        // test for '-' keeps -123 from becoming -,123.
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}
