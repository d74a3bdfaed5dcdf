/*
 * Builds font requests and gives back the loaded face: one from the options and the characters to
 * draw, with the loader's notes printed, the other for the ten digits, taking nothing but the
 * limits from the options.
 */
#include "command/text_font.h"

#include <ostream>

#include "base/printable.h"
#include "font/font_loader.h"

FontFace TextFont(const Options& options, const std::u32string& codes, int lines, std::ostream& err)
{
    FontRequest request;
    request.font = options.font.value_or("");
    // Stays unset without --size, which leaves the size to the loader.
    request.size = options.fontSize;
    request.lines = lines;
    request.codes.assign(codes.begin(), codes.end());
    request.kerning = options.textStyle.kerning;
    request.limits = options.settings.limits;
    LoadedFont loaded = LoadFont(request);
    if (!options.quiet)
        for (const std::string& note : loaded.notes)
            err << "vfdconv: " << Printable(note) << "\n";
    return std::move(loaded.face);
}

FontFace FrameNumberFont(const Options& options)
{
    FontRequest request;
    request.lines = 2;
    for (char32_t digit = U'0'; digit <= U'9'; ++digit)
        request.codes.push_back(digit);
    request.limits = options.settings.limits;
    // The loader's notes are dropped, since the user did not choose this font.
    return std::move(LoadFont(request).face);
}
