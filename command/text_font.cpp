#include "command/text_font.h"

#include <ostream>

#include "base/printable.h"
#include "font/font_loader.h"

FontFace TextFont(const Options& options, const std::u32string& codes, int lines, std::ostream& err)
{
    FontRequest request;
    request.font = options.font.value_or("");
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
