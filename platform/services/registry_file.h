#pragma once
// The store's file on disk: read whole, replaced atomically, changed under a lock shared
// by every running copy, and set aside when it is damaged.

#include "platform/posix_file.h"
#include "platform/services/registry_keys.h"
#include "platform/services/registry_place.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform::registry_detail {

// What tells one state of the file from another: a change makes a new one.
struct FileId {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileId&) const = default;
};

// The file at `path`, a link followed.
FileId file_id(const std::string& path);
// The file at the place, itself.
FileId file_id(const Place& place);

// Moved: the file went, or became a link, since it was found: find it again.
enum class Health { Sound, Damaged, Unreadable, Moved };

struct Contents {
    Health health = Health::Sound;
    KeyTree tree;
    FileId id;
    std::string problem; // why it is unreadable
};

// A missing file is a sound, empty store. Whatever is not a regular file (a FIFO, a directory,
// a socket, a device, a link that leads nowhere) counts as damaged, so that it is kept aside;
// it is never read, and its open never waits.
Contents read_store(const Place& place);

std::string directory_of(const std::string& path);
bool make_directories(const std::string& directory);

enum class Replaced { Done, Changed, Failed };

// A staged replace, flushed (posix_file.h), of the file at the place, in its directory: a
// reader, or a crash, sees the old file or the new one. Staged as its name and .tmp-XXXXXX.
// Changed, and nothing replaced, when what is at the name is no longer `read`, the file the
// text was made from. The new file keeps the old one's permission bits; a file made anew is
// its user's alone. On Failed, `error` holds the errno.
Replaced replace_file(const Place& place, const FileId& read, std::string_view text, int& error);

// `name` in `directory` renamed to `name`.damaged-YYYYMMDD-HHMMSS, with -2, -3, ... after it
// when that is taken; when `keep`, given that name as well (a hard link) and left where it is.
bool set_aside(int directory, const std::string& name, bool keep = false);

// The lock that serialises changes between running copies, on a file beside the one changed:
// `name` in `directory`. It is only ever taken on a regular file: anything else at its name (a
// FIFO, a device, whose open could wait for good, a directory, a link) is kept aside and a
// fresh lock file made.
class StoreLock {
public:
    StoreLock(int directory, const std::string& name);

    // Waits a few seconds at most for the other copy's change.
    LONG acquire();
    void release() { m_fd.reset(); }
    // Whether the lock file opened; the errno of its open, or of a lock refused, that failed.
    bool opened() const { return bool(m_fd); }
    int error() const { return m_error; }

private:
    int m_error = 0;
    posix::Fd m_fd;
};

} // namespace platform::registry_detail
