#pragma once

#include <cstddef>
#include <string>

// Refuses, as TooLarge, an array of `bytes` that the compiler of arrays of `type` cannot hold
// (avr-gcc: no object over 32,767 bytes), naming the array, the bound and `wayRound`.
void CheckArrayFits(const std::string& type, const std::string& array, std::size_t bytes, const std::string& wayRound);
