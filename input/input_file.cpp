/*
 * Opens an input by path, or wraps a stream, as a byte source, and can load one whole. Open
 * settles the descriptor, its kind and the size limit first; a regular file then becomes a
 * FileSource, anything else a stream that a SequentialSource pulls from. Trouble at opening is
 * thrown, but the read methods are noexcept, so they record a failure instead, and ReadInput turns
 * it into an InputError afterwards.
 */
#include "input/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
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

// Closes what it owns exactly once: a move takes the ownership along, and standard input is held
// without it, so it stays open.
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
        // Owned before any check, so that a later Fail closes it on unwinding; after a failed open
        // the destructor passes over the -1.
        in.owned = true;
        if (in.fd < 0)
            Fail(Reason(errno));
        // Only the open had to be non-blocking. Left set, the flag would make a read of a FIFO
        // whose writer is slow fail with EAGAIN instead of waiting.
        const int flags = ::fcntl(in.fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    struct stat& info = opened.info;
    if (::fstat(in.fd, &info) != 0)
        Fail(Reason(errno));
    // Opening a folder for reading succeeds, so it has to be caught here.
    if (S_ISDIR(info.st_mode))
        Fail(Reason(EISDIR));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
        Fail("the file is " + Megabytes(static_cast<std::size_t>(info.st_size)) + ", more than the " + Megabytes(limit)
                 + " this program reads",
             ErrorKind::TooLarge);
}

// Anything but a regular file, read in order from its descriptor.
class DescriptorStream final : public ByteStream {
public:
    explicit DescriptorStream(Descriptor in) : in_(std::move(in)) { }
    std::size_t Pull(std::uint8_t* to, std::size_t count, std::string& failure) noexcept override
    {
        for (;;) {
            const ssize_t got = ::read(in_.fd, to, count);
            if (got < 0 && errno == EINTR)
                continue;
            // A failure also returns 0, the value for the end of the input; only the text tells
            // the two apart.
            if (got < 0) {
                failure = Reason(errno);
                return 0;
            }
            return static_cast<std::size_t>(got);
        }
    }

private:
    Descriptor in_;
};

class IstreamStream final : public ByteStream {
public:
    explicit IstreamStream(std::istream& in) : in_(in) { }
    std::size_t Pull(std::uint8_t* to, std::size_t count, std::string& failure) noexcept override
    {
        try {
            in_.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(count));
        } catch (...) {
            in_.setstate(std::ios::badbit);
        }
        // Reaching the end sets only the eof and fail bits, so a short last chunk is no failure
        // and gcount still tells its length.
        if (in_.bad())
            failure = "it could not be read";
        return static_cast<std::size_t>(in_.gcount());
    }

private:
    std::istream& in_;
};

// A regular file, read where it is asked.
class FileSource final : public ByteSource {
public:
    FileSource(Descriptor in, std::uint64_t size) : in_(std::move(in)), size_(size) { }
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        std::size_t done = 0;
        // Once a read has failed, failure_ stays set and later calls return 0 at once.
        while (done < count && failure_ == 0) {
            const ssize_t got = ::pread(in_.fd, to + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failure_ = errno;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
            // A short read that reaches the size seen at the open is the end;
            // asking again would only be told so.
            if (offset + done >= size_)
                break;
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

std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t limit)
{
    OpenedInput opened;
    Open(path, limit, opened);
    if (S_ISREG(opened.info.st_mode))
        return std::make_unique<FileSource>(std::move(opened.in), static_cast<std::uint64_t>(opened.info.st_size));
    const char* empty = S_ISFIFO(opened.info.st_mode) ? "nothing was written to it" : "the file is empty";
    return std::make_unique<SequentialSource>(std::make_unique<DescriptorStream>(std::move(opened.in)), limit, empty);
}

// The stream is kept by reference and must outlive the source returned.
std::unique_ptr<ByteSource> StreamInput(std::istream& in, std::size_t limit)
{
    return std::make_unique<SequentialSource>(std::make_unique<IstreamStream>(in), limit, "the input is empty");
}

std::vector<std::uint8_t> ReadInput(ByteSource& source, std::size_t limit)
{
    // To its actual end, which a file that grows or shrinks meanwhile moves.
    const std::vector<std::uint8_t> bytes = ReadRange(source, 0, limit + 1);
    // Checked before the size, since a failed read may leave nothing or only a part, which would
    // pass for an empty or a whole input.
    if (!source.Failure().empty())
        Fail(source.Failure());
    if (bytes.empty())
        Fail("the file is empty");
    // One byte over the limit was asked for to make this test possible: with a limit of 1000, 1001
    // bytes are refused and 1000 accepted.
    if (bytes.size() > limit)
        Fail("the input is more than the " + Megabytes(limit) + " this program reads");
    return bytes;
}

std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t limit)
{
    // The temporary source lives until the inner call has returned the bytes, and is destroyed
    // after it.
    return ReadInput(*OpenInput(path, limit), limit);
}
