#pragma once

#include "font/font_request.h"

// Opens the font the request names, chooses its size and draws the glyphs
// wanted. FreeType and fontconfig live in a module that is opened on the
// first call, so a run without text never loads them. Throws VfdError: a
// font that cannot be opened or has no glyph for a character wanted (exit
// 1), a size it does not have (a usage error), a bound of `limits` passed.
LoadedFont LoadFont(const FontRequest& request);
