/*
 * Reads a file or standard input into memory, giving up early on what is not worth reading.
 * ReadInput turns away folders and oversized regular files by their status, lets the caller's
 * check judge the first bytes, and then reads to the end under the limit. Its own failures leave
 * as InputError, while whatever the check throws passes through.
 */
#include "picture/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw InputError(reason); }

std::string Reason(int error)
{
    switch (error) {
    case ENOENT: return "no such file";
    case EISDIR: return "it is a folder";
    default: return std::strerror(error);
    }
}

// Closes what ReadInput opened, also when Fail throws, and leaves standard input open.
struct Descriptor {
    int fd = -1;
    bool owned = false;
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
        // A read may bring fewer bytes than asked, so the vector is cut back to what arrived.
        bytes.resize(start + static_cast<std::size_t>(got));
        return got > 0;
    }
}

std::string Megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t limit, const FirstBytesCheck& check)
{
    if (path.empty())
        Fail("no file was named");
    Descriptor in;
    if (path == "-") {
        in.fd = STDIN_FILENO;
    } else {
        // Non-blocking, so that opening a FIFO without a writer does not wait.
        in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        in.owned = true;
        if (in.fd < 0)
            Fail(Reason(errno));
        // Blocking is restored because a read from a pipe that is empty for the moment would
        // otherwise fail with EAGAIN instead of waiting.
        const int flags = ::fcntl(in.fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    struct stat info{};
    if (::fstat(in.fd, &info) != 0)
        Fail(Reason(errno));
    if (S_ISDIR(info.st_mode))
        Fail(Reason(EISDIR));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
        Fail("the file is " + Megabytes(static_cast<std::size_t>(info.st_size)) + ", more than the "
             + Megabytes(limit) + " this program reads");

    std::vector<std::uint8_t> bytes;
    // The first bytes alone decide whether the rest is worth reading.
    while (bytes.size() < kFirstBytes && ReadSome(in.fd, bytes, kFirstBytes - bytes.size())) {
    }
    if (bytes.empty())
        Fail("the file is empty");
    if (check)
        check(bytes.data(), bytes.size());
    // The loop above stops short of kFirstBytes only at the end of the input, so nothing is left
    // to read.
    if (bytes.size() < kFirstBytes)
        return bytes;
    if (S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        if (bytes.size() > limit)
            Fail("the input is more than the " + Megabytes(limit) + " this program reads");
        // One byte over the limit is enough to prove the input too long: with a limit of 10 and 8
        // bytes held, at most 3 are asked for. The check above keeps this at 1 or more, as a
        // request for 0 would look like the end.
        const std::size_t chunk = std::max<std::size_t>(bytes.capacity() - bytes.size(), std::size_t(1) << 20);
        if (!ReadSome(in.fd, bytes, std::min(chunk, limit + 1 - bytes.size())))
            break;
    }
    if (bytes.size() > limit)
        Fail("the input is more than the " + Megabytes(limit) + " this program reads");
    return bytes;
}
