#include "output/atomic_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw WriteError(Refusal(path, "cannot write", what));
}

std::string Reason(int error = errno) { return std::strerror(error); }

// Writes all of `content`; false with errno set on a failure.
bool WriteAll(int fd, std::string_view content)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Holds off the signals that end a program while the temporary file exists,
// so that it is always renamed or removed first; they arrive afterwards.
class TerminationHeld {
public:
    TerminationHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    sigset_t before_{};
};

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept
        : path(std::move(other.path)), fd(std::exchange(other.fd, -1)), kept(std::exchange(other.kept, true))
    {
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

// The file a symbolic link finally names, so that it is replaced in its own
// folder and the link stays; a link that names nothing yet gives its target.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info { };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0)
            return current;
        target.resize(static_cast<std::size_t>(length));
        const std::size_t slash = current.rfind('/');
        current = target.front() == '/' || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
    Fail(path, Reason(ELOOP));
}

// What `>` does with a target that is not a regular file: writes into it.
void WriteInPlace(const std::string& path, std::string_view content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        Fail(path, Reason());
    const bool written = WriteAll(fd, content);
    const int error = errno;
    if (::close(fd) != 0 && written)
        Fail(path, Reason());
    if (!written)
        Fail(path, Reason(error));
}

// A temporary name beside `base` that fits the folder's limit on names.
std::string TemporaryPattern(const std::string& folder, const std::string& base)
{
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const std::size_t room = static_cast<std::size_t>(longest) - 8;  // "." and ".XXXXXX"
    return folder + "." + base.substr(0, room) + ".XXXXXX";
}

// A file made ready to take its place: a temporary written in full beside
// it, or, for a device or FIFO, nothing yet.
struct PreparedFile {
    std::string path, target;
    std::string_view content;
    bool inPlace = false;
    TemporaryFile temp;
    // Once in place, how it is taken back: the file it replaced now has the temporary's name, or there was none.
    bool exchanged = false, made = false;
};

PreparedFile Prepare(const std::string& path, std::string_view content)
{
    PreparedFile file{path, FollowLinks(path), content, false, {}};
    const std::string& target = file.target;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        Fail(path, "not a file name");

    struct stat existing { };
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail(path, Reason(EISDIR));
    if (exists && !S_ISREG(existing.st_mode)) {
        file.inPlace = true;
        return file;
    }
    // As `>` would, a file the user may not write is refused, not replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        Fail(path, Reason());

    TemporaryFile& temp = file.temp;
    std::string pattern = TemporaryPattern(folder, base);
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0)
        Fail(path, Reason());
    temp.path = pattern;

    if (!WriteAll(temp.fd, content))
        Fail(path, Reason());
    mode_t mode = 0;
    if (exists) {
        // The owner and group stay where this process may keep them; the
        // set-user and set-group bits are never carried over.
        if (::fchown(temp.fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
            Fail(path, Reason());
        mode = existing.st_mode & 01777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temp.fd, mode) != 0 || ::fsync(temp.fd) != 0)
        Fail(path, Reason());
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        Fail(path, Reason());
    return file;
}

void PutInPlace(PreparedFile& file)
{
    if (file.inPlace) {
        WriteInPlace(file.target, file.content);
        return;
    }
    if (::rename(file.temp.path.c_str(), file.target.c_str()) != 0)
        Fail(file.path, Reason());
    file.temp.kept = true;
}

// Puts one file of several in place so that it can be taken back: the old file is exchanged with the temporary,
// which then holds it until the others are in place too.
void PutInPlaceKeepingOld(PreparedFile& file)
{
    if (::renameat2(AT_FDCWD, file.temp.path.c_str(), AT_FDCWD, file.target.c_str(), RENAME_EXCHANGE) == 0) {
        file.exchanged = true;
        return;
    }
    const int error = errno;
    struct stat existing { };
    file.made = error == ENOENT && ::lstat(file.target.c_str(), &existing) != 0;
    // A file system that cannot exchange two names is written as one file is.
    if (!file.made && error != EINVAL && error != ENOSYS)
        Fail(file.path, Reason(error));
    PutInPlace(file);
}

// Puts back what a file in place replaced, when another of its set could not be written.
void TakeBack(PreparedFile& file) noexcept
{
    if (file.exchanged)
        ::renameat2(AT_FDCWD, file.temp.path.c_str(), AT_FDCWD, file.target.c_str(), RENAME_EXCHANGE);
    else if (file.made)
        ::unlink(file.target.c_str());
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content)
{
    const TerminationHeld held;
    PreparedFile file = Prepare(path, content);
    PutInPlace(file);
}

void WriteFilesAtomically(std::span<const FileToWrite> files)
{
    if (files.size() > 1)
        for (const FileToWrite& file : files)
            if (WritesInPlace(file.path))
                Fail(file.path, "a device or FIFO cannot be written together with another file");
    const TerminationHeld held;
    std::vector<PreparedFile> prepared;
    prepared.reserve(files.size());
    // Every temporary is written before any is renamed; a failure on the way removes them all.
    for (const FileToWrite& file : files)
        prepared.push_back(Prepare(file.path, file.content));
    // Then each is put in place; when one cannot be, those before it are taken back.
    std::size_t placed = 0;
    try {
        for (; placed < prepared.size(); ++placed)
            PutInPlaceKeepingOld(prepared[placed]);
    } catch (const WriteError&) {
        while (placed > 0)
            TakeBack(prepared[--placed]);
        throw;
    }
}

std::string WrittenName(const std::string& path) { return FollowLinks(path); }

bool WritesInPlace(const std::string& path)
{
    struct stat existing { };
    return ::stat(WrittenName(path).c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)
        && !S_ISDIR(existing.st_mode);
}
