// The font loader as a module that is opened only for text or a font, so
// that a picture's run never loads FreeType or fontconfig.
#include "font/font_module_entry.h"
#include "fontfile/font_file_loader.h"

extern "C" __attribute__((visibility("default"))) int vfdconv_load_font(const FontRequest* request, LoadedFont* loaded,
                                                                        char* error, std::size_t errorSize, int* kind)
{
    return RunFontEntry(error, errorSize, kind, [&] { *loaded = LoadFontFile(*request); });
}
