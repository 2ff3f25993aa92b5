// The registry file: read whole, replaced atomically, locked, set aside when damaged.
#include "platform/services/registry_file.h"

#include "platform/services/registry_names.h"
#include "platform/services/registry_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry_detail {

using posix::Fd;

namespace {

// Packs the stat fields into a FileId with times in nanoseconds (2 s and 5 ns give 2000000005), so
// that any change of device, inode, mode, size or either time makes the ids differ.
FileId id_of(const struct stat& st)
{
    return {true, st.st_dev, st.st_ino, st.st_mode, st.st_size,
        int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Renames `from` to `to` inside `directory` but fails with EEXIST when `to` already exists, so an
// earlier set-aside file is never overwritten.
int move_without_replacing(int directory, const std::string& from, const std::string& to)
{
    if (renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Any other errno, EEXIST included, is a real answer and goes back to the caller unchanged;
    // set_aside tries the next suffix on EEXIST.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // Where the filesystem has no RENAME_NOREPLACE: a link refuses an existing name too.
    if (linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0)
        return -1;
    // The link and the removal of the old name are two separate steps.
    return unlinkat(directory, from.c_str(), 0);
}

// Tries XDG_CONFIG_HOME, then HOME plus /.config, then the password entry's home directory, taking
// only absolute paths. Gives an empty string when none of them qualifies.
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

} // namespace

// stat follows links. A failed stat gives a default FileId with exists false, so two missing files
// compare equal.
FileId file_id(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? id_of(st) : FileId{};
}

// Describes the entry at the name itself, not where a link leads, so replace_file can see whether
// anything has taken the name since the read.
FileId file_id(const Place& place)
{
    struct stat st;
    return fstatat(place.directory.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? id_of(st) : FileId{};
}

// With File, O_NOFOLLOW makes a link that has appeared since place_of fail with ELOOP. ReadOnly
// must follow /proc's links to reach the file at all.
Contents read_store(const Place& place)
{
    Contents contents;
    int follow = O_NOFOLLOW;
    switch (place.kind) {
    case Place::Kind::File:
        break;
    case Place::Kind::ReadOnly:
        follow = 0;
        break;
    case Place::Kind::Missing:
        return contents;
    case Place::Kind::Other:
    case Place::Kind::Nowhere:
        // A node that is no file is not opened at all: a device's open has effects of its own.
        contents.health = Health::Damaged;
        return contents;
    case Place::Kind::Failed:
        contents.health = Health::Unreadable;
        contents.problem = place.problem;
        return contents;
    }
    // Without blocking, for what took the name meanwhile: the open of a FIFO waits for a
    // writer, that of some devices for ever; a terminal never becomes the program's.
    const Fd fd(openat(place.directory.get(), place.name.c_str(),
        O_RDONLY | follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0) {
        // ENOENT or ELOOP means the name went away or became a link after place_of looked. Moved
        // makes read_now find the file again.
        contents.health = errno == ENOENT || errno == ELOOP ? Health::Moved : Health::Unreadable;
        contents.problem = std::string("it could not be read: ") + std::strerror(errno);
        return contents;
    }
    // An oversized file counts as damaged without being read.
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_file_size) {
        contents.health = Health::Damaged;
        return contents;
    }
    contents.id = id_of(st);
    // A failed read is Unreadable; text that read_regedit rejects is Damaged.
    const std::optional<posix::FileBytes> text = posix::read_whole(fd.get(), max_file_size);
    auto tree = text ? read_regedit(text->text()) : std::nullopt;
    if (tree) {
        contents.tree = std::move(*tree);
    } else if (text) {
        contents.health = Health::Damaged;
    } else {
        contents.health = Health::Unreadable;
        contents.problem = std::string("it could not be read: ") + std::strerror(errno);
    }
    return contents;
}

// "/a/b" gives "/a", "/b" gives "/" (the cut at 0 is raised to 1), and "b" gives ".".
std::string directory_of(const std::string& path)
{
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(cut, 1));
}

// Makes the parents first, recursively. An existing non-directory gives false. EEXIST counts as
// success, because another copy may have made the directory meanwhile.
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

Replaced replace_file(const Place& place, const FileId& read, std::string_view text, int& error)
{
    // Copying the mode only when the old file exists leaves a new file with the staged default.
    posix::StagedReplace file(place.directory.get(), place.name, ".tmp-", posix::Durability::Flushed);
    if (read.exists)
        file.set_mode(read.mode & 07777);
    bool moved = false;
    // Under the lock no copy changes the file; anything else that did, did it since the read.
    const bool done = file.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()})
                      && file.commit([&] { return !(moved = file_id(place) != read); });
    error = file.error();
    return done ? Replaced::Done : moved ? Replaced::Changed : Replaced::Failed;
}

// The stamp is local time. Up to 999 names are tried, each taken name moving on to the next
// suffix.
bool set_aside(int directory, const std::string& name, bool keep)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = name + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        const int made = keep ? linkat(directory, name.c_str(), directory, target.c_str(), 0)
                              : move_without_replacing(directory, name, target);
        if (made == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

namespace {

// The lock file, made when missing; none when it can be neither opened nor made.
Fd open_lock(int directory, const std::string& name)
{
    // A non-regular node is set aside and the loop runs again to make a fresh lock file; three
    // rounds bound a race with whatever keeps replacing the name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        // What is there and no file is set aside unopened.
        const bool other = fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
        const int flags = O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        Fd fd(other ? -1 : openat(directory, name.c_str(), flags, 0600));
        const bool seen
            = fd ? fstat(fd.get(), &st) == 0 : fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (fd && seen && S_ISREG(st.st_mode))
            return fd;
        // Nothing to look at, or a regular file that still would not open: another round would
        // meet the same case.
        if (!seen || S_ISREG(st.st_mode))
            return {};
        // No copy locks what is not a regular file, so nobody's lock is lost with it.
        if (!set_aside(directory, name) && errno != ENOENT)
            return {};
    }
    return {};
}

} // namespace

StoreLock::StoreLock(int directory, const std::string& name) : m_fd(open_lock(directory, name))
{
    // Keeps the errno of open_lock's last failing call for error().
    m_error = m_fd ? 0 : errno;
}

LONG StoreLock::acquire()
{
    if (!m_fd)
        return ERROR_ACCESS_DENIED;
    // Busy becomes ERROR_LOCK_VIOLATION, which change_once reports as another running copy holding
    // the lock.
    switch (posix::lock_with_retry(m_fd.get(), LOCK_EX, 500, std::chrono::milliseconds(10))) {
    case posix::Locked::Yes:
        return ERROR_SUCCESS;
    case posix::Locked::Busy:
        return ERROR_LOCK_VIOLATION;
    case posix::Locked::Failed:
        m_error = errno;
        break;
    }
    return ERROR_ACCESS_DENIED;
}

} // namespace platform::registry_detail

namespace platform {

std::string default_registry_path()
{
    const std::string home = registry_detail::config_home();
    // An empty path stands for "no home found", and StoreFile::why_unwritable reports that case in
    // its own words.
    return home.empty() ? std::string() : home + "/velmora/registry.reg";
}

} // namespace platform
