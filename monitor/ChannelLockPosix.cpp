// The channel locks on Linux: open file description locks, which the kernel drops with the
// last descriptor of the file, so also when the editor is killed. Unlike flock they can be
// tested without being taken, so listing the watched channels never gets in a starting
// editor's way.
#include "ChannelLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace scandeck {

namespace {

// How long a lock that is held may go without its text: its holder writes it just after
// taking it.
constexpr int kTextTries = 20;
constexpr std::chrono::milliseconds kTextWait{5};

std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

std::string readText(int fd) {
    std::string text;
    char buffer[256];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got <= 0 || text.size() > 4096) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// The holder of the lock on `fd`, waiting briefly for its text.
ChannelWatcher holderOf(int fd, const std::string& key) {
    for (int i = 0; i < kTextTries; ++i) {
        if (std::optional<ChannelWatcher> holder = parseChannelLockText(readText(fd))) {
            return *holder;
        }
        std::this_thread::sleep_for(kTextWait);
    }
    return {key, 0, {}};
}

bool isHeld(int fd) {
    struct flock probe = wholeFile(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

Status ownFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(reason("cannot make the folder " + path));
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return failure(reason("cannot read the folder " + path));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return failure("the folder " + path + " is not this user's alone");
    }
    return {};
}

} // namespace

std::string lockTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

Result<std::string> channelLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/'
                                   ? std::string(runtime) + "/scandeck"
                                   : "/tmp/scandeck-" + std::to_string(::geteuid());
    if (Status own = ownFolder(folder); !own) {
        return own.failure();
    }
    return folder;
}

Result<ChannelLock::Attempt> ChannelLock::take(const std::string& folder, const std::string& key) {
    const std::string path = folder + "/" + channelLockFileName(key);
    // An editor that lets its lock go removes the file first: a lock taken on a file that is
    // gone from the folder by then locks nothing, and is taken again on the new file.
    for (int tries = 0; tries < 8; ++tries) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return failure(reason("cannot open the lock " + path));
        }
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            if (errno != EAGAIN && errno != EACCES) {
                const std::string why = reason("cannot lock " + path);
                ::close(fd);
                return failure(why);
            }
            Attempt held;
            held.heldBy = holderOf(fd, key);
            ::close(fd);
            return held;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string text =
            channelLockText({key, static_cast<long>(::getpid()), lockTimeNow()});
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            const std::string why = reason("cannot write the lock " + path);
            ::unlink(path.c_str());
            ::close(fd);
            return failure(why);
        }
        Attempt taken;
        taken.lock.reset(new ChannelLock(path, key, fd));
        return taken;
    }
    return failure("cannot lock " + path + ": it is made and removed again all the time");
}

ChannelLock::ChannelLock(std::string path, std::string key, std::intptr_t handle)
    : m_path(std::move(path)), m_key(std::move(key)), m_handle(handle) {}

ChannelLock::~ChannelLock() {
    ::unlink(m_path.c_str());
    ::close(static_cast<int>(m_handle));
}

std::vector<ChannelWatcher> watchedChannels(const std::string& folder) {
    std::vector<ChannelWatcher> watchers;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return watchers;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".lock") != 0) {
            continue;
        }
        const int fd =
            ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        if (isHeld(fd)) {
            ChannelWatcher holder = holderOf(fd, name.substr(0, name.size() - 5));
            watchers.push_back(std::move(holder));
        }
        ::close(fd);
    }
    ::closedir(dir);
    std::sort(watchers.begin(), watchers.end(),
              [](const ChannelWatcher& a, const ChannelWatcher& b) { return a.key < b.key; });
    return watchers;
}

} // namespace scandeck
