// RegistryStore: the handles opened on one registry file and each call's work on its keys.
#include "platform/services/registry.h"

#include "platform/services/registry_keys.h"
#include "platform/services/registry_names.h"
#include "platform/services/registry_save.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

using namespace registry_detail;

namespace {

// Handles of all stores of the process, never reused.
HKEY next_handle()
{
    // Handles count up from 0x1000 in steps of 4 and are shared by every store of the process, so
    // the first call gives 0x1000 and the second 0x1004. Once the counter reaches 0x80000000, each
    // later call gives 0, and hand_out reports that as ERROR_NOT_ENOUGH_MEMORY.
    static std::atomic<HKEY> next {0x1000};
    const HKEY handle = next.fetch_add(4);
    return handle < 0x80000000 ? handle : 0;
}

} // namespace

// Each public call below except path takes mutex before it touches the file, its keys or handles.
// handles maps each handle given out and not yet closed to the key id and the access it was opened
// with.
struct RegistryStore::State {
    struct OpenKey {
        std::string id;
        REGSAM access = 0;
    };

    explicit State(std::string path) : file(std::move(path)) {}

    StoreFile file;
    KeyTree& tree() { return file.tree(); }
    std::mutex mutex;
    std::map<HKEY, OpenKey> handles;

    // `sub_key` under an open key, from the store as it now stands on disk.
    struct Located {
        OpenKey base;
        std::vector<std::string> names;
        std::string id;
    };
    // The handle is resolved before the path is split, so an unknown handle reports
    // ERROR_INVALID_HANDLE even when sub_key is bad. The refresh comes before the base check, so a
    // base key deleted by another copy gives ERROR_KEY_DELETED. out.id is filled whether or not
    // that key exists, and each caller checks that itself.
    LONG locate(HKEY key, LPCSTR sub_key, Located& out)
    {
        if (const LONG code = resolve(key, out.base))
            return code;
        if (const LONG code = split_path(sub_key, out.names))
            return code;
        file.refresh();
        if (!tree().find(out.base.id))
            return ERROR_KEY_DELETED;
        out.id = KeyTree::id_of(out.base.id, out.names);
        return ERROR_SUCCESS;
    }

    // An open key that grants `right`, and the value name to look for in it.
    LONG open_value(HKEY key, REGSAM right, LPCSTR value_name, OpenKey& open, std::string& name) const
    {
        if (const LONG code = resolve(key, open))
            return code;
        if (!(open.access & right))
            return ERROR_ACCESS_DENIED;
        return parse_value_name(value_name, name);
    }

    // A root handle needs no entry in handles and always resolves with KEY_ALL_ACCESS. Any other
    // handle resolves only while it is in the map, which close_key erases.
    LONG resolve(HKEY key, OpenKey& out) const
    {
        if (const char* root = root_name(key)) {
            out = {root, KEY_ALL_ACCESS};
            return ERROR_SUCCESS;
        }
        auto it = handles.find(key);
        if (it == handles.end())
            return ERROR_INVALID_HANDLE;
        out = it->second;
        return ERROR_SUCCESS;
    }

    // *result is written only on success. The callers set it to 0 beforehand, so a failed call
    // leaves 0 there.
    LONG hand_out(std::string id, REGSAM access, HKEY* result)
    {
        const HKEY handle = next_handle();
        if (!handle)
            return ERROR_NOT_ENOUGH_MEMORY;
        handles[handle] = {std::move(id), access};
        *result = handle;
        return ERROR_SUCCESS;
    }
};

RegistryStore::RegistryStore(std::string path) : m_state(std::make_unique<State>(std::move(path))) {}

RegistryStore::~RegistryStore() = default;

const std::string& RegistryStore::path() const { return m_state->file.path(); }

LONG RegistryStore::open_key(HKEY key, LPCSTR sub_key, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::Located at;
    if (const LONG code = s.locate(key, sub_key, at))
        return code;
    auto& [base, names, id] = at;
    // The existence check runs on the tree that locate just refreshed.
    if (!s.tree().find(id))
        return ERROR_FILE_NOT_FOUND;
    access = effective_access(access);
    // An open for writing is a probe, which a caller may follow with one for reading: it
    // says nothing.
    if ((access & write_rights) && !s.file.writable())
        return ERROR_ACCESS_DENIED;
    return s.hand_out(std::move(id), access, result);
}

