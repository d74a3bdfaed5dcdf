#pragma once

#include <string>

// A character as a refusal names it: "'中' (U+4E2D)"; a control character,
// a surrogate or a code past Unicode by its number alone, "U+0007".
std::string CharacterName(char32_t code);
