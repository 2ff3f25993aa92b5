#pragma once
// The store's file on disk: read whole, replaced atomically, changed under a lock shared
// by every running copy, and set aside when it is damaged.

#include "platform/services/posix_file.h"
#include "platform/services/registry_keys.h"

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
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileId&) const = default;
};

FileId file_id(const std::string& path);

enum class Health { Sound, Damaged, Unreadable };

struct Contents {
    Health health = Health::Sound;
    KeyTree tree;
    FileId id;
};

// A missing file is a sound, empty store. Whatever is not a regular file (a FIFO, a directory,
// a socket, a device, a link that leads nowhere) counts as damaged, so that it is kept aside;
// it is never read, and its open never waits.
Contents read_store(const std::string& path);

// A symbolic link whose chain ends nowhere: at nothing, or in a loop.
bool leads_nowhere(const std::string& path);

std::string directory_of(const std::string& path);
bool make_directories(const std::string& directory);

// A staged replace, flushed (posix_file.h): a reader, or a crash, sees the old file or the
// new one. Staged as `path`.tmp-XXXXXX. A symbolic link at `path` is written through: the
// file it finally leads to (a dotfiles repository's) is replaced in its own directory, each
// link of a chain read relative to its own, and the link stays.
bool replace_file(const std::string& path, std::string_view text);

// registry.reg.damaged-YYYYMMDD-HHMMSS, with -2, -3, ... after it when that is taken.
bool set_aside(const std::string& path);

// The lock that serialises changes between running copies, on a file beside the store. It is
// only ever taken on a regular file: anything else at its name (a FIFO, a device, whose open
// could wait for good, a directory, a link) is kept aside and a fresh lock file made.
class StoreLock {
public:
    explicit StoreLock(const std::string& path);

    // Waits a few seconds at most for the other copy's change.
    LONG acquire();

private:
    posix::Fd m_fd;
};

} // namespace platform::registry_detail
