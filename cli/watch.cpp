#include "cli/watch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/printable.h"
#include "command/exit_status.h"

namespace {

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

[[noreturn]] void FailWatching(const std::string& folder)
{
    throw VfdError(Refusal(folder, "cannot watch", std::strerror(errno)), ErrorKind::Unreadable);
}

// A failure of the watch as a whole, which no file's name would explain.
[[noreturn]] void FailWatchingAll(const std::string& what)
{
    throw VfdError("cannot watch " + what + ": " + std::strerror(errno), ErrorKind::Unreadable);
}

// SIGINT and SIGTERM wait, blocked, until the watch reads them from a descriptor between runs, so that a run is
// never cut short; the mask is put back once they have been read.
class StopSignals {
public:
    StopSignals() : fd_(Open(set_, old_)) { }
    ~StopSignals()
    {
        signalfd_siginfo info{};
        while (::read(fd_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) { }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int Get() const { return fd_.Get(); }

private:
    static int Open(sigset_t& set, sigset_t& old)
    {
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &set, &old);
        const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (fd < 0) {
            ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
            FailWatchingAll("for signals");
        }
        return fd;
    }

    sigset_t set_{}, old_{};
    Descriptor fd_;
};

// Paths here are absolute and canonical, so that a folder has one name and its ancestors are its prefixes.
std::string Parent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Whether `path` is `folder` or lies below it.
bool Within(const std::string& path, const std::string& folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && (folder == "/" || path[folder.size()] == '/'));
}

bool IsFolder(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool SameFile(const char* a, const char* b)
{
    struct stat first {
    }, second{};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Editors save by writing the file, or by writing another and renaming it over the picture; both end in one of these.
constexpr std::uint32_t kSaved = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr std::uint32_t kRemoved = IN_DELETE | IN_MOVED_FROM;
// What a folder on the way to a picture's folder is told of: an entry made or taken away, or itself going.
constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kItself = IN_DELETE_SELF | IN_MOVE_SELF;

// A picture as its folder's events name it.
struct WatchedPicture {
    std::string path;  // as given
    std::string folder;  // absolute, as it was at the start
    std::string entry;  // the folder joined with the picture's name
    int watch = -1;  // the folder's watch while the folder is there
    bool gone = false;
};

// What a batch of events did to the pictures.
struct Changes {
    bool written = false;
    std::map<std::size_t, bool> removed;  // by picture: whether its last event took it away
    bool paths = false;  // a folder on a picture's path was made, moved or deleted
};

// The pictures' folders, watched by their paths rather than held: each folder while it is there, or else the nearest
// ancestor still there, to see it made anew; that one's parent, which tells of its deletion even while something keeps
// it open (the watch's own working folder does); and the ancestors above, for a move. A folder deleted and made again
// is so watched again.
class PictureWatch {
public:
    PictureWatch(int inotify, const std::vector<std::string>& pictures) : inotify_(inotify)
    {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) != nullptr)
            start_ = here;
        for (const std::string& path : pictures) {
            const std::size_t slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
            char absolute[PATH_MAX];
            if (::inotify_add_watch(inotify, folder.c_str(), kSaved | kRemoved | IN_ONLYDIR) < 0
                || ::realpath(folder.c_str(), absolute) == nullptr)
                FailWatching(folder);
            pictures_.push_back({path, absolute, Joined(absolute, path.substr(slash + 1))});
        }
        Changes ignored;
        Rewatch(ignored);
        for (const WatchedPicture& picture : pictures_)
            if (picture.watch < 0) {
                errno = ENOENT;  // gone since it was first watched
                FailWatching(picture.folder);
            }
    }

    // Reads the events waiting into `changes`; whether any of them was about the pictures or their paths.
    bool Read(Changes& changes)
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        const ssize_t size = ::read(inotify_, buffer, sizeof buffer);
        bool touched = false;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            touched = Take(*event, changes) || touched;
        }
        if (changes.paths) {
            Rewatch(changes);
            changes.paths = false;
        }
        return touched;
    }

    // Notes whether the picture is there now; true when it has just gone.
    bool Gone(std::size_t picture, bool removed)
    {
        const bool said = removed && !pictures_[picture].gone;
        pictures_[picture].gone = removed;
        return said;
    }