LONG RegistryStore::create_key(HKEY key, LPCSTR sub_key, REGSAM access, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::Located at;
    if (const LONG code = s.locate(key, sub_key, at))
        return code;
    auto& [base, names, id] = at;
    // The depth limit holds whether the key is opened or created. It is checked before any lookup.
    if (KeyTree::depth_of(id) > max_depth)
        return ERROR_INVALID_PARAMETER;
    access = effective_access(access);
    bool created = false;
    // An existing key opened for writing needs only the writability check. check_writable, unlike
    // open_key's writable, reports the problem on stderr.
    if (s.tree().find(id)) {
        if (access & write_rights)
            if (const LONG code = s.file.check_writable())
                return code;
    } else {
        if (!(base.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        // Named here, not captured as bindings: clang 14 cannot capture a structured binding.
        const auto& base_id = base.id;
        const auto& path = names;
        // The edit may run again on a fresh read, so it checks the base again and sets created
        // from that run alone. It returns ERROR_NOT_ENOUGH_QUOTA when the tree then holds more
        // than max_keys keys.
        const LONG code = s.file.change([&](KeyTree& tree, bool& changed) {
            if (!tree.find(base_id))
                return ERROR_KEY_DELETED;
            changed = created = tree.create(base_id, path);
            return tree.size() <= max_keys ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_QUOTA;
        });
        if (code)
            return code;
    }
    // If another copy created the key between the check and the edit, tree.create gives false, and
    // the key counts as opened.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return s.hand_out(std::move(id), access, result);
}

LONG RegistryStore::query_value(HKEY key, LPCSTR value_name, DWORD* type, BYTE* data, DWORD* size)
{
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::OpenKey open;
    std::string name;
    if (const LONG code = s.open_value(key, KEY_QUERY_VALUE, value_name, open, name))
        return code;
    // Data without a size is refused. A null size with null data asks only for the type.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    s.file.refresh();
    Key* found = s.tree().find(open.id);
    if (!found)
        return ERROR_KEY_DELETED;
    const Value* value = found->find(name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    if (!size)
        return ERROR_SUCCESS;
    // Example: a 6-byte value with *size 4 sets *size to 6 and returns ERROR_MORE_DATA, leaving
    // data untouched. With data null it returns ERROR_SUCCESS and sets *size to 6, which is the
    // size probe that the test's stored() makes.
    const DWORD needed = DWORD(value->data.size());
    const bool fits = *size >= needed;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (!fits)
        return ERROR_MORE_DATA;
    std::memcpy(data, value->data.data(), needed);
    return ERROR_SUCCESS;
}

LONG RegistryStore::set_value(HKEY key, LPCSTR value_name, DWORD type, const BYTE* data, DWORD size)
{
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::OpenKey open;
    std::string name;
    if (const LONG code = s.open_value(key, KEY_SET_VALUE, value_name, open, name))
        return code;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    // Null data with size 0 stores an empty value.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    // A string type without its terminator gets one, so "abc" in 3 bytes is stored as 4. An empty
    // string stays empty, with no NUL.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !bytes.empty() && bytes.back() != '\0')
        bytes += '\0';
    return s.file.change([&](KeyTree& tree, bool& changed) {
        Key* found = tree.find(open.id);
        if (!found)
            return ERROR_KEY_DELETED;
        changed = found->set(name, type, bytes); // a copy: the edit may be made again
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::delete_value(HKEY key, LPCSTR value_name)
{
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::OpenKey open;
    std::string name;
    if (const LONG code = s.open_value(key, KEY_SET_VALUE, value_name, open, name))
        return code;
    return s.file.change([&](KeyTree& tree, bool& changed) {
        Key* found = tree.find(open.id);
        if (!found)
            return ERROR_KEY_DELETED;
        // A name that is absent leaves changed false and gives ERROR_FILE_NOT_FOUND.
        changed = found->erase(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegistryStore::delete_key(HKEY key, LPCSTR sub_key)
{
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    State::OpenKey base;
    std::vector<std::string> names;
    if (const LONG code = s.resolve(key, base))
        return code;
    // A null sub_key is refused here, before split_path sees it.
    if (!sub_key)
        return ERROR_INVALID_PARAMETER;
    if (const LONG code = split_path(sub_key, names))
        return code;
    const std::string id = KeyTree::id_of(base.id, names);
    // A root key can never be deleted.
    if (is_root(id))
        return ERROR_ACCESS_DENIED;
    // check runs once on the refreshed tree, so a call that must fail makes no change at all. It
    // runs again inside the edit, because the file may have changed in between. A key that has
    // subkeys is refused, so only a leaf is erased.
    const auto check = [&](KeyTree& tree) {
        if (!tree.find(base.id))
            return ERROR_KEY_DELETED;
        if (!tree.find(id))
            return ERROR_FILE_NOT_FOUND;
        return tree.has_subkeys(id) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    };
    s.file.refresh();
    if (const LONG code = check(s.tree()))
        return code;
    return s.file.change([&](KeyTree& tree, bool& changed) {
        if (const LONG code = check(tree))
            return code;
        tree.erase(id);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::close_key(HKEY key)
{
    auto& s = *m_state;
    std::lock_guard guard(s.mutex);
    // Closing a root handle succeeds and does nothing. Closing any other handle a second time
    // gives ERROR_INVALID_HANDLE.
    if (root_name(key))
        return ERROR_SUCCESS;
    return s.handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace platform
