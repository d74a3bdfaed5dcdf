#include "fontfile/font_file.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "base/errors.h"
#include "input/input_file.h"

namespace {

// zlib's inflating state for a gzip stream, ended with the object.
class GzipStream {
public:
    GzipStream()
    {
        if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~GzipStream() { inflateEnd(&stream_); }
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;
    z_stream& operator*() { return stream_; }

private:
    z_stream stream_{};
};

// A gzip stream inflated whole, to no more than `bound` bytes.
std::vector<unsigned char> Inflate(const std::string& path, std::vector<unsigned char> packed, std::size_t bound)
{
    GzipStream gzip;
    z_stream& stream = *gzip;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    // The size the trailer gives, true in any file gzip wrote: the buffer
    // takes it and a byte more at once, so that the stream ends inside it
    // (zeroing more than is written costs a font's load its time). A
    // trailer that lies grows it by halves, never past the bound.
    std::size_t first = std::size_t(1) << 16;
    if (packed.size() >= 4) {
        const unsigned char* end = packed.data() + packed.size();
        first = (end[-4] | end[-3] << 8 | end[-2] << 16 | std::size_t(end[-1]) << 24) + 1;
    }
    std::vector<unsigned char> out;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() == bound)
            RefuseFontFile(path, "it inflates to more than the " + Amount(bound) + " a font may have",
                           ErrorKind::TooLarge);
        const std::size_t at = out.size();
        const std::size_t chunk = std::min(bound - at, at == 0 ? first : std::max(at / 2, std::size_t(1) << 16));
        if (at + chunk > out.capacity())
            out.reserve(std::min(bound, std::max(at + chunk, 2 * out.capacity())));
        out.resize(at + chunk);
        stream.next_out = out.data() + at;
        stream.avail_out = static_cast<uInt>(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(at + chunk - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;  // the input ended before the stream did
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    if (status != Z_STREAM_END)
        RefuseFontFile(path, "a gzip stream that is damaged or cut short", ErrorKind::Damaged);
    return out;
}

bool StartsWith(const std::vector<unsigned char>& bytes, std::initializer_list<unsigned char> magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

std::string Amount(std::uint64_t bytes)
{
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

void RefuseFontFile(const std::string& path, const std::string& reason, ErrorKind kind)
{
    throw VfdError(Refusal(path, "cannot load", reason), kind);
}

OpenedFont OpenFontFile(FreeTypeLibrary& library, const std::string& path, long index, const Limits& limits)
{
    // A font is read whole, so only a file's size is known before it is read: a device or
    // FIFO, which grows a buffer up to the bound, is no font file.
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        RefuseFontFile(path, "not a font file (a device or FIFO)", ErrorKind::Unsupported);
    std::vector<unsigned char> bytes;
    try {
        bytes = ReadInput(path, static_cast<std::size_t>(limits.fontBytes));
    } catch (const InputError& error) {
        RefuseFontFile(path, error.what(), error.Kind());
    }
    // FreeType would inflate these itself, with no bound on the work a small file may ask for.
    if (StartsWith(bytes, {0x1F, 0x9D}) || StartsWith(bytes, {'B', 'Z', 'h'}))
        RefuseFontFile(path, "compressed with compress or bzip2 (gzip it instead)", ErrorKind::Unsupported);
    OpenedFont opened;
    opened.bytes = StartsWith(bytes, {0x1F, 0x8B})
        ? Inflate(path, std::move(bytes), static_cast<std::size_t>(limits.fontBytes))
        : std::move(bytes);
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library.Get(), opened.bytes.data(),
                                              static_cast<FT_Long>(opened.bytes.size()), index, &face);
    opened.face = OpenFace(face);
    if (error != 0 && library.OverBudget())
        RefuseFontFile(path, "it takes more than the " + Amount(limits.fontMemory) + " a font may take to load",
                       ErrorKind::TooLarge);
    if (error != 0)
        RefuseFontFile(path, FreeTypeErrorText(error), IsNoFont(error) ? ErrorKind::Unsupported : ErrorKind::Damaged);
    return opened;
}
