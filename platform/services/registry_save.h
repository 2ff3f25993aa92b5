#pragma once
// The store's keys kept in step with its file: taken in again when another copy changed the
// file, and changed by reading, editing and replacing the file under the lock of the file
// written, however the store's path reaches it. A change that cannot be made says so on
// stderr, once until one is made again.

#include "platform/services/registry_file.h"
#include "platform/services/registry_keys.h"

#include <functional>
#include <string>

namespace platform::registry_detail {

class StoreFile {
public:
    // The edit of one change, made on the keys as the file holds them; it may be made again
    // on a fresh read when the file changed under it.
    using Edit = std::function<LONG(KeyTree&, bool& changed)>;

    explicit StoreFile(std::string path);

    const std::string& path() const { return m_path; }
    // The keys as last read or written.
    KeyTree& tree() { return m_tree; }

    // Takes in what another copy wrote since; a damaged file is set aside when it can be.
    void refresh();
    // Whether a change could be made now.
    bool writable() const { return why_unwritable().reason.empty(); }
    // ERROR_ACCESS_DENIED, said, when a change could not be made now; else ERROR_SUCCESS.
    LONG check_writable();
    // Under the lock: the file read again, `edit` applied, the file replaced.
    LONG change(const Edit& edit);

private:
    struct Problem {
        std::string file;
        std::string reason;
    };

    Problem why_unwritable() const;
    Contents read_now() const;
    void adopt(Contents contents);
    bool set_aside_damaged();
    LONG set_aside_or_refuse(bool& again);
    LONG change_once(const Edit& edit, bool& again);
    LONG change_locked(const Place& place, StoreLock& lock, const Edit& edit, bool& again);
    // `code`, once the problem is said on stderr (unless it was the last thing said).
    LONG refuse(LONG code, const Problem& problem);

    std::string m_path;
    KeyTree m_tree;
    FileId m_loaded;
    bool m_have_loaded = false;
    // Why the file cannot be written though it is there: it could not be read, or it is damaged
    // and could not be set aside; writing would lose it. Empty when it can be.
    std::string m_frozen;
    std::string m_said;
};

} // namespace platform::registry_detail
