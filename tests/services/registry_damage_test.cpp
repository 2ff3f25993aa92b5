// A store file that is damaged, or is no file at all, is kept aside and the store starts
// empty; the next change writes a sound file. A store that is a symbolic link, as a dotfiles
// manager makes it, is written through, unless the link leads nowhere.
#include "platform/services/registry.h"

#include "tests/services/registry_calls.h"
#include "tests/services/registry_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

using namespace platform;
using namespace std::string_literals;
using test_support::RegistrySandbox;
using namespace test_support::registry_calls;
namespace fs = std::filesystem;

// The key path that every change in these tests writes its Site value under.
constexpr const char* settings = "Software\\Velmora\\Settings";

// Joins `times` copies of part; repeated("\\k", 3) gives \k\k\k, used for building deep key paths.
std::string repeated(std::string_view part, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// The store's name, "damaged", a group of 8 digits, a group of 6 digits, and an optional -N
// number.
const std::regex damaged_name(R"(registry\.reg\.damaged-\d{8}-\d{6}(-\d+)?)");

// Matches loosely on "damaged", so a wrongly named copy is still counted and then fails the regex
// checks.
std::vector<std::string> damaged_copies(const RegistrySandbox& sandbox)
{
    std::vector<std::string> names;
    for (const auto& name : sandbox.files())
        if (name.find("damaged") != std::string::npos)
            names.push_back(name);
    return names;
}

// Every case holds text the store must refuse as a whole: nothing of it is loaded, and it is kept
// aside unchanged.
TEST(RegistryDamage, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    struct Case {
        const char* label;
        std::string contents;
    };
    // A valid header and key line, with each malformed value appended after it.
    const std::string key = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n";
    const Case cases[] = {
        {"not a registry file", "hello\n"},
        {"an empty file", ""},
        {"the UTF-16 editor's header", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"},
        {"an invalid escape", key + "\"a\"=\"b\\q\"\n"},
        {"an unterminated text", key + "\"a\"=\"b\n"},
        {"junk after a text", key + "\"a\"=\"b\"c\n"},
        {"NUL bytes", key + "\"a\"=\"b\0c\"\n"s},
        {"a value before any key", "REGEDIT4\n\"a\"=\"b\"\n"},
        {"an unknown root", "REGEDIT4\n[HKEY_NOWHERE\\Software]\n"},
        {"an empty key name", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\\\X]\n"},
        {"a short dword", key + "\"a\"=dword:2a\n"},
        {"a bad hex byte", key + "\"a\"=hex:0g\n"},
        {"a hex list continued past the end", key + "\"a\"=hex:01,\\\n"},
        {"a deletion entry", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software]\n"},
        {"text in code page 1251", key + "\"a\"=\"\xcf\xf0\xe8\"\n"},
        {"one huge line", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + std::string(2 << 20, 'k') + "]\n"},
        {"a key name of 256 characters", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n"},
        {"a key 513 deep", "REGEDIT4\n[HKEY_LOCAL_MACHINE" + repeated("\\k", 513) + "]\n"},
        {"more keys than a store holds", [] {
             // 129 keys 512 deep below HKEY_USERS, each its own: 66048 keys.
             std::string text = "REGEDIT4\n";
             // std::to_string(i) gives each top key its own name, so the 129 paths share no key
             // below HKEY_USERS.
             for (int i = 0; i < 129; ++i)
                 text += "[HKEY_USERS\\c" + std::to_string(i) + repeated("\\a", 511) + "]\n";
             return text;
         }()},
        {"10 MB of control characters", std::string(10 << 20, '\x01')},
        {"bigger than any store", "REGEDIT4\n; " + std::string(17 << 20, 'x') + "\n"},
    };
    // A fresh sandbox and a reopen for every case, so nothing loaded in an earlier case carries
    // over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        sandbox.write_store(c.contents);
        reopen_registry_store();
        // The store starts empty, so even Software, which most cases name, is not found.
        EXPECT_EQ(open_code(HKEY_LOCAL_MACHINE, "Software", KEY_READ), ERROR_FILE_NOT_FOUND);
        const auto copies = damaged_copies(sandbox);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(std::regex_match(copies[0], damaged_name)) << copies[0];
        const std::string kept = sandbox.directory() + "/" + copies[0];
        // Compared with == inside EXPECT_TRUE, so a failure does not print contents of several
        // megabytes.
        EXPECT_TRUE(RegistrySandbox::read(kept) == c.contents);

        // The first change writes a new store and leaves the kept copy as it was.
        const HKEY fresh = create_key(HKEY_LOCAL_MACHINE, settings);
        EXPECT_EQ(set_value(fresh, "Site", REG_SZ, "new"), ERROR_SUCCESS);
        RegCloseKey(fresh);
        EXPECT_TRUE(RegistrySandbox::read(kept) == c.contents);
        // The new store starts with the REGEDIT4 header that the valid parts of the cases use.
        EXPECT_TRUE(RegistrySandbox::read(sandbox.store()).starts_with("REGEDIT4\n"));
    }
}

// Two damaged files in a row leave two separate copies; neither overwrites the other, and the set
// ignores their order.
TEST(RegistryDamage, ALaterDamagedFileDoesNotReplaceAnEarlierOne)
{
    RegistrySandbox sandbox;
    for (const char* contents : {"first damage\n", "second damage\n"}) {
        sandbox.write_store(contents);
        reopen_registry_store();
        EXPECT_EQ(open_code(HKEY_LOCAL_MACHINE, "Software", KEY_READ), ERROR_FILE_NOT_FOUND);
    }
    std::set<std::string> kept;
    for (const auto& name : damaged_copies(sandbox)) {
        EXPECT_TRUE(std::regex_match(name, damaged_name)) << name;
        kept.insert(RegistrySandbox::read(sandbox.directory() + "/" + name));
    }
    EXPECT_EQ(kept, (std::set<std::string> {"first damage\n", "second damage\n"}));
}

TEST(RegistryDamage, ADamagedFileInAStoreThatCannotBeWrittenIsNotTouched)
{
    RegistrySandbox sandbox;
    sandbox.write_store("damaged\n");
    const auto failure = sandbox.run_read_only([]() -> std::string {
        if (open_code(HKEY_LOCAL_MACHINE, "Software", KEY_READ) != ERROR_FILE_NOT_FOUND)
            return "something was read";
        // With a damaged file that cannot be replaced, full access to the root is refused, and the
        // file is neither moved nor changed.
        if (open_code(HKEY_LOCAL_MACHINE, nullptr, KEY_ALL_ACCESS) != ERROR_ACCESS_DENIED)
            return "full access was granted";
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(RegistrySandbox::read(sandbox.store()), "damaged\n");
    EXPECT_TRUE(damaged_copies(sandbox).empty());
}

// What a sync tool or a mistake can leave where a file of the store should be. The open of
// a FIFO for reading waits for a writer; the store's opens must not.
struct Node {
    const char* label;
    // Creates the node at the given path and reports whether that worked, so a test can ASSERT on
    // its setup.
    std::function<bool(const std::string& path)> make;
};

// Binding a Unix socket leaves a socket file at path, which stays after the descriptor is closed.
bool make_socket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // `>=` keeps room for a terminating NUL in sun_path.
    if (path.size() >= sizeof address.sun_path)
        return false;
    // copy writes no NUL, but address was zeroed, so sun_path ends terminated.
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Four non-regular nodes, each of which must be moved aside rather than read or deleted.
const Node nodes[] = {
    {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"a directory",
     [](const std::string& path) {
         // Given a file inside, so the test can check that what the directory held survives in the
         // kept copy.
         fs::create_directory(path);
         std::ofstream(path + "/inside") << "x";
         return fs::exists(path + "/inside");
     }},
    {"a socket", make_socket},
    {"a link to a FIFO",
     [](const std::string& path) {
         // The FIFO is made in the directory above the store's own, so only the link sits where
         // the store should be.
         const std::string fifo = fs::path(path).parent_path().parent_path() / "fifo";
         return ::mkfifo(fifo.c_str(), 0600) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
     }},
};

// A change made by a fresh process, which has a few seconds for it: what went wrong, or "".
// When `first`, the store must start empty.
std::string save_in_child(const char* value, bool first = true)
{
    // A store open that blocks, as on a FIFO, runs out the 5 s given here instead of hanging the
    // test process.
    return test_support::run_in_child([value, first]() -> std::string {
        // Reopened first, so the store is read from the file as it is now.
        reopen_registry_store();
        if (first && open_code(HKEY_LOCAL_MACHINE, "Software", KEY_READ) != ERROR_FILE_NOT_FOUND)
            return "the store did not start empty";
        HKEY key = 0;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, settings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return "the key could not be created";
        const LONG code = set_value(key, "Site", REG_SZ, value);
        RegCloseKey(key);
        // The failing code goes into the message, so a test failure shows it.
        return code == ERROR_SUCCESS ? "" : "the value could not be saved: " + std::to_string(code);
    }, std::chrono::seconds(5));
}

// Reopens the store and reads Site back; "<no key>" when the key is missing, a text no saved value
// in these tests equals.
std::string saved_site()
{
    reopen_registry_store();
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, settings, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    // The data holds the string's terminating NUL, so the expected values end in \0.
    const std::string data = read_value(key, "Site").data;
    RegCloseKey(key);
    return data;
}

// Each node sits where the store file should be; the first change must move it aside and write a
// regular file.
TEST(RegistryDamage, AStoreThatIsNoFileIsKeptAsideWithoutWaiting)
{
    for (const Node& node : nodes) {
        SCOPED_TRACE(node.label);
        RegistrySandbox sandbox;
        fs::create_directories(sandbox.directory());
        ASSERT_TRUE(node.make(sandbox.store()));
        // Taken without following links, to compare with the kept copy afterwards.
        const auto type = fs::symlink_status(sandbox.store()).type();

        ASSERT_EQ(save_in_child("saved"), ""); // and the rest would wait as the child did
        EXPECT_EQ(saved_site(), "saved\0"s); // the next start reads it
        // The store is now a regular file, not a link and not the node it replaced.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sandbox.store())));
        const auto copies = damaged_copies(sandbox);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(std::regex_match(copies[0], damaged_name)) << copies[0];
        const std::string kept = sandbox.directory() + "/" + copies[0];
        // The kept copy keeps the node's type; for a directory, its contents too.
        EXPECT_EQ(fs::symlink_status(kept).type(), type); // as it was, nothing of it lost
        if (type == fs::file_type::directory) {
            EXPECT_EQ(RegistrySandbox::read(kept + "/inside"), "x");
        }
    }
}

TEST(RegistryDamage, ALockThatIsNoFileIsKeptAsideAndMadeAnew)
{
    for (const Node& node : nodes) {
        SCOPED_TRACE(node.label);
        RegistrySandbox sandbox;
        fs::create_directories(sandbox.directory());
        // The lock lies beside the store: the store's path plus .lock.
        const std::string lock = sandbox.store() + ".lock";
        ASSERT_TRUE(node.make(lock));
        const auto type = fs::symlink_status(lock).type();

        ASSERT_EQ(save_in_child("saved"), "");
        EXPECT_EQ(saved_site(), "saved\0"s);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        std::vector<std::string> kept;
        // A kept lock is named after the lock, so damaged_name, which expects
        // registry.reg.damaged-, does not match it.
        for (const auto& name : sandbox.files())
            if (name.starts_with("registry.reg.lock.damaged-"))
                kept.push_back(name);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(fs::symlink_status(sandbox.directory() + "/" + kept[0]).type(), type);
        // And the fresh lock serves the next change.
        ASSERT_EQ(save_in_child("again", false), "");
        EXPECT_EQ(saved_site(), "again\0"s);
    }
}

// Every name below `directory` and, for a link, where it leads; a file's contents.
std::map<std::string, std::string> tree(const fs::path& directory)
{
    std::map<std::string, std::string> names;
    // Names are relative to directory, so trees from different sandboxes can be compared as maps.
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().lexically_relative(directory).string();
        if (entry.is_symlink())
            names[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            names[name] = RegistrySandbox::read(entry.path());
        else
            names[name] = "<directory>";
    }
    return names;
}

// A change goes to the file the link leads to and the link stays; a link that leads nowhere
// is kept aside as it is.
TEST(RegistryLink, ChangesGoThroughTheLinkAndALinkThatLeadsNowhereIsKeptAside)
{
    struct Link {
        const char* at;   // below the config home
        const char* to;   // the link's text; "~/" stands for the config home
    };
    struct Case {
        const char* label;
        std::vector<Link> links;
        const char* target; // the file the settings are in, below the config home; none: nowhere
    };
    const Case cases[] = {
        {"an absolute link", {{"velmora/registry.reg", "~/dotfiles/registry.reg"}}, "dotfiles/registry.reg"},
        {"a relative link", {{"velmora/registry.reg", "../dotfiles/registry.reg"}}, "dotfiles/registry.reg"},
        {"a chain, each link relative to its own directory",
         {{"velmora/registry.reg", "../dotfiles/registry.reg"},
          {"dotfiles/registry.reg", "machines/this.reg"},
          {"dotfiles/machines/this.reg", "~/dotfiles/store/settings.reg"}},
         "dotfiles/store/settings.reg"},
        {"a dangling link", {{"velmora/registry.reg", "../dotfiles/gone.reg"}}, nullptr},
        {"a link that leads to itself", {{"velmora/registry.reg", "registry.reg"}}, nullptr},
        {"two links that lead to each other",
         {{"velmora/registry.reg", "../dotfiles/other.reg"}, {"dotfiles/other.reg", "../velmora/registry.reg"}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        const fs::path home = sandbox.home();
        // These directories exist in every case, so tree lists them even where no link uses them.
        for (const char* directory : {"velmora", "dotfiles/machines", "dotfiles/store"})
            fs::create_directories(home / directory);
        for (const auto& [at, to] : c.links) {
            const std::string_view text = to;
            // Targets starting with ~/ become absolute paths under home; the others stay as
            // written and resolve from the link's own directory.
            fs::create_symlink(text.starts_with("~/") ? home / text.substr(2) : fs::path(text), home / at);
        }
        const std::string target = c.target ? c.target : "";
        // Only cases with a target get a file holding Site = old.example.
        if (c.target)
            std::ofstream(home / target) << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Settings]\n"
                                            "\"Site\"=\"old.example\"\n";
        // The link's text and the dotfiles tree, both taken before any change, are then adjusted
        // below into the expected state after it.
        const std::string link = "-> " + fs::read_symlink(sandbox.store()).string();
        auto dotfiles = tree(home / "dotfiles");

        // A dangling or looping link reads as an empty store.
        EXPECT_EQ(saved_site(), c.target ? "old.example\0"s : "<no key>");
        const HKEY key = create_key(HKEY_LOCAL_MACHINE, settings);
        EXPECT_EQ(set_value(key, "Site", REG_SZ, "new.example"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(saved_site(), "new.example\0"s);

        // Beside the file written only its lock is left, and nothing but that file changed.
        std::map<std::string, std::string> in_store;
        // Through a link, only the target file gains the value and a .lock beside it, while the
        // store directory keeps just the link.
        if (c.target) {
            const std::string written = RegistrySandbox::read(home / target);
            EXPECT_NE(written.find("\"Site\"=\"new.example\""), std::string::npos) << written;
            // dotfiles/store/settings.reg becomes store/settings.reg, the form of name tree gives
            // below dotfiles.
            const std::string in_dotfiles = fs::path(target).lexically_relative("dotfiles").string();
            dotfiles[in_dotfiles] = written;
            dotfiles[in_dotfiles + ".lock"] = "";
            in_store["registry.reg"] = link;
        } else {
            // With nowhere to go, the link itself is kept aside, and a regular store file and its
            // lock take its place.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sandbox.store())));
            in_store["registry.reg"] = RegistrySandbox::read(sandbox.store());
            in_store["registry.reg.lock"] = "";
            const auto copies = damaged_copies(sandbox);
            // When the count is not one, the key names the count instead, so the map comparison
            // fails and shows it.
            in_store[copies.size() == 1 ? copies[0] : std::to_string(copies.size()) + " kept aside"] = link;
        }
        // Whole trees are compared, so a stray file on either side fails the test.
        EXPECT_EQ(tree(sandbox.directory()), in_store);
        EXPECT_EQ(tree(home / "dotfiles"), dotfiles);
    }
}

// A damaged file that the store's link leads to (a dotfiles repository's file left with a
// merge's conflict marks) is kept aside beside itself; the next save writes a fresh file there,
// and the link stays.
TEST(RegistryLink, ADamagedFileALinkLeadsToIsKeptAsideBesideItAndTheLinkStays)
{
    RegistrySandbox sandbox;
    const fs::path dotfiles = fs::path(sandbox.home()) / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(sandbox.directory());
    // Merge conflict marks around two headers make the file unreadable as a store.
    const std::string damaged = "<<<<<<< HEAD\nREGEDIT4\n=======\nREGEDIT4\n>>>>>>> laptop\n";
    std::ofstream(dotfiles / "registry.reg") << damaged;
    // A relative link text, resolved from the store's own directory.
    fs::create_symlink("../dotfiles/registry.reg", sandbox.store());

    EXPECT_EQ(saved_site(), "<no key>");
    const HKEY key = create_key(HKEY_LOCAL_MACHINE, settings);
    EXPECT_EQ(set_value(key, "Site", REG_SZ, "new.example"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(saved_site(), "new.example\0"s);

    // The store directory holds only the link; the kept copy lies in dotfiles, beside the file it
    // came from.
    EXPECT_EQ(tree(sandbox.directory()), (std::map<std::string, std::string> {{"registry.reg", "-> ../dotfiles/registry.reg"}}));
    auto beside = tree(dotfiles);
    EXPECT_NE(beside["registry.reg"].find("\"Site\"=\"new.example\""), std::string::npos) << beside["registry.reg"];
    std::vector<std::string> kept;
    // Only names matching the store's pattern count, so the new file's .lock is not taken for a
    // copy.
    for (const auto& [name, contents] : beside)
        if (std::regex_match(name, damaged_name))
            kept.push_back(contents);
    EXPECT_EQ(kept, std::vector<std::string> {damaged});
}

} // namespace
