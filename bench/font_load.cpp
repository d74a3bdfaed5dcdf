// One run's font: the default font loaded for a short text ("READY"), or for
// a table of ASCII's 95 characters with --table, through the module as the
// command line loads it; the bench times it as a whole process beside the
// logo's conversion.
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "font/font_loader.h"

int main(int argc, char** argv)
{
    FontRequest request;
    if (argc > 1 && std::strcmp(argv[1], "--table") == 0)
        for (char32_t code = U' '; code <= U'~'; ++code)
            request.codes.push_back(code);
    else
        request.codes = {U'R', U'E', U'A', U'D', U'Y'};
    try {
        const LoadedFont loaded = LoadFont(request);
        std::printf("%s: %zu glyphs\n", loaded.face.name.c_str(), loaded.face.glyphs.size());
    } catch (const VfdError& error) {
        std::fprintf(stderr, "font_load: %s\n", error.what());
        return 1;
    }
}
