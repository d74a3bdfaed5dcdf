#include "input/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void Fail(const std::string& reason, ErrorKind kind = ErrorKind::Unreadable)
{
    throw InputError(reason, kind);
}

std::string Reason(int error)
{
    switch (error) {
    case ENOENT: return "no such file";
    case EISDIR: return "it is a folder";
    case EBADF: return "it is closed";
    default: return std::strerror(error);
    }
}

struct Descriptor {
    int fd = -1;
    bool owned = false;
    Descriptor() = default;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd), owned(other.owned) { other.owned = false; }
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (owned && fd >= 0)
            ::close(fd);
    }
};

// Appends up to `want` bytes; false at the end of the input.
bool ReadSome(int fd, std::vector<std::uint8_t>& bytes, std::size_t want)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + want);
    for (;;) {
        const ssize_t got = ::read(fd, bytes.data() + start, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            bytes.resize(start);
            Fail(Reason(error));
        }
        bytes.resize(start + static_cast<std::size_t>(got));
        return got > 0;
    }
}

std::string Megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// The input opened, and what kind of file it is; a folder or a file over
// the limit is refused.
struct OpenedInput {
    Descriptor in;
    struct stat info { };
};

void Open(const std::string& path, std::size_t limit, OpenedInput& opened)
{
    if (path.empty())
        Fail("no file was named");
    Descriptor& in = opened.in;
    if (path == "-") {
        in.fd = STDIN_FILENO;
    } else {
        // Non-blocking, so that opening a FIFO without a writer does not wait.
        in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        in.owned = true;
        if (in.fd < 0)
            Fail(Reason(errno));
        const int flags = ::fcntl(in.fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    struct stat& info = opened.info;
    if (::fstat(in.fd, &info) != 0)
        Fail(Reason(errno));
    if (S_ISDIR(info.st_mode))
        Fail(Reason(EISDIR));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
        Fail("the file is " + Megabytes(static_cast<std::size_t>(info.st_size)) + ", more than the " + Megabytes(limit)
                 + " this program reads",
             ErrorKind::TooLarge);
}

std::vector<std::uint8_t> ReadAll(const OpenedInput& opened, std::size_t limit, const FirstBytesCheck& check)
{
    const int fd = opened.in.fd;
    const struct stat& info = opened.info;
    std::vector<std::uint8_t> bytes;
    // The first bytes alone decide whether the rest is worth reading.
    while (bytes.size() < kFirstBytes && ReadSome(fd, bytes, kFirstBytes - bytes.size())) { }
    if (bytes.empty())
        Fail(S_ISFIFO(info.st_mode) ? "nothing was written to it" : "the file is empty");
    if (check)
        check(bytes.data(), bytes.size());
    if (bytes.size() < kFirstBytes)
        return bytes;
    if (S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        if (bytes.size() > limit)
            Fail("the input is more than the " + Megabytes(limit) + " this program reads");
        // The room reserved for a regular file, then one more byte to find its end.
        const std::size_t room = bytes.capacity() - bytes.size();
        const std::size_t chunk = room > 0 ? room : std::size_t(1) << 20;
        if (!ReadSome(fd, bytes, std::min(chunk, limit + 1 - bytes.size())))
            break;
    }
    if (bytes.size() > limit)
        Fail("the input is more than the " + Megabytes(limit) + " this program reads");
    return bytes;
}

// A regular file, read where it is asked.
class FileSource final : public ByteSource {
public:
    FileSource(Descriptor in, std::uint64_t size) : in_(std::move(in)), size_(size) { }
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        std::size_t done = 0;
        while (done < count && failure_ == 0) {
            const ssize_t got = ::pread(in_.fd, to + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failure_ = errno;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
    std::string Failure() const override { return failure_ != 0 ? Reason(failure_) : std::string(); }

private:
    Descriptor in_;
    std::uint64_t size_;
    int failure_ = 0;
};

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t limit, const FirstBytesCheck& check)
{
    OpenedInput opened;
    Open(path, limit, opened);
    return ReadAll(opened, limit, check);
}

std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t limit, const FirstBytesCheck& check)
{
    OpenedInput opened;
    Open(path, limit, opened);
    if (!S_ISREG(opened.info.st_mode))
        return std::make_unique<BufferSource>(ReadAll(opened, limit, check));
    auto file = std::make_unique<FileSource>(std::move(opened.in), static_cast<std::uint64_t>(opened.info.st_size));
    const std::vector<std::uint8_t> first = ReadRange(*file, 0, kFirstBytes);
    if (!file->Failure().empty())
        Fail(file->Failure());
    if (first.empty())
        Fail("the file is empty");
    if (check)
        check(first.data(), first.size());
    return file;
}
