#pragma once
// The POSIX file steps that the font files, the settings store and the picture file share: a
// descriptor owner, a write of every byte, a read at an offset and a bounded read of a whole
// file, a lock taken with retries, and a file replaced through a staged one in an open
// directory, with the sweep of the staging files that killed writers left.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform::posix {

// One open descriptor, closed when it goes; -1 holds none.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Every byte, however many writes it takes; false on the first that fails.
bool write_all(int fd, std::span<const uint8_t> bytes);

// The bytes from `offset` on into `buffer`, as many as the file has there: fewer only at its
// end. -1 when a read fails.
ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer);

// A whole file in a buffer that is not zeroed first: a downloaded picture may be megabytes.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<const uint8_t> bytes() const { return {data.get(), size}; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

// The whole of a regular file from its start, as long as it is when asked; nothing when it is
// no regular file, is longer than `max_bytes`, or a read fails.
std::optional<FileBytes> read_whole(int fd, size_t max_bytes);

enum class Locked { Yes, Busy, Failed };

// flock's `operation` (LOCK_EX or LOCK_SH) on `fd`, tried `attempts` times `pause` apart while
// another holder keeps it: Busy when it kept it throughout, Failed when flock refuses.
Locked lock_with_retry(int fd, int operation, int attempts, std::chrono::milliseconds pause);

// Whether a replaced file must be on disk before the replace counts as done.
//
// Flushed: the file, then its directory, are written out before the commit returns, so that
// a crash or a power cut leaves the old file or the new one, whole. The settings are what the
// user chose and exist nowhere else: an empty or half file after a crash would lose them.
//
// Unflushed: nothing waits for the disk, and the old file is taken away just before the
// rename (a rename that fails then leaves none), since a rename over a file makes some file
// systems (ext4) write the new one out at once. The picture file is written at every
// download and read back through its own descriptor at once; a crash loses nothing that the
// next download does not bring back, and a flush of a body of megabytes costs more than its
// download.
enum class Durability { Flushed, Unflushed };

// A fresh file of `directory`, renamed over `name` once complete: whatever lies at `name` (a
// link included) is replaced, never written through. It is staged as `name`, `marker` and
// six letters, made with O_EXCL and O_NOFOLLOW; a failed or abandoned write removes it and
// leaves the old file as it was.
//
// Before a writer makes its staging file, it removes the staging files of writers that died,
// unless another writer is at work: every writer holds the directory shared while its staging
// file exists, so one that can have it alone knows that every staging file there is a dead
// writer's. One that cannot have it at all (another stopped while clearing) still writes. A
// lock belongs to an open of the directory, so each writer locks an open of its own.
//
// Everything is done relative to `directory`, which must outlive the writer: whatever becomes
// of the directory's path meanwhile, nothing outside it is created or replaced.
class StagedReplace {
public:
    StagedReplace(int directory, std::string name, std::string_view marker, Durability durability);
    ~StagedReplace();
    StagedReplace(const StagedReplace&) = delete;
    StagedReplace& operator=(const StagedReplace&) = delete;

    // The permission bits the file gets, 0600 unless told; given before the first write.
    void set_mode(mode_t bits) { m_mode = bits; }
    // Made at the first write, so a request that never answers leaves no file behind.
    bool write(std::span<const uint8_t> bytes);
    // The file in place; an empty one when nothing was written. `still_wanted`, when given, is
    // asked last, once the file is complete: false leaves the old file where it is.
    bool commit(const std::function<bool()>& still_wanted = {});
    // The errno of the step that failed; 0 when none did, or `still_wanted` declined.
    int error() const { return m_error; }
    // What this writer put in place, read through its own descriptor: another writer's file
    // at the name since then is not it. Nothing before a commit, or past `max_bytes`.
    std::optional<FileBytes> read_back(size_t max_bytes) const;

private:
    void create();

    int m_directory;
    std::string m_name;
    std::string m_prefix; // the name and the marker: what every staging name starts with
    Durability m_durability;
    std::string m_staging;
    Fd m_file; // the staging file, open from its making to the end: the file put in place
    Fd m_lock; // this writer's own open of the directory, which its lock belongs to
    mode_t m_mode = 0600;
    int m_error = 0;
    bool m_tried = false;
    bool m_ok = true;
    bool m_renamed = false;
};

} // namespace platform::posix
