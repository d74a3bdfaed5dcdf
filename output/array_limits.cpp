/*
 * Looks a type's words up in a small table of compiler bounds and throws at the first row whose
 * word the type holds and whose bound the array passes; a type with none of these words is
 * accepted at any size.
 */
#include "output/array_limits.h"

#include <array>
#include <string_view>

#include "base/errors.h"
#include "base/printable.h"
#include "output/c_type_words.h"

namespace {

struct CompilerBound {
    std::string_view word;  // of the type, that names the compiler
    std::string_view compiler;
    std::size_t largest;
};

// Both bounds count bytes, not elements: 16384 two-byte values are 32768 bytes, one too many for
// PROGMEM.
constexpr std::array kBounds{
    CompilerBound{"PROGMEM", "avr-gcc", 32767},
    CompilerBound{"__code", "an 8051's code memory", 65536},
};

}  // namespace

void CheckArraySize(const std::string& name, std::size_t bytes, const std::string& type, const std::string& wayRound)
{
    for (const CompilerBound& bound : kBounds)
        if (HasTypeWord(type, bound.word) && bytes > bound.largest)
            throw VfdError("the array " + name + " would be " + WithThousands(static_cast<long long>(bytes))
                               + " bytes, over the " + WithThousands(static_cast<long long>(bound.largest)) + " that "
                               + std::string(bound.compiler) + " holds in one array: " + wayRound,
                           ErrorKind::TooLarge);
}
