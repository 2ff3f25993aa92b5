// The registry file: read whole, replaced atomically, locked, set aside when damaged.
#include "platform/services/registry_file.h"

#include "platform/services/registry_names.h"
#include "platform/services/registry_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry_detail {

using posix::Fd;

namespace {

FileId id_of(const struct stat& st)
{
    return {true, st.st_dev, st.st_ino, st.st_size,
        int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

int move_without_replacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // Where the filesystem has no RENAME_NOREPLACE: a link refuses an existing name too.
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    return unlink(from.c_str());
}

// Something is there, and it is not a regular file (a link is followed), or it is a link
// that leads nowhere.
bool is_other_than_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : leads_nowhere(path);
}

std::string config_home()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config";
    char buffer[4096];
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config";
    return {};
}

// The file that a change of the store at `path` replaces: `path` itself, or where a symbolic
// link there finally leads; empty when a link leads nowhere.
std::string written_file(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    // Each link of a chain is read relative to its own directory.
    char* resolved = realpath(path.c_str(), nullptr);
    const std::string target = resolved ? resolved : "";
    std::free(resolved);
    return target;
}

} // namespace

bool leads_nowhere(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP))
        return false;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileId file_id(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? id_of(st) : FileId{};
}

Contents read_store(const std::string& path)
{
    Contents contents;
    // A node that is no file is not opened at all: a device's open has effects of its own.
    if (!path.empty() && is_other_than_file(path)) {
        contents.health = Health::Damaged;
        return contents;
    }
    // Without blocking, for what took the name meanwhile: the open of a FIFO waits for a
    // writer, that of some devices for ever; a terminal never becomes the program's.
    const Fd fd(path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        const bool missing = path.empty() || errno == ENOENT || errno == ENOTDIR;
        contents.health = missing ? Health::Sound : Health::Unreadable;
        return contents;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        contents.health = Health::Unreadable;
        return contents;
    }
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_file_size) {
        contents.health = Health::Damaged;
        return contents;
    }
    contents.id = id_of(st);
    const std::optional<posix::FileBytes> text = posix::read_whole(fd.get(), max_file_size);
    auto tree = text ? read_regedit(text->text()) : std::nullopt;
    if (tree)
        contents.tree = std::move(*tree);
    else
        contents.health = text ? Health::Damaged : Health::Unreadable;
    return contents;
}

std::string directory_of(const std::string& path)
{
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(cut, 1));
}

bool make_directories(const std::string& directory)
{
    struct stat st;
    if (stat(directory.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t cut = directory.rfind('/');
    if (cut != std::string::npos && cut > 0 && !make_directories(directory.substr(0, cut)))
        return false;
    return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool replace_file(const std::string& path, std::string_view text)
{
    const std::string target = written_file(path);
    if (target.empty())
        return false;
    const Fd directory(open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        return false;
    posix::StagedReplace file(directory.get(), target.substr(target.rfind('/') + 1), ".tmp-",
        posix::Durability::Flushed);
    return file.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}) && file.commit();
}

bool set_aside(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (move_without_replacing(path, target) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

namespace {

// The lock file, made when missing; none when it can be neither opened nor made.
Fd open_lock(const std::string& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        // What is there and no file is set aside unopened.
        const bool other = lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        const int flags = O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        Fd fd(other ? -1 : open(path.c_str(), flags, 0600));
        const bool seen = fd ? fstat(fd.get(), &st) == 0 : lstat(path.c_str(), &st) == 0;
        if (fd && seen && S_ISREG(st.st_mode))
            return fd;
        if (!seen || S_ISREG(st.st_mode))
            return {};
        // No copy locks what is not a regular file, so nobody's lock is lost with it.
        if (!set_aside(path) && errno != ENOENT)
            return {};
    }
    return {};
}

} // namespace

StoreLock::StoreLock(const std::string& path) : m_fd(open_lock(path)) {}

LONG StoreLock::acquire()
{
    if (!m_fd)
        return ERROR_ACCESS_DENIED;
    switch (posix::lock_with_retry(m_fd.get(), LOCK_EX, 500, std::chrono::milliseconds(10))) {
    case posix::Locked::Yes:
        return ERROR_SUCCESS;
    case posix::Locked::Busy:
        return ERROR_LOCK_VIOLATION;
    case posix::Locked::Failed:
        break;
    }
    return ERROR_ACCESS_DENIED;
}

} // namespace platform::registry_detail

namespace platform {

std::string default_registry_path()
{
    const std::string home = registry_detail::config_home();
    return home.empty() ? std::string() : home + "/velmora/registry.reg";
}

} // namespace platform
