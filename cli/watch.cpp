#include "cli/watch.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/printable.h"
#include "cli/exit_status.h"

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

[[noreturn]] void FailWatching(const std::string& what)
{
    throw VfdError("Cannot watch " + what + ": " + std::strerror(errno), ErrorKind::Unreadable);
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
            FailWatching("for signals");
        }
        return fd;
    }

    sigset_t set_{}, old_{};
    Descriptor fd_;
};

// A picture as its folder's events name it.
struct WatchedPicture {
    std::string path;  // as given
    int folder;  // the folder's watch
    std::string name;  // in the folder
    bool gone = false;
};

// Editors save by writing the file, or by writing another and renaming it over the picture; both end in one of these.
constexpr std::uint32_t kWritten = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr std::uint32_t kRemoved = IN_DELETE | IN_MOVED_FROM;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

std::vector<WatchedPicture> WatchFolders(int inotify, const std::vector<std::string>& pictures)
{
    std::vector<WatchedPicture> watched;
    for (const std::string& path : pictures) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const int wd = ::inotify_add_watch(inotify, folder.c_str(), kWritten | kRemoved | kFolderGone | IN_ONLYDIR);
        if (wd < 0)
            FailWatching(folder);
        watched.push_back({path, wd, path.substr(slash + 1)});
    }
    return watched;
}

// What a batch of events did to the pictures.
struct Changes {
    bool written = false;
    std::map<std::size_t, bool> removed;  // by picture: whether its last event took it away
    std::string folderGone;
};

// Reads the events waiting on the descriptor into `changes`; false when none were waiting.
bool ReadEvents(int inotify, std::vector<WatchedPicture>& pictures, Changes& changes)
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    const ssize_t size = ::read(inotify, buffer, sizeof buffer);
    if (size <= 0)
        return false;
    for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0)
            changes.written = true;  // events were lost: any picture may have changed
        const std::string name = event->len > 0 ? event->name : "";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i].folder != event->wd)
                continue;
            if ((event->mask & kFolderGone) != 0)
                changes.folderGone = pictures[i].path;
            else if (name != pictures[i].name)
                continue;
            if ((event->mask & kWritten) != 0) {
                changes.written = true;
                changes.removed[i] = false;
            } else if ((event->mask & kRemoved) != 0) {
                changes.removed[i] = true;
            }
        }
    }
    return true;
}

// Waits for either descriptor; `milliseconds` -1 waits for ever. Returns 0 for a stop signal, 1 for events, -1 for
// neither within the time.
int Wait(int stop, int inotify, int milliseconds)
{
    pollfd fds[] = {{stop, POLLIN, 0}, {inotify, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            FailWatching("the pictures");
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
    // An editor's save is a few events close together: they are taken as one change once this long passes without
    // another.
    constexpr int kSettleMs = 100;
    const StopSignals stop;
    const Descriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.Get() < 0)
        FailWatching("the pictures");
    std::vector<WatchedPicture> watched = WatchFolders(inotify.Get(), pictures);
    const std::string written = output + ": written from " + Listed(pictures);
    RunOnce(convert, written, out, err);
    for (;;) {
        if (Wait(stop.Get(), inotify.Get(), -1) == 0)
            return kExitDone;
        Changes changes;
        int woke = 1;
        for (; woke == 1; woke = Wait(stop.Get(), inotify.Get(), kSettleMs))
            while (ReadEvents(inotify.Get(), watched, changes)) { }
        if (woke == 0)
            return kExitDone;
        if (!changes.folderGone.empty())
            throw VfdError("Cannot watch " + changes.folderGone + " any more: its folder was moved or deleted",
                           ErrorKind::Unreadable);
        for (const auto& [i, removed] : changes.removed) {
            if (removed && !watched[i].gone)
                out << Printable(watched[i].path + ": deleted, waiting for it to come back") << "\n" << std::flush;
            watched[i].gone = removed;
        }
        if (changes.written)
            RunOnce(convert, written, out, err);
    }
}
