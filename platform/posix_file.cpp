// The shared POSIX file steps: descriptors, whole writes and reads, locks, staged replaces.
#include "platform/posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace platform::posix {

// Hands the descriptor to the caller without closing it; the Fd is left holding -1, so its
// destructor then closes nothing.
int Fd::release() { return std::exchange(m_fd, -1); }

void Fd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool write_all(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal is tried again with the same bytes.
        if (written < 0 && errno == EINTR)
            continue;
        // A write that moves no byte counts as a failure, so the loop cannot spin on it.
        if (written <= 0)
            return false;
        // After a short write, only the rest is sent: of 10 bytes with 4 written, the next write
        // starts at byte 4 with 6 left.
        bytes = bytes.subspan(size_t(written));
    }
    return true;
}

ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        // pread leaves the descriptor's own offset alone, so each call names its place as `offset`
        // plus the bytes already read.
        const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // End of file: the count returned falls short of the buffer.
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

std::optional<FileBytes> read_whole(int fd, size_t max_bytes)
{
    struct stat st {};
    // The length is checked before anything is allocated, so a file over `max_bytes` costs no
    // memory.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_bytes)
        return std::nullopt;
    const auto size = size_t(st.st_size);
    FileBytes whole {std::unique_ptr<uint8_t[]>(new uint8_t[size]), 0};
    const ssize_t got = read_at(fd, 0, {whole.data.get(), size});
    if (got < 0)
        return std::nullopt;
    // The size comes from the read, not from fstat: a file that shrank meanwhile gives fewer
    // bytes, and the bytes past them are not filled.
    whole.size = size_t(got);
    return whole;
}

Locked lock_with_retry(int fd, int operation, int attempts, std::chrono::milliseconds pause)
{
    // The first try never sleeps: with `attempts` 1 a held lock gives Busy at once, and with 200
    // tries 5 ms apart the wait is at most 199 pauses.
    for (int attempt = 1;; ++attempt) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return Locked::Yes;
        // An interrupted flock is treated like a held lock and uses up one attempt.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Locked::Failed;
        if (attempt >= attempts)
            return Locked::Busy;
        std::this_thread::sleep_for(pause);
    }
}

namespace {

constexpr std::string_view suffix_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t suffix_length = 6;

// `prefix` and six letters, as mkstemp picks them.
bool is_staging_name(std::string_view entry, std::string_view prefix)
{
    // With a 12-byte prefix, only an 18-byte entry can match.
    if (entry.size() != prefix.size() + suffix_length || !entry.starts_with(prefix))
        return false;
    for (const char c : entry.substr(prefix.size()))
        if (suffix_letters.find(c) == std::string_view::npos)
            return false;
    return true;
}

std::string staging_name(const std::string& prefix)
{
    uint8_t random[suffix_length] = {};
    // With GRND_NONBLOCK the call fails rather than waits when the kernel cannot give random bytes
    // yet.
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // Only the name's uniqueness rests on this: O_EXCL refuses a name that is taken.
        auto mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(::getpid());
        for (uint8_t& byte : random) {
            byte = uint8_t(mix);
            // Rotating by 8 bits gives each byte the next 8 bits of the mix.
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string staging = prefix;
    for (const uint8_t byte : random)
        staging += suffix_letters[byte % suffix_letters.size()];
    return staging;
}

void remove_staging_files(int directory, std::string_view prefix)
{
    // An open of its own, so that reading the entries moves no offset of the held one.
    Fd listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Until fdopendir succeeds, `listing` still owns the descriptor and closes it on return.
    DIR* entries = listing ? ::fdopendir(listing.get()) : nullptr;
    if (!entries)
        return;
    listing.release(); // the stream owns it now
    while (const dirent* entry = ::readdir(entries))
        if (is_staging_name(entry->d_name, prefix))
            ::unlinkat(directory, entry->d_name, 0);
    ::closedir(entries);
}

} // namespace

StagedReplace::StagedReplace(int directory, std::string name, std::string_view marker, Durability durability)
    : m_directory(directory), m_name(std::move(name)), m_prefix(m_name + std::string(marker)),
      m_durability(durability)
{
}

StagedReplace::~StagedReplace()
{
    if (m_file && !m_renamed)
        ::unlinkat(m_directory, m_staging.c_str(), 0);
}

void StagedReplace::create()
{
    if (m_directory < 0)
        return;
    m_lock = Fd(::openat(m_directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_lock) {
        // The exclusive lock is tried once without waiting; it is granted only when no other
        // writer holds the directory shared.
        if (lock_with_retry(m_lock.get(), LOCK_EX, 1, {}) == Locked::Yes)
            remove_staging_files(m_directory, m_prefix);
        // A few tries, for a moment each: another writer holds the directory alone only while
        // it clears away staging files.
        if (lock_with_retry(m_lock.get(), LOCK_SH, 200, std::chrono::milliseconds(5)) != Locked::Yes)
            m_lock.reset();
    }
    // A taken name (EEXIST) is retried with a fresh one, up to 100 times; any other failure stops
    // the loop with no file.
    for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
        m_staging = staging_name(m_prefix);
        m_file = Fd(::openat(m_directory, m_staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!m_file && errno != EEXIST)
            break;
    }
    // Set, not asked of the open: the user's umask would take bits away.
    if (m_file && m_mode != 0600 && ::fchmod(m_file.get(), m_mode) != 0) {
        m_error = errno;
        m_ok = false;
    }
}

bool StagedReplace::write(std::span<const uint8_t> bytes)
{
    // create runs once, even when the first write is the empty one from commit.
    if (!m_tried) {
        m_tried = true;
        create();
    }
    // Once a step has failed, m_ok stays false and later writes do nothing.
    const bool ok = m_ok && m_file && write_all(m_file.get(), bytes);
    // Only the first failure's errno is kept; with no directory no call set errno, so EBADF stands
    // in.
    if (m_ok && !ok)
        m_error = m_directory < 0 ? EBADF : errno;
    m_ok = ok;
    return m_ok;
}

bool StagedReplace::commit(const std::function<bool()>& still_wanted)
{
    // An empty write makes the file when nothing was written, and fails when any earlier step did.
    if (!write({}))
        return false;
    const bool flushed = m_durability == Durability::Flushed;
    if (flushed && ::fsync(m_file.get()) != 0) {
        m_error = errno;
        return false;
    }
    if (still_wanted && !still_wanted())
        return false;
    // Whatever comes back at the name after the old file went is still replaced by the rename.
    if (!flushed)
        ::unlinkat(m_directory, m_name.c_str(), 0);
    m_renamed = ::renameat(m_directory, m_staging.c_str(), m_directory, m_name.c_str()) == 0;
    if (!m_renamed) {
        m_error = errno;
        return false;
    }
    // After the rename the staging name no longer exists, so the shared lock is no longer needed.
    m_lock.reset(); // no staging file of ours is left
    if (flushed)
        ::fsync(m_directory);
    return true;
}

std::optional<FileBytes> StagedReplace::read_back(size_t max_bytes) const
{
    if (!m_renamed)
        return std::nullopt;
    // m_file is still open on the renamed file, so this reads what this writer put there.
    return read_whole(m_file.get(), max_bytes);
}

} // namespace platform::posix
