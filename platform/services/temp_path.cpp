// The private temporary directory, held open once checked, and its files made, replaced
// and read relative to it.
#include "platform/services/temp_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

using posix::Fd;

namespace {

// An absolute directory from the environment, or nothing.
std::optional<std::string> absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

// $TMPDIR when it is a directory the user may make files in; /tmp otherwise, as when it is
// unset: a TMPDIR naming a file or nothing would leave no place at all.
std::string temporary_root()
{
    const auto tmpdir = absolute_env("TMPDIR");
    struct stat st {};
    if (tmpdir && ::stat(tmpdir->c_str(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::faccessat(AT_FDCWD, tmpdir->c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return *tmpdir;
    return "/tmp";
}

// Where the directory may go, in order of preference: (parent, name).
std::vector<std::pair<std::string, std::string>> candidates()
{
    std::vector<std::pair<std::string, std::string>> places;
    if (auto runtime = absolute_env("XDG_RUNTIME_DIR"))
        places.emplace_back(*runtime, "velmora");
    places.emplace_back(temporary_root(), "velmora-" + std::to_string(::geteuid()));
    return places;
}

// Makes `name` under `parent` or takes the one there, if it is our own directory and not
// a link, and closes it to others; the directory held open, or none.
Fd open_private(const std::string& parent, const std::string& name)
{
    const Fd base(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base)
        return {};
    if (::mkdirat(base.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    Fd dir(::openat(base.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return {}; // a link (ELOOP), a file (ENOTDIR), or not ours to open
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::fchmod(dir.get(), 0700) != 0)
        return {};
    return dir;
}

std::string joined(const std::string& parent, const std::string& name)
{
    std::string path = parent;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path + name + '/';
}

} // namespace

PrivateDirectory::PrivateDirectory()
{
    for (const auto& [parent, name] : candidates()) {
        m_fd = open_private(parent, name);
        if (m_fd) {
            m_path = joined(parent, name);
            return;
        }
    }
}

StagedFile::StagedFile(const PrivateDirectory& directory, std::string name)
    : StagedReplace(directory.fd(), std::move(name), ".", posix::Durability::Unflushed)
{
}

std::string private_temp_directory() { return PrivateDirectory().path(); }

DWORD GetTempPathA(DWORD buffer_length, char* buffer)
{
    return GetTempPathA(PrivateDirectory(), buffer_length, buffer);
}

DWORD GetTempPathA(const PrivateDirectory& directory, DWORD buffer_length, char* buffer)
{
    const std::string& path = directory.path();
    if (path.empty() || path.size() >= 0xFFFFFFFF)
        return 0;
    const auto length = DWORD(path.size());
    if (!buffer || buffer_length <= length)
        return length + 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}

} // namespace platform
