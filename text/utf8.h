#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

// The characters of UTF-8 `bytes`. Bytes that are not UTF-8 (a stray or missing continuation, an
// overlong form, a surrogate) or a character beyond U+10FFFF are refused, naming `what` and the
// byte's place, as an error of `kind`: a usage error for an argument, a damaged file for a file's.
std::u32string DecodeUtf8(std::string_view bytes, const std::string& what, ErrorKind kind = ErrorKind::Usage);

void AppendUtf8(std::string& text, char32_t code);

// A character as a message names it: 'é' (U+00E9), or U+0009 alone for a control character.
std::string CharacterName(char32_t code);

// C0 and C1 controls and DEL, which draw nothing and may act on a terminal.
bool IsControlCharacter(char32_t code);
