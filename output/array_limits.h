#pragma once

#include <cstddef>
#include <string>

// Refuses an array of `bytes` bytes that the compiler of `type` cannot hold in one object, rather
// than write a header that does not compile: the message names the array, the bound and
// `wayRound`, what to do instead. avr-gcc holds at most 32,767 bytes (PROGMEM), and an 8051's code
// memory 64 KiB (__code).
void CheckArraySize(const std::string& name, std::size_t bytes, const std::string& type, const std::string& wayRound);
