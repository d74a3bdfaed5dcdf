/*
 * Replaces a file in one step, so that readers of the path find either the old content or the
 * whole new one. The content goes to a temporary file beside the target, which is given its mode,
 * flushed, closed and then renamed over it. A failure at any step throws, and TemporaryFile's
 * destructor closes and removes what is left.
 */
#include "cli/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw WriteError("Cannot write " + path + ": " + what);
}

std::string Reason() { return std::strerror(errno); }

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept)
            ::unlink(path.c_str());
    }
};

mode_t NewFileMode(const std::string& path)
{
    struct stat existing{};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        Fail(path, "not a file name");

    TemporaryFile temp;
    // The same folder keeps rename within one file system: "out/a.h" gives "out/.a.h.XXXXXX".
    std::string pattern = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    temp.fd = ::mkstemp(pattern.data());
    if (temp.fd < 0)
        Fail(path, Reason());
    temp.path = pattern;

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(temp.fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(path, Reason());
        // A write may take only part of the data, so the loop goes on from there.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // mkstemp makes the file private to its owner, hence the mode. Syncing comes before the rename
    // so that the name does not reach data not yet stored.
    if (::fchmod(temp.fd, NewFileMode(path)) != 0 || ::fsync(temp.fd) != 0)
        Fail(path, Reason());
    const int fd = temp.fd;
    // Given up before closing, so that the destructor does not close the descriptor again if this
    // fails.
    temp.fd = -1;
    if (::close(fd) != 0)
        Fail(path, Reason());
    if (::rename(temp.path.c_str(), path.c_str()) != 0)
        Fail(path, Reason());
    temp.kept = true;
}
