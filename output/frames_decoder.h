#pragma once

#include <string>

// NAME_decode(index, image) for coded frames kept in NAME_coded and NAME_offsets with the words
// of `type`, written for that compiler: through pgm_read_byte where the type says PROGMEM, with
// 16-bit unsigned values as uint16_t where <stdint.h> is included and unsigned int where it is
// not, and with offsets of 32 bits when `wideOffsets`.
std::string FramesDecoder(const std::string& name, const std::string& type, bool wideOffsets);
