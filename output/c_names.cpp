#include "output/c_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

bool IsCIdentifier(const std::string& name)
{
    static constexpr std::array<std::string_view, 44> kKeywords{
        "auto",     "break",     "case",           "char",         "const",      "continue", "default",  "do",
        "double",   "else",      "enum",           "extern",       "float",      "for",      "goto",     "if",
        "inline",   "int",       "long",           "register",     "restrict",   "return",   "short",    "signed",
        "sizeof",   "static",    "struct",         "switch",       "typedef",    "union",    "unsigned", "void",
        "volatile", "while",     "_Bool",          "_Complex",     "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
        "_Generic", "_Noreturn", "_Static_assert", "_Thread_local"};
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    const bool wordChars = std::all_of(name.begin(), name.end(), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return wordChars && std::find(kKeywords.begin(), kKeywords.end(), name) == kKeywords.end();
}

std::string IdentifierFromFileName(const std::string& path)
{
    std::string base = path.substr(path.rfind('/') + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    for (char& c : base)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    if (base.empty() || (base[0] >= '0' && base[0] <= '9'))
        base = "_" + base;
    return IsCIdentifier(base) ? base : base + "_";
}
