#include "output/array_bounds.h"

#include "base/errors.h"
#include "output/c_type_words.h"

namespace {

// avr-gcc's objects are indexed by a signed 16-bit size.
constexpr std::size_t kAvrLargestObject = 32767;

std::string WithThousands(std::size_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

void CheckArrayFits(const std::string& type, const std::string& array, std::size_t bytes, const std::string& wayRound)
{
    if (HasTypeWord(type, "PROGMEM") && bytes > kAvrLargestObject)
        throw VfdError(array + " would hold " + WithThousands(bytes) + " bytes, and avr-gcc holds at most "
                           + WithThousands(kAvrLargestObject) + " in one array: " + wayRound,
                       ErrorKind::TooLarge);
}
