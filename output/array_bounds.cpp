/*
 * Turns an array's size into a TooLarge error when its type carries PROGMEM and the size passes
 * avr-gcc's bound; a type without that word passes at any size.
 */
#include "output/array_bounds.h"

#include "base/errors.h"
#include "base/printable.h"
#include "output/c_type_words.h"

namespace {

// avr-gcc's objects are indexed by a signed 16-bit size.
constexpr std::size_t kAvrLargestObject = 32767;

}  // namespace

void CheckArrayFits(const std::string& type, const std::string& array, std::size_t bytes, const std::string& wayRound)
{
    // The bound itself is allowed: 32767 bytes pass, 32768 throw.
    if (HasTypeWord(type, "PROGMEM") && bytes > kAvrLargestObject)
        throw VfdError(array + " would hold " + WithThousands(static_cast<long long>(bytes))
                           + " bytes, and avr-gcc holds at most "
                           + WithThousands(static_cast<long long>(kAvrLargestObject)) + " in one array: " + wayRound,
                       ErrorKind::TooLarge);
}
