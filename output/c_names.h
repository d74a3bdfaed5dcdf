#pragma once

#include <string>
#include <string_view>

// Whether a word is a keyword or alternative token of C (up to C23) or C++ (up to C++20).
bool IsKeyword(std::string_view word);

// What keeps a word from naming an array in a header that C and C++ both include.
enum class NameFault {
    None,
    NotAnIdentifier,  // empty, a leading digit, or a character other than letters, digits and '_'
    Keyword,
    Reserved,  // a leading '_': reserved at file scope, where the arrays are
};
NameFault FaultOfName(const std::string& name);

bool IsCIdentifier(const std::string& name);  // no fault at all

// The letter a name made from a file's name gets before a leading digit or '_'.
constexpr char kFileNamePrefix = 'v';

// A name made from a file's name: its base without the extension, other
// characters as '_', kFileNamePrefix before a leading digit or '_', and '_'
// after a keyword.
std::string IdentifierFromFileName(const std::string& path);

// The word an include guard is made from: a file's name made into an
// identifier as names were made before they began with a letter, so that
// guards keep their form.
std::string GuardWordFromFileName(const std::string& path);
