/*
 * Reads a C type given as text, one whitespace-separated word at a time, and builds related types
 * from it. The queries look for whole words; the builders keep the storage words where they stand
 * and swap the value words for another integer type. Whether that type is a stdint name or a plain
 * C one follows from TypeIncludes, so a stdint name is chosen only for a type whose includes list
 * stdint.h.
 */
#include "output/c_type_words.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& type)
{
    std::istringstream in(type);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool IsStdintName(std::string word)
{
    // intN_t, int_leastN_t, int_fastN_t, intptr_t, intmax_t and their unsigned forms
    static const std::set<std::string> kMiddles
        = {"8",        "16",     "32",      "64",      "_least8", "_least16", "_least32",
           "_least64", "_fast8", "_fast16", "_fast32", "_fast64", "ptr",      "max"};
    if (word.starts_with('u'))
        word.erase(0, 1);
    // Takes off "int" and "_t" and looks up what is left: uint_fast16_t has lost its u, so 12
    // characters remain and substr(3, 7) gives "_fast16".
    return word.size() > 5 && word.starts_with("int") && word.ends_with("_t")
        && kMiddles.contains(word.substr(3, word.size() - 5));
}

// The words that say where and how an object is kept rather than what it holds.
bool IsStorageWord(const std::string& word)
{
    static const std::set<std::string> kStorage
        = {"static", "const",  "volatile", "rom",     "far",     "near",    "__code", "__far",
           "__near", "__data", "__xdata",  "__idata", "__pdata", "__flash", "PROGMEM"};
    return kStorage.contains(word);
}

}  // namespace

bool HasTypeWord(const std::string& type, std::string_view word)
{
    const std::vector<std::string> words = Words(type);
    // Whole words are compared, so "const" is not found in "constant".
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool IsReadOnlyType(const std::string& type)
{
    return HasTypeWord(type, "const") || HasTypeWord(type, "rom") || HasTypeWord(type, "__code");
}

std::vector<std::string> TypeIncludes(const std::string& type)
{
    std::vector<std::string> includes;
    if (HasTypeWord(type, "PROGMEM"))
        includes.push_back("avr/pgmspace.h");
    const std::vector<std::string> words = Words(type);
    if (std::any_of(words.begin(), words.end(), IsStdintName))
        includes.push_back("stdint.h");
    return includes;
}

namespace {

bool IncludesStdint(const std::string& type)
{
    const std::vector<std::string> includes = TypeIncludes(type);
    return std::find(includes.begin(), includes.end(), "stdint.h") != includes.end();
}

}  // namespace

std::string Unsigned16Name(const std::string& type) { return IncludesStdint(type) ? "uint16_t" : "unsigned int"; }

namespace {

// `value` with the storage words of `type` in their places.
std::string WithStorageWords(const std::string& type, const std::string& value)
{
    // The first word that is not storage becomes `value` and later ones are dropped: "const
    // unsigned char PROGMEM" with "unsigned int" gives "const unsigned int PROGMEM".
    std::string result;
    bool placed = false;
    for (const std::string& word : Words(type)) {
        if (IsStorageWord(word))
            result += (result.empty() ? "" : " ") + word;
        else if (!placed)
            result += (result.empty() ? "" : " ") + value;
        placed = placed || !IsStorageWord(word);
    }
    // A type of storage words alone has no place for the value, so it goes last: "const" gives
    // "const unsigned int".
    return placed ? result : result + (result.empty() ? "" : " ") + value;
}

}  // namespace

std::string Unsigned32Name(const std::string& type) { return IncludesStdint(type) ? "uint32_t" : "unsigned long"; }

std::string Unsigned32Type(const std::string& type) { return WithStorageWords(type, Unsigned32Name(type)); }

std::string Unsigned16Type(const std::string& type) { return WithStorageWords(type, Unsigned16Name(type)); }

std::string PointedType(const std::string& type)
{
    // Memory words such as __code stay, since on such compilers they are part of what the pointer
    // points at: "static const unsigned char PROGMEM" gives "const unsigned char".
    std::string result;
    for (const std::string& word : Words(type))
        if (word != "static" && word != "PROGMEM")
            result += (result.empty() ? "" : " ") + word;
    return result;
}

std::string TypeWithValue(const std::string& type, const std::string& stdintName, const std::string& plainName)
{
    return WithStorageWords(type, IncludesStdint(type) ? stdintName : plainName);
}
