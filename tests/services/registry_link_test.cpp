// A settings file that is a symbolic link, as a dotfiles manager makes it: a change is
// written to the file the link leads to, and the link stays; a link that leads nowhere
// is kept aside as a damaged store is.
#include "platform/services/registry.h"

#include "tests/services/registry_calls.h"
#include "tests/services/registry_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace std::string_literals;
using test_support::RegistrySandbox;
using namespace test_support::registry_calls;
namespace fs = std::filesystem;

// The key every case reads and writes; the seeded file's section header names this same key under
// HKEY_LOCAL_MACHINE.
constexpr const char* settings = "Software\\Velmora\\Settings";

// Every name below `directory` and, for a link, where it leads; a file's contents.
std::map<std::string, std::string> tree(const fs::path& directory)
{
    std::map<std::string, std::string> names;
    // The iterator does not descend through directory links, and a link is checked before its
    // kind, so a link is recorded by its own text even when it dangles or loops.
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

std::string site()
{
    // "<no key>" stands for a store from which the key could not be opened, as when no settings
    // file was reachable.
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, settings, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    // The data includes the terminating NUL, which is why the expectations below compare with
    // "old.example\0"s.
    const std::string data = read_value(key, "Site").data;
    RegCloseKey(key);
    return data;
}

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
    // A fresh sandbox per case gives each its own config home, so no link or file carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        const fs::path home = sandbox.home();
        // The directories exist before the links are made, so a chain's later links can be created
        // inside them.
        for (const char* directory : {"velmora", "dotfiles/machines", "dotfiles/store"})
            fs::create_directories(home / directory);
        for (const auto& [at, to] : c.links) {
            const std::string text = to;
            // "~/" becomes an absolute path under the home; other text stays relative to the
            // link's own directory, e.g. "../dotfiles/registry.reg" at velmora/registry.reg leads
            // to home/dotfiles/registry.reg.
            fs::create_symlink(text.starts_with("~/") ? home / text.substr(2) : fs::path(text), home / at);
        }
        const std::string target = c.target ? c.target : "";
        // Only a reachable target gets a seeded file; dangling and looping cases have nothing to
        // read.
        if (c.target)
            std::ofstream(home / target) << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Settings]\n"
                                            "\"Site\"=\"old.example\"\n";
        // The store link's text before any save: kept by a working link, or found again under the
        // kept-aside name.
        const std::string link = "-> " + fs::read_symlink(sandbox.store()).string();
        // The snapshot from before the save; only the target's entry is updated below, so any
        // other change under dotfiles fails the final comparison.
        auto dotfiles = tree(home / "dotfiles");

        reopen_registry_store();
        EXPECT_EQ(site(), c.target ? "old.example\0"s : "<no key>");
        const HKEY key = create_key(HKEY_LOCAL_MACHINE, settings);
        EXPECT_EQ(set_value(key, "Site", REG_SZ, "new.example"), ERROR_SUCCESS);
        RegCloseKey(key);
        // Reopening again shows the new value reached the disk, not only the open store.
        reopen_registry_store();
        EXPECT_EQ(site(), "new.example\0"s);

        // Beside the target nothing is left, and nothing but the target changed.
        std::map<std::string, std::string> in_store = {{"registry.reg.lock", ""}};
        if (c.target) {
            const std::string written = RegistrySandbox::read(home / target);
            EXPECT_NE(written.find("\"Site\"=\"new.example\""), std::string::npos) << written;
            // Turns "dotfiles/store/settings.reg" into "store/settings.reg", the key that
            // tree(home / "dotfiles") uses.
            dotfiles[fs::path(target).lexically_relative("dotfiles").string()] = written;
            in_store["registry.reg"] = link;
        } else {
            // symlink_status looks at the store path itself: a regular file now stands where the
            // link was.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sandbox.store())));
            in_store["registry.reg"] = RegistrySandbox::read(sandbox.store());
            const auto names = sandbox.files();
            const auto damaged = std::find_if(names.begin(), names.end(),
                [](const std::string& name) { return name.starts_with("registry.reg.damaged-"); });
            // The kept-aside name's suffix is unknown, so it is searched for; when absent, a
            // placeholder key makes the map comparison fail and show it.
            in_store[damaged == names.end() ? "<none kept aside>" : *damaged] = link;
        }
        // Exact equality also means no temporary file was left beside the store.
        EXPECT_EQ(tree(sandbox.directory()), in_store);
        EXPECT_EQ(tree(home / "dotfiles"), dotfiles);
    }
}

} // namespace
