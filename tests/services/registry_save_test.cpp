// How a save reaches the file it writes: a link is followed once and the file read is the
// file replaced, copies that reach one file by different paths take turns on it, the file
// keeps its permission bits, and a save that cannot be made says so on stderr.
#include "platform/services/registry.h"

#include "tests/services/registry_calls.h"
#include "tests/services/registry_sandbox.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform;
using namespace std::string_literals;
using test_support::RegistrySandbox;
using namespace test_support::registry_calls;
namespace fs = std::filesystem;

constexpr const char* settings = "Software\\Velmora\\Settings";

// A settings file with one value in the settings key.
std::string settings_file(const std::string& name, const std::string& text)
{
    return "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Settings]\n\"" + name + "\"=\"" + text + "\"\n";
}

void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A link at `at` that reads `text`, its directory made first.
void make_link(const fs::path& at, const std::string& text)
{
    fs::create_directories(at.parent_path());
    fs::create_symlink(text, at);
}

// The settings key of the store at `path`, as a copy of its own reads it.
class SettingsIn {
public:
    explicit SettingsIn(const std::string& path) : m_store(path)
    {
        m_store.open_key(HKEY_LOCAL_MACHINE, settings, KEY_READ, &m_key);
    }

    // The text of the value `name`; nothing when it is not there.
    std::optional<std::string> operator[](const std::string& name)
    {
        const Read read = read_value(m_store, m_key, name.c_str());
        if (!m_key || read.code != ERROR_SUCCESS)
            return std::nullopt;
        return read.data.substr(0, read.data.find('\0'));
    }

private:
    RegistryStore m_store;
    HKEY m_key = 0;
};

std::optional<std::string> value_in(const std::string& path, const char* name)
{
    return SettingsIn(path)[name];
}

// A copy of the program in a child process that saves `count` values named `prefix` and a
// number into the store at `path`; it exits 0 once every save has said it was made.
pid_t start_saver(const std::string& path, const std::string& prefix, int count)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    RegistryStore store(path);
    HKEY key = 0;
    DWORD disposition = 0;
    if (store.create_key(HKEY_LOCAL_MACHINE, settings, KEY_ALL_ACCESS, &key, &disposition) != ERROR_SUCCESS)
        _exit(1);
    for (int i = 0; i < count; ++i)
        if (set_text(store, key, prefix + std::to_string(i), "v") != ERROR_SUCCESS)
            _exit(2);
    _exit(0);
}

void expect_finished(pid_t child, const char* who)
{
    const auto status = test_support::wait_for_child(child, std::chrono::seconds(90));
    ASSERT_TRUE(status) << who << " did not finish";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << who << ": " << *status;
}

// Three copies save 800 distinct values at once into one file, each reaching it by a path of
// its own: through a relative link in one configuration folder, an absolute one in another,
// and on the file itself. Every value is there afterwards.
TEST(RegistrySave, CopiesReachingOneFileByDifferentPathsKeepEachOthersValues)
{
    RegistrySandbox sandbox;
    const fs::path home = sandbox.home();
    const fs::path target = home / "dotfiles/registry.reg";
    write_file(target, settings_file("Site", "old.example"));
    make_link(home / "one/velmora/registry.reg", "../../dotfiles/registry.reg");
    make_link(home / "two/velmora/registry.reg", target.string());
    const fs::path stores[] = {home / "one/velmora/registry.reg", home / "two/velmora/registry.reg", target};
    const int counts[] = {267, 267, 266};

    std::vector<pid_t> savers;
    for (int copy = 0; copy < 3; ++copy)
        savers.push_back(start_saver(stores[copy], "C" + std::to_string(copy) + "-", counts[copy]));
    for (const pid_t saver : savers) {
        ASSERT_GT(saver, 0);
        expect_finished(saver, "a copy");
    }
    SettingsIn saved(target);
    int lost = 0;
    for (int copy = 0; copy < 3; ++copy)
        for (int i = 0; i < counts[copy]; ++i)
            lost += !saved["C" + std::to_string(copy) + "-" + std::to_string(i)];
    EXPECT_EQ(lost, 0) << "of 800 values";
    EXPECT_EQ(saved["Site"], "old.example");
    EXPECT_TRUE(fs::is_symlink(stores[0]) && fs::is_symlink(stores[1]));
}

