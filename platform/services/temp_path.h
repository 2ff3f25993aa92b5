#pragma once
// GetTempPathA's stand-in and the files of the directory it names: the user's private
// temporary directory, made on first use. It is $XDG_RUNTIME_DIR/velmora/, else velmora-UID/
// under $TMPDIR (or /tmp, when TMPDIR is unset or no directory the user can write), with mode
// 0700. A directory of that name owned by another user, or a link in its place, is refused
// and the next place tried: files written there could be read or redirected by others.
//
// Once checked, the directory is held open and its files are made and replaced relative to
// it, and read back through their own descriptors, never following a link: whatever is done
// to its path meanwhile (renamed away, a link put in its place), nothing outside it is
// created, replaced or read.

#include "platform/posix_file.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>

namespace platform {

using posix::FileBytes;

// The private directory, checked and held open.
class PrivateDirectory {
public:
    // The first place that is, or can be made, our own directory; none when no place fits.
    PrivateDirectory();

    explicit operator bool() const { return bool(m_fd); }
    int fd() const { return m_fd.get(); }
    // Where it was found, with its trailing '/'; empty when there is none.
    const std::string& path() const { return m_path; }

private:
    posix::Fd m_fd;
    std::string m_path;
};

// A file of the private directory replaced through a staged one (posix_file.h), not flushed
// to disk: the picture file, staged as `name`.XXXXXX. The directory must outlive it.
class StagedFile : public posix::StagedReplace {
public:
    StagedFile(const PrivateDirectory& directory, std::string name);
};

// The directory with its trailing '/', or empty when no private one can be had.
std::string private_temp_directory();

// Copies the directory and a NUL into `buffer` and returns its length without the NUL.
// When `buffer_length` is too small, returns the length it needs, NUL included, and
// leaves the buffer alone. 0 when no private directory can be had.
DWORD GetTempPathA(DWORD buffer_length, char* buffer);
// The same for a directory already held, so that the path names the one its files go to.
DWORD GetTempPathA(const PrivateDirectory& directory, DWORD buffer_length, char* buffer);

} // namespace platform
