#pragma once

#include <cstddef>
#include <cstdio>

#include "base/program_module.h"
#include "font/font_request.h"

// The one function the font module exports: fills `loaded` for `request`
// and gives 1, or 0 with the reason in `error` and its ErrorKind in `kind`.
// The module is built with the program, so the C++ types that cross are the
// same on both sides; no exception crosses.
extern "C" int vfdconv_load_font(const FontRequest* request, LoadedFont* loaded, char* error, std::size_t errorSize,
                                 int* kind);
using LoadFontEntry = decltype(&vfdconv_load_font);

constexpr const char* kFontEntryName = "vfdconv_load_font";

// What a font takes when memory runs out.
constexpr const char* kFontTakesMemory = "the font takes more memory to load than this process may have";

// Runs the loader inside the module's entry: nothing thrown crosses the C boundary.
template <typename Load> int RunFontEntry(char* error, std::size_t errorSize, int* kind, Load load) noexcept
{
    return RunModuleEntry(
        error, errorSize, kind, "the font loader failed",
        [](char* text, std::size_t size) { std::snprintf(text, size, "%s", kFontTakesMemory); }, load);
}