// A dotfiles manager switches the link between two profiles again and again while a copy
// saves: each save goes to the profile it read, so neither profile takes the other's
// settings and each value is in one of them.
TEST(RegistrySave, ALinkSwitchedWhileSavingWritesEachSaveWhereItRead)
{
    RegistrySandbox sandbox;
    const fs::path home = sandbox.home();
    const fs::path profiles[] = {home / "dotfiles/a.reg", home / "dotfiles/b.reg"};
    write_file(profiles[0], settings_file("Profile", "a"));
    write_file(profiles[1], settings_file("Profile", "b"));
    make_link(sandbox.store(), "../dotfiles/a.reg");

    const pid_t switcher = fork();
    ASSERT_GE(switcher, 0);
    if (switcher == 0) {
        const std::string next = sandbox.directory() + "/switching";
        for (unsigned n = 0;; ++n) {
            ::unlink(next.c_str());
            if (::symlink(n % 2 ? "../dotfiles/a.reg" : "../dotfiles/b.reg", next.c_str()) == 0)
                ::rename(next.c_str(), sandbox.store().c_str());
        }
    }
    constexpr int saves = 300;
    const pid_t saver = start_saver(sandbox.store(), "V", saves);
    ASSERT_GT(saver, 0);
    expect_finished(saver, "the saving copy");
    ::kill(switcher, SIGKILL);
    ::waitpid(switcher, nullptr, 0);

    EXPECT_EQ(value_in(profiles[0], "Profile"), "a");
    EXPECT_EQ(value_in(profiles[1], "Profile"), "b");
    SettingsIn a(profiles[0]);
    SettingsIn b(profiles[1]);
    int misplaced = 0;
    for (int i = 0; i < saves; ++i) {
        const std::string name = "V" + std::to_string(i);
        misplaced += int(a[name].has_value()) + int(b[name].has_value()) != 1;
    }
    EXPECT_EQ(misplaced, 0) << "values in no profile or in both, of " << saves;
}

