#pragma once
// Where the store's file is: its path followed once, link by link, to the file it finally
// leads to, held as that file's directory, open, and its name there. A change reads, locks
// and replaces the file from there, never from a path again: a link switched meanwhile, a
// path longer than the system takes, or a link into another mount namespace
// (/proc/PID/root/...) cannot make it write anywhere but where it read.

#include "platform/posix_file.h"

#include <string>

namespace platform::registry_detail {

struct Place {
    enum class Kind {
        File,    // a regular file
        Missing, // nothing at the store's path, which is no link: a change makes the file there
        Other,   // no regular file (a FIFO, a directory, a socket, a device), at the path or where it leads
        Nowhere, // a link whose chain ends at nothing, or in a loop
        // A link of /proc (a descriptor, a process's root): the kernel follows it where its text
        // does not lead, so the file it opens there is read, never written (`problem` says so).
        ReadOnly,
        Failed, // what it leads to cannot be told: `problem` says why
    };
    Kind kind = Kind::Failed;
    // The directory `name` is in: open for File, Other and ReadOnly, and for Missing when it
    // is there.
    posix::Fd directory;
    std::string name;
    // Its path, for a message: where the links' texts lead from the store's path.
    std::string shown;
    std::string problem;
};

Place place_of(const std::string& path);

} // namespace platform::registry_detail
