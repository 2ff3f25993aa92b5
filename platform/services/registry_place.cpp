// The store's path followed once to a directory held open and a name in it.
#include "platform/services/registry_place.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform::registry_detail {

using posix::Fd;

namespace {

// The kernel gives up on a chain of more links than this.
constexpr int max_links = 40;

// `text` cut before its last '/': the directory part ("/" kept, "." when there is none) and
// the name after it.
std::pair<std::string, std::string> split(const std::string& text)
{
    const size_t cut = text.rfind('/');
    if (cut == std::string::npos)
        return {".", text};
    return {text.substr(0, cut == 0 ? 1 : cut), text.substr(cut + 1)};
}

// What a link's text names, seen from the path the link was found at.
std::string shown_after(const std::string& link, const std::string& text)
{
    const std::filesystem::path joined
        = text.starts_with('/') ? std::filesystem::path(text) : std::filesystem::path(link).parent_path() / text;
    return joined.lexically_normal().string();
}

bool is_gone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

bool in_proc(int directory)
{
    struct statfs fs {};
    return ::fstatfs(directory, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

Place ended(Place place, Place::Kind kind, Fd directory = {})
{
    place.kind = kind;
    // Held for reading where it may be: it is flushed after a replace.
    Fd readable(directory ? ::openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    place.directory = readable ? std::move(readable) : std::move(directory);
    return place;
}

Place failed(Place place, const char* what)
{
    place.kind = Place::Kind::Failed;
    place.problem = std::string(what) + ": " + std::strerror(errno);
    return place;
}

// A link's text, or nothing (errno says why).
bool read_link(int directory, const std::string& name, std::string& text)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    if (size_t(length) >= sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    text.assign(buffer, size_t(length));
    return true;
}

// A link whose text ends without a name (in '/', "." or ".."): a directory, or nothing.
Place ended_in_directory(Place place, int directory, const std::string& text)
{
    struct stat st {};
    if (::fstatat(directory, text.c_str(), &st, 0) == 0)
        return ended(std::move(place), Place::Kind::Other);
    if (is_gone(errno))
        return ended(std::move(place), Place::Kind::Nowhere);
    return failed(std::move(place), "what its link leads to could not be looked at");
}

} // namespace

Place place_of(const std::string& path)
{
    Place place;
    place.shown = path;
    if (path.empty())
        return ended(std::move(place), Place::Kind::Missing);
    auto [folder, name] = split(path);
    place.name = std::move(name);
    // Each directory on the way is the kernel's lookup of a link's text relative to the
    // directory the link is in, so /proc/PID/root/... leads where it leads the kernel.
    Fd at(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at)
        return is_gone(errno) ? ended(std::move(place), Place::Kind::Missing)
                              : failed(std::move(place), "its folder could not be opened");
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::fstatat(at.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return failed(std::move(place), "it could not be looked at");
            return ended(std::move(place), links == 0 ? Place::Kind::Missing : Place::Kind::Nowhere, std::move(at));
        }
        if (!S_ISLNK(st.st_mode))
            return ended(std::move(place), S_ISREG(st.st_mode) ? Place::Kind::File : Place::Kind::Other, std::move(at));
        if (links == max_links)
            return ended(std::move(place), Place::Kind::Nowhere);
        // The kernel follows /proc's links (a descriptor, a process's root) where their text
        // does not lead.
        if (in_proc(at.get())) {
            place.problem = "it is reached through a link of /proc, which names no folder to write it in";
            return ended(std::move(place), Place::Kind::ReadOnly, std::move(at));
        }
        std::string text;
        if (!read_link(at.get(), place.name, text))
            return failed(std::move(place), "its link could not be read");
        place.shown = shown_after(place.shown, text);
        auto [next_folder, next_name] = split(text);
        if (next_name.empty() || next_name == "." || next_name == "..")
            return ended_in_directory(std::move(place), at.get(), text);
        Fd next(::openat(at.get(), next_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next)
            return is_gone(errno) ? ended(std::move(place), Place::Kind::Nowhere)
                                  : failed(std::move(place), "the folder its link leads to could not be opened");
        at = std::move(next);
        place.name = std::move(next_name);
    }
}

} // namespace platform::registry_detail
