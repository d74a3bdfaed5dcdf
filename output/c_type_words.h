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

// The name of a 16-bit unsigned type for code beside arrays of `type`: uint16_t where <stdint.h>
// is included, else unsigned int (16 bits on the 8- and 16-bit targets, and more elsewhere).
std::string Unsigned16Name(const std::string& type);

// The 32-bit one: uint32_t, else unsigned long.
std::string Unsigned32Name(const std::string& type);

// A 16-bit unsigned type with the storage words of `type`, as Unsigned32Type places them.
std::string Unsigned16Type(const std::string& type);

// The same for any value type: `stdintName` (int8_t) where <stdint.h> is included, else
// `plainName` (signed char), with the storage words of `type` in their places.
std::string TypeWithValue(const std::string& type, const std::string& stdintName, const std::string& plainName);

// What a pointer into an array of `type` points at: its words but static and PROGMEM, which say
// where the array is kept, not what is read through the pointer.
std::string PointedType(const std::string& type);
