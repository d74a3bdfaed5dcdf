#include "fontfile/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace {

// Closes the descriptor with the object.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::vector<unsigned char> ReadAll(const std::string& path, int fd, std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RefuseFontFile(path, std::strerror(errno), ErrorKind::Unreadable);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// A gzip stream inflated whole, to no more than `bound` bytes.
std::vector<unsigned char> Inflate(const std::string& path, std::vector<unsigned char> packed, std::size_t bound)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    std::vector<unsigned char> out;
    // The size the trailer claims, to allocate once when it is true; the
    // buffer never grows past the bound.
    if (packed.size() >= 4) {
        const unsigned char* end = packed.data() + packed.size();
        const std::size_t claimed = end[-4] | end[-3] << 8 | end[-2] << 16 | std::size_t(end[-1]) << 24;
        out.reserve(std::min(claimed, bound));
    }
    stream.next_in = const_cast<unsigned char*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() == bound) {
            inflateEnd(&stream);
            RefuseFontFile(path, "it inflates to more than the " + Amount(bound) + " a font may have",
                           ErrorKind::TooLarge);
        }
        const std::size_t chunk = std::min<std::size_t>(bound - out.size(), 1 << 20);
        const std::size_t at = out.size();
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
    inflateEnd(&stream);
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
    throw VfdError(path + ": cannot load: " + reason, kind);
}

OpenedFont OpenFontFile(FreeTypeLibrary& library, const std::string& path, long index, const Limits& limits)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        RefuseFontFile(path, std::strerror(errno), ErrorKind::Unreadable);
    struct stat status { };
    if (::fstat(file.Get(), &status) != 0)
        RefuseFontFile(path, std::strerror(errno), ErrorKind::Unreadable);
    if (!S_ISREG(status.st_mode))
        RefuseFontFile(path, "not a font file (a device, FIFO or folder)", ErrorKind::Unsupported);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > limits.fontBytes)
        RefuseFontFile(
            path, "the file is " + Amount(size) + ", more than the " + Amount(limits.fontBytes) + " a font may have",
            ErrorKind::TooLarge);

    // The magic numbers of the compressions FreeType would inflate itself,
    // with no bound on the work a small file can ask for.
    std::vector<unsigned char> first = ReadAll(path, file.Get(), std::min<std::size_t>(size, 4));
    OpenedFont opened;
    FT_Face face = nullptr;
    FT_Error error = 0;
    if (StartsWith(first, {0x1F, 0x8B})) {
        std::vector<unsigned char> rest = ReadAll(path, file.Get(), static_cast<std::size_t>(size) - first.size());
        first.insert(first.end(), rest.begin(), rest.end());
        opened.inflated = Inflate(path, std::move(first), static_cast<std::size_t>(limits.fontBytes));
        error = FT_New_Memory_Face(library.Get(), opened.inflated.data(), static_cast<FT_Long>(opened.inflated.size()),
                                   index, &face);
    } else if (StartsWith(first, {0x1F, 0x9D}) || StartsWith(first, {'B', 'Z', 'h'})) {
        RefuseFontFile(path, "compressed with compress or bzip2 (gzip it instead)", ErrorKind::Unsupported);
    } else {
        error = FT_New_Face(library.Get(), path.c_str(), index, &face);
    }
    opened.face = OpenFace(face);
    if (error != 0 && library.OverBudget())
        RefuseFontFile(path, "it takes more than the " + Amount(limits.fontMemory) + " a font may take to load",
                       ErrorKind::TooLarge);
    if (error != 0)
        RefuseFontFile(path, FreeTypeErrorText(error),
                       error == FT_Err_Unknown_File_Format ? ErrorKind::Unsupported : ErrorKind::Damaged);
    return opened;
}