// A save keeps the permission bits of the file it replaces; a file the program makes is
// its user's alone.
TEST(RegistrySave, KeepsThePermissionBitsOfTheFileItReplaces)
{
    struct Case {
        const char* label;
        bool through_link;
        mode_t before; // 0: there is no file yet
        mode_t after;
    };
    const Case cases[] = {
        {"a dotfile through a link", true, 0644, 0644},
        {"the settings file itself, which its group may change", false, 0664, 0664},
        {"a file the program makes", false, 0, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        const fs::path target = c.through_link ? fs::path(sandbox.home()) / "dotfiles/registry.reg"
                                               : fs::path(sandbox.store());
        if (c.before) {
            write_file(target, settings_file("Site", "old.example"));
            ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        }
        if (c.through_link)
            make_link(sandbox.store(), "../dotfiles/registry.reg");
        const HKEY key = create_key(HKEY_LOCAL_MACHINE, settings);
        EXPECT_EQ(set_value(key, "Site", REG_SZ, "new.example"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(value_in(target, "Site"), "new.example");
        struct stat st {};
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
    }
}

// ---- A save that cannot be made

// The lines of `text` that the store wrote.
std::vector<std::string> program_lines(const std::string& text)
{
    return test_support::lines_starting(text, "velmora: the settings ");
}

// Directories 200 characters long, `count` deep, made below `directory` as `relative` names
// them; the descriptor of the deepest, or -1.
int make_deep(int directory, int count, std::string& relative)
{
    int at = ::dup(directory);
    for (int i = 0; i < count && at >= 0; ++i) {
        const std::string name = std::string(199, 'd') + char('a' + i % 26);
        ::mkdirat(at, name.c_str(), 0700);
        const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
        relative += name + "/";
    }
    return at;
}

// The settings file, linked in two steps from the store, lies more than PATH_MAX characters
// deep; the file written, or "" when it could not be made.
std::string make_deep_link(const RegistrySandbox& sandbox)
{
    const int home = ::open(sandbox.home().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string first;
    const int middle = make_deep(home, 11, first);
    std::string second;
    const int bottom = middle < 0 ? -1 : make_deep(middle, 11, second);
    bool made = bottom >= 0;
    if (made) {
        const int file = ::openat(bottom, "registry.reg", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const std::string bytes = settings_file("Site", "old.example");
        made = file >= 0 && ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (file >= 0)
            ::close(file);
        made = made && ::symlinkat((second + "registry.reg").c_str(), middle, "next.reg") == 0;
    }
    for (const int fd : {home, middle, bottom})
        if (fd >= 0)
            ::close(fd);
    fs::create_directories(sandbox.directory());
    made = made && ::symlink(("../" + first + "next.reg").c_str(), sandbox.store().c_str()) == 0;
    return made ? sandbox.home() + "/" + first + second + "registry.reg" : "";
}

// Holds the lock beside the store for as long as the process lives.
void hold_store_lock(const RegistrySandbox& sandbox)
{
    const int fd = ::open((sandbox.store() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ::flock(fd, LOCK_EX);
}

// From now on in this process every flock fails, as on a file system that keeps no locks.
bool refuse_locks()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A save the program cannot make is refused, and says so once on stderr, naming the file and
// the reason, however many saves follow; one it can make is made, without a word.
TEST(RegistrySave, ASaveThatCannotBeMadeSaysSoOnceNamingTheFileAndTheReason)
{
    struct Case {
        const char* label;
        // Made by the test's own user before the rest; when that is not root, the case cannot be had.
        std::function<void(const RegistrySandbox&)> as_root;
        // Made by the user who saves; the file the settings are in, as the line names it.
        std::function<std::string(const RegistrySandbox&)> prepare;
        const char* reason; // a part of the line that tells why; nullptr: the save is made
    };
    const Case cases[] = {
        {"a link to a file it may write, in a read-only folder",
         nullptr,
         [](const RegistrySandbox& sandbox) {
             const std::string dotfiles = sandbox.home() + "/dotfiles";
             write_file(dotfiles + "/registry.reg", settings_file("Site", "old.example"));
             make_link(sandbox.store(), "../dotfiles/registry.reg");
             ::chmod(dotfiles.c_str(), 0555);
             return dotfiles + "/registry.reg";
         },
         std::strerror(EACCES)},
        {"a link to another user's file in a sticky folder shared by all",
         [](const RegistrySandbox& sandbox) {
             const std::string shared = sandbox.home() + "/shared";
             write_file(shared + "/registry.reg", settings_file("Site", "old.example"));
             ::chmod(shared.c_str(), 01777);
             ::chmod((shared + "/registry.reg").c_str(), 0666);
         },
         [](const RegistrySandbox& sandbox) {
             make_link(sandbox.store(), "../shared/registry.reg");
             return sandbox.home() + "/shared/registry.reg";
         },
         std::strerror(EPERM)},
        {"a settings folder that is read-only",
         nullptr,
         [](const RegistrySandbox& sandbox) {
             sandbox.write_store(settings_file("Site", "old.example"));
             ::chmod(sandbox.directory().c_str(), 0555);
             return sandbox.store();
         },
         std::strerror(EACCES)},
        {"another copy holding the lock past every try",
         nullptr,
         [](const RegistrySandbox& sandbox) {
             sandbox.write_store(settings_file("Site", "old.example"));
             hold_store_lock(sandbox);
             return sandbox.store();
         },
         "lock"},
        {"a file system that keeps no locks",
         nullptr,
         [](const RegistrySandbox& sandbox) {
             sandbox.write_store(settings_file("Site", "old.example"));
             return refuse_locks() ? sandbox.store() : "";
         },
         std::strerror(ENOLCK)},
        {"a link to a file more than PATH_MAX characters deep", nullptr, make_deep_link, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        if (c.as_root) {
            if (geteuid() != 0) {
                std::printf("skipped \"%s\": only root can make another user's file\n", c.label);
                continue;
            }
            c.as_root(sandbox);
        }
        const std::string failure = sandbox.run_as_user([&]() -> std::string {
            const std::string file = c.prepare(sandbox);
            if (file.empty())
                return "the case could not be made";
            const std::string before = RegistrySandbox::read(sandbox.store());
            reopen_registry_store();
            LONG codes[2] = {};
            const std::string said = test_support::stderr_of([&] {
                // Both settings of the main window's way out, each with a key of its own.
                for (int i = 0; i < 2; ++i) {
                    HKEY key = 0;
                    codes[i] = RegCreateKeyExA(
                        HKEY_LOCAL_MACHINE, settings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
                    if (codes[i] == ERROR_SUCCESS) {
                        codes[i] = set_value(key, i ? "Entry" : "Site", REG_SZ, "new.example");
                        RegCloseKey(key);
                    }
                }
            });
            const auto lines = program_lines(said);
            const std::string told = "; stderr: \"" + said + "\"";
            if (!c.reason) {
                if (codes[0] != ERROR_SUCCESS || codes[1] != ERROR_SUCCESS)
                    return "not saved: " + std::to_string(codes[0]) + ", " + std::to_string(codes[1]) + told;
                if (!said.empty())
                    return "a save that was made was spoken of" + told;
                return value_in(sandbox.store(), "Entry") == "new.example" ? "" : "the file holds no new value";
            }
            if (codes[0] == ERROR_SUCCESS || codes[1] == ERROR_SUCCESS)
                return "a save said it was made" + told;
            if (RegistrySandbox::read(sandbox.store()) != before)
                return "the file changed";
            if (lines.size() != 1)
                return std::to_string(lines.size()) + " lines" + told;
            if (lines[0].find(file) == std::string::npos || lines[0].find(c.reason) == std::string::npos)
                return "the line does not name " + file + " and " + c.reason + told;
            return "";
        }, std::chrono::seconds(30)); // a lock is waited for some seconds at each save
        EXPECT_EQ(failure, "");
    }
}

// ---- A link into another mount namespace

// A process in a mount namespace of its own, where a fresh file system lies over
// `directory`: the same path names one file there and another here.
class OtherNamespace {
public:
    explicit OtherNamespace(const std::string& directory)
    {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            int opened = -1;
            if (enter(directory))
                opened = ::open((directory + "/registry.reg").c_str(), O_RDONLY);
            (void)!::write(ready[1], &opened, sizeof opened);
            char byte;
            (void)!::read(hold[0], &byte, 1); // until the test is done with it
            _exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        if (m_pid < 0 || ::read(ready[0], &m_file, sizeof m_file) != ssize_t(sizeof m_file))
            m_file = -1;
        ::close(ready[0]);
    }

    ~OtherNamespace()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }

    OtherNamespace(const OtherNamespace&) = delete;
    OtherNamespace& operator=(const OtherNamespace&) = delete;

    // Whether it could be had, with the settings file open in it.
    explicit operator bool() const { return m_file >= 0; }
    pid_t pid() const { return m_pid; }
    int file() const { return m_file; }

private:
    // In the child: the namespace entered and its file system mounted, a settings file in it.
    static bool enter(const std::string& directory)
    {
        const bool entered = ::unshare(CLONE_NEWNS) == 0 || enter_as_user();
        if (!entered || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", directory.c_str(), "tmpfs", 0, "mode=0777") != 0)
            return false;
        std::ofstream(directory + "/registry.reg") << settings_file("Profile", "there");
        return fs::exists(directory + "/registry.reg");
    }

    // A user namespace that maps this user to itself, for a user who is not root.
    static bool enter_as_user()
    {
        const std::string uid = std::to_string(::getuid());
        const std::string gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
        return true;
    }

    pid_t m_pid = -1;
    int m_hold = -1;
    int m_file = -1;
};

// A link into another mount namespace leads the kernel to a file that the link's text names
// differently here: the save goes to the file that was read, or is refused aloud; the file
// of the same name here is never touched.
TEST(RegistrySave, ALinkIntoAnotherMountNamespaceWritesTheFileItReads)
{
    struct Case {
        const char* label;
        std::function<std::string(const OtherNamespace&, const std::string& directory)> link;
        bool saved; // else refused, and said
    };
    const Case cases[] = {
        {"through /proc/PID/root",
         [](const OtherNamespace& other, const std::string& directory) {
             return "/proc/" + std::to_string(other.pid()) + "/root" + directory + "/registry.reg";
         },
         true},
        {"to an open file in /proc/PID/fd",
         [](const OtherNamespace& other, const std::string&) {
             return "/proc/" + std::to_string(other.pid()) + "/fd/" + std::to_string(other.file());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        const std::string elsewhere = sandbox.home() + "/elsewhere";
        write_file(elsewhere + "/registry.reg", settings_file("Profile", "here"));
        const OtherNamespace other(elsewhere);
        if (!other)
            GTEST_SKIP() << "no mount namespace of its own could be had";
        const std::string there = "/proc/" + std::to_string(other.pid()) + "/root" + elsewhere + "/registry.reg";
        const std::string here = RegistrySandbox::read(elsewhere + "/registry.reg");
        make_link(sandbox.store(), c.link(other, elsewhere));
        ASSERT_EQ(value_in(sandbox.store(), "Profile"), "there") << "the link is read where it leads";

        LONG code = ERROR_SUCCESS;
        const std::string said = test_support::stderr_of([&] {
            reopen_registry_store();
            HKEY key = 0;
            code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, settings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            if (code == ERROR_SUCCESS) {
                code = set_value(key, "Site", REG_SZ, "new.example");
                RegCloseKey(key);
            }
        });
        EXPECT_EQ(RegistrySandbox::read(elsewhere + "/registry.reg"), here) << "the file of that name here";
        EXPECT_EQ(value_in(there, "Profile"), "there");
        if (c.saved) {
            EXPECT_EQ(code, ERROR_SUCCESS);
            EXPECT_EQ(value_in(there, "Site"), "new.example");
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(code, ERROR_SUCCESS);
            EXPECT_EQ(value_in(there, "Site"), std::nullopt);
            EXPECT_EQ(program_lines(said).size(), 1u) << said;
        }
        EXPECT_TRUE(fs::is_symlink(sandbox.store()));
    }
}

} // namespace
