/*
 * Judges whether a word can name an array in C and C++, and makes such names and include guard
 * words from file names. Both makers start from FileNameWord and then repair the first character
 * and any clash with a keyword. Array names are checked against both keyword lists, guard words
 * against C's alone, so a change to either list can change generated names.
 */
#include "output/c_names.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The count must match the words: a slot left over would hold an empty view, and IsCKeyword would
// then accept an empty word.
constexpr std::array<std::string_view, 44> kCKeywords{
    "auto",     "break",     "case",           "char",         "const",      "continue", "default",  "do",
    "double",   "else",      "enum",           "extern",       "float",      "for",      "goto",     "if",
    "inline",   "int",       "long",           "register",     "restrict",   "return",   "short",    "signed",
    "sizeof",   "static",    "struct",         "switch",       "typedef",    "union",    "unsigned", "void",
    "volatile", "while",     "_Bool",          "_Complex",     "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
    "_Generic", "_Noreturn", "_Static_assert", "_Thread_local"};

// C++'s keywords and alternative tokens beyond C's, and C23's new words, each between spaces.
constexpr std::string_view kOtherKeywords
    = " alignas alignof and and_eq asm bitand bitor bool catch char8_t char16_t char32_t class compl"
      " concept consteval constexpr constinit const_cast co_await co_return co_yield decltype delete"
      " dynamic_cast explicit export false friend mutable namespace new noexcept not not_eq nullptr"
      " operator or or_eq private protected public reinterpret_cast requires static_assert static_cast"
      " template this thread_local throw true try typeid typename using virtual wchar_t xor xor_eq typeof"
      " typeof_unqual _BitInt _Decimal32 _Decimal64 _Decimal128 ";

bool IsCKeyword(std::string_view word)
{
    return std::find(kCKeywords.begin(), kCKeywords.end(), word) != kCKeywords.end();
}

bool IsWordChar(char c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A file's base name without its extension, other characters as '_'.
std::string FileNameWord(const std::string& path)
{
    std::string base = path.substr(path.rfind('/') + 1);
    const std::size_t dot = base.rfind('.');
    // A dot in front is not an extension: ".bmp" stays whole and becomes "_bmp", while
    // "my-logo.v2.png" becomes "my_logo_v2".
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    std::replace_if(
        base.begin(), base.end(), [](char c) { return !IsWordChar(c); }, '_');
    return base;
}

}  // namespace

bool IsKeyword(std::string_view word)
{
    // The spaces around the word keep "co" from matching inside "co_await". A word that itself
    // holds a space is refused first, as "and and_eq" would otherwise be found.
    return IsCKeyword(word)
        || (word.find(' ') == std::string_view::npos
            && kOtherKeywords.find(" " + std::string(word) + " ") != std::string_view::npos);
}

NameFault FaultOfName(const std::string& name)
{
    if (name.empty() || IsDigit(name[0]) || !std::all_of(name.begin(), name.end(), IsWordChar))
        return NameFault::NotAnIdentifier;
    // Tested before the leading '_', so "_Bool" is reported as a keyword and not as reserved.
    if (IsKeyword(name))
        return NameFault::Keyword;
    if (name[0] == '_')
        return NameFault::Reserved;
    return NameFault::None;
}

bool IsCIdentifier(const std::string& name) { return FaultOfName(name) == NameFault::None; }

std::string IdentifierFromFileName(const std::string& path)
{
    std::string word = FileNameWord(path);
    // "3d.png" gives "v3d", and a path ending in '/' leaves no word and gives "v".
    if (word.empty() || word[0] == '_' || IsDigit(word[0]))
        word.insert(0, 1, kFileNamePrefix);
    return IsKeyword(word) ? word + "_" : word;
}

std::string GuardWordFromFileName(const std::string& path)
{
    std::string word = FileNameWord(path);
    if (word.empty() || IsDigit(word[0]))
        word.insert(0, 1, '_');
    // "int.h" gives "int_", but "class.h" keeps "class", which is a keyword only in C++.
    return IsCKeyword(word) ? word + "_" : word;
}