private:
    bool Take(const inotify_event& event, Changes& changes) const
    {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {  // events were lost: any picture or folder may have changed
            changes.written = changes.paths = true;
            return true;
        }
        const auto watched = watches_.find(event.wd);
        if (watched == watches_.end())
            return false;  // a watch already let go
        if ((event.mask & (kItself | IN_IGNORED)) != 0) {
            changes.paths = true;
            return true;
        }
        if (event.len == 0)
            return false;
        const std::string entry = Joined(watched->second, event.name);
        bool touched = false;
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            if (entry == pictures_[i].entry && pictures_[i].watch == event.wd
                && (event.mask & (kSaved | kRemoved)) != 0) {
                changes.written = changes.written || (event.mask & kSaved) != 0;
                changes.removed[i] = (event.mask & kSaved) == 0;
                touched = true;
            } else if (Within(pictures_[i].folder, entry) && (event.mask & kEntries) != 0) {
                changes.paths = touched = true;
            }
        }
        return touched;
    }

    // Watches every folder's path as it is now; a folder that is there anew has its picture read, or said to be gone.
    void Rewatch(Changes& changes)
    {
        // A folder made or deleted between looking and watching is looked at again, a few times at most: its
        // parent's events also tell of it.
        for (int tries = 0; tries < 3 && !WatchPaths(); ++tries) { }
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            WatchedPicture& picture = pictures_[i];
            const auto found = std::find_if(watches_.begin(), watches_.end(),
                                            [&](const auto& watch) { return watch.second == picture.folder; });
            const int watch = found == watches_.end() ? -1 : found->first;
            if (watch == picture.watch)
                continue;
            picture.watch = watch;
            struct stat status { };
            const bool there = watch >= 0 && ::stat(picture.entry.c_str(), &status) == 0;
            changes.written = changes.written || there;
            changes.removed[i] = !there;
        }
        // Pictures named from the working folder are read there: one made anew at its path takes its place. Should
        // that fail, the runs say what they cannot read.
        if (!start_.empty() && !SameFile(".", start_.c_str()) && IsFolder(start_)) {
            [[maybe_unused]] const int moved = ::chdir(start_.c_str());
        }
    }

    // Watches the paths once; false when one changed meanwhile.
    bool WatchPaths()
    {
        std::map<std::string, std::uint32_t> wanted;
        std::vector<std::pair<std::string, std::string>> awaited;  // a folder still there, and the next one missing
        for (const WatchedPicture& picture : pictures_) {
            std::string there = picture.folder;
            while (there != "/" && !IsFolder(there))
                there = Parent(there);
            if (there == picture.folder) {
                wanted[there] |= kSaved | kRemoved | kItself;
            } else {
                wanted[there] |= kEntries | kItself;
                awaited.emplace_back(there, picture.folder.substr(0, picture.folder.find('/', there.size() + 1)));
            }
            for (std::uint32_t entries = kEntries; there != "/"; entries = 0) {
                there = Parent(there);
                wanted[there] |= entries | kItself;
            }
        }
        bool steady = true;
        std::map<int, std::string> watches;
        for (const auto& [path, mask] : wanted) {
            const int watch = ::inotify_add_watch(inotify_, path.c_str(), mask | IN_ONLYDIR);
            if (watch >= 0)
                watches[watch] = path;
            else
                steady = steady && errno != ENOENT && errno != ENOTDIR;
        }
        for (const auto& [watch, path] : watches_)
            if (watches.count(watch) == 0)
                ::inotify_rm_watch(inotify_, watch);
        watches_ = std::move(watches);
        for (const auto& [there, next] : awaited)
            steady = steady && !IsFolder(next);
        return steady;
    }

    int inotify_;
    std::string start_;  // the working folder at the start
    std::vector<WatchedPicture> pictures_;
    std::map<int, std::string> watches_;  // each watch's folder
};

using Clock = std::chrono::steady_clock;

// Waits for either descriptor, until `due` if given. Returns 0 for a stop signal, 1 for events, -1 for neither by then.
int Wait(int stop, int inotify, std::optional<Clock::time_point> due)
{
    pollfd fds[] = {{stop, POLLIN, 0}, {inotify, POLLIN, 0}};
    for (;;) {
        int milliseconds = -1;
        if (due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
            if (left <= 0)
                return -1;
            milliseconds = static_cast<int>(left);
        }
        const int ready = ::poll(fds, 2, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            FailWatchingAll("the pictures");
        if (ready == 0)
            return -1;
        return (fds[0].revents & POLLIN) != 0 ? 0 : 1;
    }
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

void RunOnce(const std::function<void()>& convert, const std::string& line, std::ostream& out, std::ostream& err)
{
    try {
        convert();
        out << Printable(line) << "\n" << std::flush;
    } catch (const VfdError& error) {
        ReportError(err, error);
    } catch (const std::exception& error) {
        ReportError(err, VfdError(error.what(), ErrorKind::Internal));
    }
}

}  // namespace

int WatchPictures(const std::vector<std::string>& pictures, const std::string& output,
                  const std::function<void()>& convert, std::ostream& out, std::ostream& err)
{
    // An editor's save is a few events close together: they are taken as one once this long passes without another,
    // or, while saves keep coming, at the latest this long after the last run (or after the first save, after a rest).
    constexpr auto kSettle = std::chrono::milliseconds(20);
    constexpr auto kLatest = std::chrono::milliseconds(100);
    const StopSignals stop;
    const Descriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.Get() < 0)
        FailWatchingAll("the pictures");
    PictureWatch watch(inotify.Get(), pictures);
    const std::string written = output + ": written from " + Listed(pictures);
    auto ran = Clock::now();
    RunOnce(convert, written, out, err);
    for (;;) {
        Changes changes;
        std::optional<Clock::time_point> first, last;
        for (;;) {
            std::optional<Clock::time_point> due;
            if (first)
                due = std::min(*last + kSettle, *first < ran + kLatest ? ran + kLatest : *first + kLatest);
            const int woke = Wait(stop.Get(), inotify.Get(), due);
            if (woke == 0)
                return kExitDone;
            if (woke < 0)
                break;
            if (watch.Read(changes)) {
                last = Clock::now();
                first = first.value_or(*last);
            }
        }
        for (const auto& [i, removed] : changes.removed)
            if (watch.Gone(i, removed))
                out << Printable(pictures[i] + ": deleted, waiting for it to come back") << "\n" << std::flush;
        if (changes.written) {
            ran = Clock::now();
            RunOnce(convert, written, out, err);
        }
    }
}
