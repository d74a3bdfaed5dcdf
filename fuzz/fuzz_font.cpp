// Any bytes as a font file, loaded as a text's run loads one (the module's
// loader linked in): the gzip road, FreeType's drivers, the choice of size
// and the glyphs. The first byte chooses the request: bit 0 kerning, bits 1
// and 2 the lines (1 to 4), the rest --size (0 for the default). A run gives
// every glyph asked for, within the display's rows and a glyph's columns,
// or refuses in one line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/errors.h"
#include "fontfile/font_file_loader.h"

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

// One file for the whole run, written again for each input, removed at its end.
class FontFile {
public:
    FontFile()
    {
        const int fd = ::mkstemp(path_.data());
        if (fd < 0)
            Fault("cannot make the font file");
        ::close(fd);
    }
    ~FontFile() { ::unlink(path_.c_str()); }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_ = (std::filesystem::temp_directory_path() / "fuzz_font-XXXXXX").string();
};

const std::string& FontPath()
{
    static const FontFile file;
    return file.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string& path = FontPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data + 1, 1, size - 1, file) != size - 1 || std::fclose(file) != 0)
        Fault("cannot write the font file");
    FontRequest request;
    request.font = path;
    request.kerning = (data[0] & 1) != 0;
    request.lines = 1 + ((data[0] >> 1) & 3);
    if (data[0] >> 3)
        request.size = data[0] >> 3;
    request.codes = {U' ', U'A', U'g', U'j', U'\u00E9', U'\u0141'};
    try {
        const FontFace face = LoadFontFile(request).face;
        if (face.glyphs.size() != request.codes.size())
            Fault("glyphs missing without a refusal");
        for (const Glyph& glyph : face.glyphs) {
            if (glyph.rows < 0 || glyph.rows > 16 || glyph.width < 0 || glyph.width > request.limits.glyphColumns)
                Fault("a glyph over the bounds", std::to_string(glyph.width) + " x " + std::to_string(glyph.rows));
            if (glyph.ink.size() != static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows))
                Fault("a glyph's ink of another size");
            for (const std::uint8_t dot : glyph.ink)
                if (dot > 1)
                    Fault("a dot neither lit nor dark");
        }
        for (const KernPair& pair : face.kerning)
            if (pair.pixels == 0 || face.Find(pair.first) == nullptr || face.Find(pair.second) == nullptr)
                Fault("a kerning pair of no use");
    } catch (const VfdError& error) {
        const std::string message = error.what();
        if (message.empty() || message.find('\n') != std::string::npos)
            Fault("a refusal not of one line:", message);
    }
    return 0;
}
