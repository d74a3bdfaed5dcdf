#pragma once

#include <cstddef>
#include <string>

// What a picture that cannot be read for want of memory is said to need.
constexpr const char* kPictureTakesMemory = "the picture takes more memory to read";

// Why an allocation failed, as a user reads it instead of the runtime's own words: `what` took more memory than
// this process may have, with that bound when one is set (ulimit -v or -d): "the picture takes more memory to
// read than this process may have (512 MB)". Written into `text`, allocating nothing, for where memory ran out.
void NotEnoughMemory(const char* what, char* text, std::size_t size) noexcept;

std::string NotEnoughMemory(const char* what);
