// The store's keys and its file in step: refreshed, changed under the lock of the file
// written, and a change that cannot be made said on stderr.
#include "platform/services/registry_save.h"

#include "platform/services/registry_names.h"
#include "platform/services/registry_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform::registry_detail {

namespace {

// How often a change starts over when the file changes under it, or a read when it moves.
constexpr int max_rounds = 8;

std::string with_errno(const std::string& what, int error = errno)
{
    return what + ": " + std::strerror(error);
}

bool takes_new_files(int directory, const char* path)
{
    return faccessat(directory, path, W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

StoreFile::StoreFile(std::string path) : m_path(std::move(path)) {}

Contents StoreFile::read_now() const
{
    Contents contents;
    for (int round = 0; round < max_rounds; ++round) {
        contents = read_store(place_of(m_path));
        if (contents.health != Health::Moved)
            return contents;
    }
    contents.health = Health::Unreadable;
    contents.problem = "it kept changing while it was read";
    return contents;
}

void StoreFile::adopt(Contents contents)
{
    m_frozen = contents.health == Health::Sound     ? ""
               : contents.health == Health::Damaged ? "it is damaged and could not be set aside"
                                                    : contents.problem;
    m_tree = m_frozen.empty() ? std::move(contents.tree) : KeyTree();
    m_loaded = contents.id;
    m_have_loaded = true;
}

void StoreFile::refresh()
{
    if (m_have_loaded && file_id(m_path) == m_loaded)
        return;
    Contents contents = read_now();
    if (contents.health == Health::Damaged && set_aside_damaged())
        contents = read_now();
    adopt(std::move(contents));
}

// What is damaged set aside under the lock beside it, once it is seen damaged again under that
// lock: a file the store's path leads to, beside itself; else the store's own entry (no file
// there, or a link that leads nowhere).
bool StoreFile::set_aside_damaged()
{
    const Place place = place_of(m_path);
    const bool file = place.kind == Place::Kind::File;
    const int directory = file ? place.directory.get() : AT_FDCWD;
    const std::string& name = file ? place.name : m_path;
    if (!takes_new_files(directory, file ? "." : directory_of(m_path).c_str()))
        return false;
    StoreLock lock(directory, name + ".lock");
    if (lock.acquire() != ERROR_SUCCESS)
        return false;
    if ((file ? read_store(place) : read_now()).health != Health::Damaged)
        return true;
    if (!file || place.shown == m_path)
        return set_aside(directory, name);
    // Reached through a link, which stays: the damaged file keeps its place until an empty
    // store replaces it, so that the link never leads nowhere.
    int error = 0;
    return set_aside(directory, name, true)
           && replace_file(place, file_id(place), write_regedit(KeyTree()), error) == Replaced::Done;
}

StoreFile::Problem StoreFile::why_unwritable() const
{
    if (m_path.empty())
        return {"$XDG_CONFIG_HOME/velmora/registry.reg", "neither XDG_CONFIG_HOME nor HOME names a folder"};
    const std::string folder = directory_of(m_path);
    if (!make_directories(folder))
        return {m_path, with_errno("its folder could not be made")};
    const Place place = place_of(m_path);
    if (!m_frozen.empty())
        return {place.shown, m_frozen};
    switch (place.kind) {
    case Place::Kind::ReadOnly:
    case Place::Kind::Failed:
        return {place.shown, place.problem};
    case Place::Kind::File:
        if (!takes_new_files(place.directory.get(), "."))
            return {place.shown, with_errno("its folder takes no new file")};
        if (faccessat(place.directory.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return {place.shown, with_errno("it may not be written")};
        return {};
    case Place::Kind::Missing:
    case Place::Kind::Other:
    case Place::Kind::Nowhere:
        // Made anew at the store's own path, whatever is there set aside first.
        if (!takes_new_files(AT_FDCWD, folder.c_str()))
            return {m_path, with_errno("its folder takes no new file")};
        return {};
    }
    return {};
}

LONG StoreFile::check_writable()
{
    const Problem problem = why_unwritable();
    return problem.reason.empty() ? ERROR_SUCCESS : refuse(ERROR_ACCESS_DENIED, problem);
}

LONG StoreFile::change(const Edit& edit)
{
    refresh();
    if (const LONG code = check_writable())
        return code;
    for (int round = 0; round < max_rounds; ++round) {
        bool again = false;
        const LONG code = change_once(edit, again);
        if (again)
            continue;
        if (code == ERROR_SUCCESS)
            m_said.clear();
        return code;
    }
    return refuse(ERROR_WRITE_FAULT, {m_path, "it kept changing while it was saved"});
}

// One try: `again` when the file is to be found and read anew first.
LONG StoreFile::change_once(const Edit& edit, bool& again)
{
    const Place place = place_of(m_path);
    if (place.kind == Place::Kind::Failed || place.kind == Place::Kind::ReadOnly)
        return refuse(ERROR_ACCESS_DENIED, {place.shown, place.problem});
    if (place.kind == Place::Kind::Other || place.kind == Place::Kind::Nowhere)
        return set_aside_or_refuse(again);
    // The lock beside the file written: every copy that writes it takes turns, however its
    // path reaches the file.
    StoreLock lock(place.directory.get(), place.name + ".lock");
    if (const LONG code = lock.acquire()) {
        const char* what = lock.opened() ? "it could not be locked" : "its lock file could not be opened";
        const std::string problem
            = code == ERROR_LOCK_VIOLATION ? "another running copy kept it locked" : with_errno(what, lock.error());
        return refuse(code, {place.shown, problem});
    }
    return change_locked(place, lock, edit, again);
}

LONG StoreFile::change_locked(const Place& place, StoreLock& lock, const Edit& edit, bool& again)
{
    // The tree of a big store is big: the old one goes before the file is read again,
    // and the change is made in place, not on a copy. Until the file holds it, the tree
    // counts as not loaded.
    m_tree = KeyTree();
    m_have_loaded = false;
    Contents now = read_store(place);
    if (now.health == Health::Moved) {
        again = true;
        return ERROR_SUCCESS;
    }
    if (now.health == Health::Damaged) {
        lock.release(); // its damage is set aside under this same lock
        return set_aside_or_refuse(again);
    }
    adopt(std::move(now));
    if (!m_frozen.empty())
        return refuse(ERROR_ACCESS_DENIED, {place.shown, m_frozen});
    m_have_loaded = false;
    bool changed = false;
    if (const LONG code = edit(m_tree, changed))
        return code == ERROR_NOT_ENOUGH_QUOTA ? refuse(code, {place.shown, "it would hold more keys than a store may"})
                                              : code;
    if (changed) {
        const std::string text = write_regedit(m_tree);
        if (text.size() > max_file_size)
            return refuse(ERROR_NOT_ENOUGH_QUOTA, {place.shown, "it would grow past 16 MB"});
        int error = 0;
        switch (replace_file(place, m_loaded, text, error)) {
        case Replaced::Done:
            break;
        case Replaced::Changed:
            again = true;
            return ERROR_SUCCESS;
        case Replaced::Failed:
            return refuse(ERROR_WRITE_FAULT, {place.shown, with_errno("it could not be replaced", error)});
        }
        m_loaded = file_id(place);
    }
    m_have_loaded = true;
    return ERROR_SUCCESS;
}

LONG StoreFile::set_aside_or_refuse(bool& again)
{
    again = set_aside_damaged();
    return again ? ERROR_SUCCESS : refuse(ERROR_ACCESS_DENIED, {m_path, "it is damaged and could not be set aside"});
}

LONG StoreFile::refuse(LONG code, const Problem& problem)
{
    const std::string line
        = "velmora: the settings could not be saved to " + problem.file + ": " + problem.reason + "\n";
    if (line != m_said)
        std::fputs(line.c_str(), stderr);
    m_said = line;
    return code;
}

} // namespace platform::registry_detail
