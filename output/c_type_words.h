#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the words of --type say. They are plain words (checked when parsed), so a word split finds them.

bool HasTypeWord(const std::string& type, std::string_view word);

// const, rom or __code: an array of the type is never written, so an unused copy costs no warning.
bool IsReadOnlyType(const std::string& type);

// The headers the type needs: <avr/pgmspace.h> for PROGMEM, <stdint.h> for one of its names.
std::vector<std::string> TypeIncludes(const std::string& type);

// A 32-bit unsigned type with the storage words of `type`, in their places: uint32_t where
// <stdint.h> is included, else unsigned long.
std::string Unsigned32Type(const std::string& type);

// The same with 16 or 32 bits: uint16_t or unsigned int, uint32_t or unsigned long.
std::string UnsignedType(const std::string& type, int bits);

// The value type alone, without storage words: what a local of that width is declared with.
std::string ValueType(const std::string& type, int bits);
