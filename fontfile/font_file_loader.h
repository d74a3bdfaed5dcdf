#pragma once

#include "font/font_request.h"

// The font loader itself, through FreeType (and fontconfig for a pattern);
// the module's entry calls it, and LoadFont calls the entry.
LoadedFont LoadFontFile(const FontRequest& request);
