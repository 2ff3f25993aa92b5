/*
 * Checks the Internet* handle calls (open a session, open an address, query, read, close) against
 * a local httplib server whose routes give fixed bodies, error pages, redirects, silence, slow
 * trickles and bodies past a size ceiling. SetUp installs short limits and registers every route
 * before starting the server. TearDown resets the process-wide abandon flag, wait hooks and
 * limits. fetch runs one open, read-until-empty, close cycle and records the body, the last read's
 * result and the moment the open returned. fetch_all runs several fetches on their own threads so
 * that their time-outs overlap instead of adding up.
 */
#include "platform/services/http.h"

#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each char becomes one byte, so expected bodies can be compared with Fetched::body as whole
// vectors.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Every byte value, NUL and 128-255 included, three times over.
std::vector<uint8_t> all_bytes()
{
    std::vector<uint8_t> bytes;
    // 3 × 256 = 768 bytes: the values 0 to 255 in order, repeated.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(uint8_t(b));
    return bytes;
}

// The reverse of bytes_of, so bodies can be compared with string literals.
std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// What one fetch saw; when opened is false, no read is made and body stays empty.
struct Fetched {
    bool opened = false;
    std::vector<uint8_t> body;
    // Stays at TRUE when the address never opened, since the loop then makes no read.
    BOOL last_read = TRUE; // the result of the read that returned 0 bytes
    // Taken right after InternetOpenUrlA returns and before any read, so every timing in these
    // tests measures the open call alone.
    Clock::time_point transferred; // when the address was open: the transfer was over
};

// Opens, then reads in blocks of 4096 until a read returns 0 bytes.
Fetched fetch(const std::string& url, DWORD access = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxy = nullptr,
              const char* headers = nullptr)
{
    Fetched result;
    const HINTERNET internet = InternetOpenA("Mozilla/4.0", access, proxy, nullptr, 0);
    // EXPECT rather than ASSERT, because gtest's ASSERT_* can only be used in functions returning
    // void; the fetch goes on and records the failure.
    EXPECT_NE(internet, 0u);
    const HINTERNET file = InternetOpenUrlA(internet, url.c_str(), headers, 0, 0, 0);
    result.transferred = Clock::now();
    result.opened = file != 0;
    std::vector<uint8_t> buffer(4096);
    // read starts at 1 only to enter the loop; the loop stops at the first read reporting 0 bytes,
    // whether that read returned TRUE or FALSE.
    for (DWORD read = 1; file != 0 && read != 0;) {
        result.last_read = InternetReadFile(file, buffer.data(), DWORD(buffer.size()), &read);
        // Only the count the read reported is appended, so a 0-byte read adds nothing.
        result.body.insert(result.body.end(), buffer.begin(), buffer.begin() + read);
    }
    // Only a real handle is closed; closing 0 returns FALSE, as the last test checks.
    if (file)
        InternetCloseHandle(file);
    InternetCloseHandle(internet);
    return result;
}

// A local server with one route per server behaviour under test, plus short limits so the time-out
// tests end within seconds.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Connect 2 s, stall 1.5 s, total 2.5 s, body ceiling 256 KiB; the bounds in the
        // stalled-server tests (1,500 ms quiet, 2,400 ms taken, under 4 s) follow from these.
        HttpLimits quick;
        quick.connect_timeout = 2s;
        quick.stall_timeout = 1500ms;
        quick.total_timeout = 2500ms;
        quick.body_ceiling = ceiling;
        set_http_limits(quick);
        auto& r = server.routes();
        // Every byte value with a binary content type; NUL and bytes above 127 must come through
        // unchanged.
        r.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            const auto body = all_bytes();
            res.set_content(reinterpret_cast<const char*>(body.data()), body.size(), "image/gif");
        });
        // A 404 still carries a body, which the client must open and return like any other.
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        // A zero-length body: the open succeeds and the first read returns 0 bytes with TRUE.
        r.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/gif"); });
        // Echoes one request header back, so a test can see that extra headers given to
        // InternetOpenUrlA reach the server.
        r.Get("/header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Velmora"), "text/plain");
        });
        // 200,000 bytes, below the 256 KiB ceiling, so the whole body arrives;
        // ReadsComeInBlocksOfWhatIsAvailable splits it into 150,000 and 50,000.
        r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200'000, 'b'), "image/gif");
        });
        // Exactly 262,144 bytes: the largest body that must arrive whole.
        r.Get("/at-ceiling", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(ceiling, 'c'), "image/gif");
        });
        // 262,145 bytes: one past the ceiling, so the client must cut it.
        r.Get("/over-ceiling", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(ceiling + 1, 'o'), "image/gif");
        });
        // An absolute Location; this route's own body must not appear in what the client returns.
        r.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", server.url("/bytes"));
            res.set_content("the redirect's own body", "text/plain");
        });
        // set_redirect sends a relative Location, which must be resolved against the request's
        // address.
        r.Get("/redirect-relative", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bytes"); });
        // Redirects to itself without end, so the client must give up after its redirect limit.
        r.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // A redirect to a non-HTTP scheme, which must not be followed.
        r.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // Blocks before any response is written, so the client has a connection but no status
        // line.
        r.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            server.wait_until_released(); // no status line, no headers
            res.set_content("late", "text/plain");
        });
        r.Get("/headers-only", [this](const httplib::Request&, httplib::Response& res) {
            // Headers go out before the provider is called; it then blocks and returns false, so
            // no body byte is ever sent.
            res.set_chunked_content_provider("image/gif", [this](size_t, httplib::DataSink&) {
                server.wait_until_released();
                return false;
            });
        });
        r.Get("/part", [this](const httplib::Request&, httplib::Response& res) {
            // The first call sends 11 bytes and stamps part_sent; every later call blocks and then
            // aborts the response.
            res.set_chunked_content_provider("image/gif", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    const bool written = sink.write("GIF89a-part", 11);
                    // The stall tests measure the client's quiet time from this stamp.
                    part_sent = Clock::now();
                    return written;
                }
                server.wait_until_released();
                return false;
            });
        });
        // Sends 7 bytes, stays silent for `pause`, then sends "rest" and ends the body.
        r.Get("/pause", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("image/gif", [this](size_t, httplib::DataSink& sink) {
                // wait_until_released returns true when the server is released within the wait;
                // the route then aborts instead of finishing.
                if (!sink.write("GIF89a-", 7) || server.wait_until_released(pause))
                    return false;
                sink.write("rest", 4);
                sink.done();
                return true;
            });
        });
        // Two fixed-length routes, /shipped-33554432 and /shipped-33554433, for the shipped
        // ceiling of 32 MiB.
        for (const size_t size : {shipped_ceiling, shipped_ceiling + 1})
            r.Get("/shipped-" + std::to_string(size), [size](const httplib::Request&, httplib::Response& res) {
                // A given length makes httplib keep calling the provider until that many bytes are
                // sent; each call writes at most 64 KiB.
                res.set_content_provider(size, "image/gif", [](size_t offset, size_t length, httplib::DataSink& sink) {
                    // static, so the 64 KiB block is built once and shared by both routes and
                    // every call.
                    static const std::string block(64 * 1024, 's');
                    (void)offset;
                    return sink.write(block.data(), std::min(length, block.size()));
                });
            });
        // One byte every 100 ms, never quiet long enough to stall, so only the total time limit
        // ends it.
        r.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("image/gif", [this](size_t, httplib::DataSink& sink) {
                return sink.write("t", 1) && !server.wait_until_released(100ms);
            });
        });
        // No length and no end: 16 KiB blocks keep coming, so only the body ceiling can stop the
        // client.
        r.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider("image/gif", [this](size_t, httplib::DataSink& sink) {
                const std::string block(16 * 1024, 'e');
                // A zero wait only polls for a release, so blocks go out as fast as the connection
                // takes them.
                return sink.write(block.data(), block.size()) && !server.wait_until_released(0ms);
            });
        });
        // The regex matches the absolute-form target a proxy request carries, so this server also
        // acts as the proxy.
        r.Get(R"(http://pictures\.velmora\.invalid/p)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("by proxy", "text/plain");
        });
        // Started only after every route is registered.
        server.start();
    }

    // The abandon flag, wait hooks and limits are process-wide, so each is put back here before
    // the next test.
    void TearDown() override
    {
        set_http_abandoned(false);
        set_http_wait_hooks({});
        server.stop();
        set_http_limits(saved);
    }

    // took() spans from just before the fetch to the return of InternetOpenUrlA, not to the last
    // read.
    struct Outcome {
        Fetched got;
        Clock::time_point start;
        Clock::duration took() const { return got.transferred - start; }
    };

    // All at once, so the waits overlap: paths on the test server, or whole addresses.
    std::vector<Outcome> fetch_all(const std::vector<std::string>& paths)
    {
        // std::launch::async gives each fetch its own thread at once; results are collected in
        // input order, so outcomes[i] belongs to paths[i].
        std::vector<std::future<Outcome>> running;
        for (const std::string& path : paths)
            running.push_back(std::async(std::launch::async, [this, path] {
                Outcome outcome;
                outcome.start = Clock::now();
                outcome.got = fetch(path.starts_with("http://") ? path : server.url(path));
                return outcome;
            }));
        std::vector<Outcome> outcomes;
        for (auto& outcome : running)
            outcomes.push_back(outcome.get());
        return outcomes;
    }

    // 256 × 1024 = 262,144 bytes, installed as body_ceiling in SetUp.
    static constexpr size_t ceiling = 256 * 1024;
    // 32 << 20 = 33,554,432 bytes; only ShippedLimitsHold uses it, together with the limits saved
    // when the process started.
    static constexpr size_t shipped_ceiling = size_t(32) << 20; // as the README gives it
    // The shipped time-outs are divided by this, so that their test stays short.
    static constexpr int time_scale = 10;
    // How long /pause stays silent between its two parts: a scaled 12 s.
    static constexpr auto pause = 12'000ms / time_scale;
    test::NoProxyEnv no_proxy;
    // Initialised when the fixture is constructed, before SetUp replaces the limits.
    HttpLimits saved = http_limits(); // what the process started with: every test puts it back
    // Atomic because a server thread writes it while the test thread reads it.
    std::atomic<Clock::time_point> part_sent {};
    // Declared last, so it is destroyed first, before the members its routes use through this.
    test::LocalHttpServer server;
};

// Every size and status reaches the reader unchanged, and the closing 0-byte read returns TRUE.
TEST_F(HttpTest, BodiesComeByteForByteWhateverTheStatus)
{
    struct Case {
        const char* path;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"/bytes", all_bytes()},
        {"/missing", bytes_of("<html>not here</html>")}, // a 404 page is a body too
        {"/empty", {}},
        {"/big", std::vector<uint8_t>(200'000, 'b')},
        {"/at-ceiling", std::vector<uint8_t>(ceiling, 'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Fetched got = fetch(server.url(c.path));
        EXPECT_TRUE(got.opened);
        EXPECT_EQ(got.body, c.body);
        // TRUE on the final read marks a body that ended normally; the cut-off cases below expect
        // FALSE.
        EXPECT_EQ(got.last_read, TRUE);
    }
}

TEST_F(HttpTest, RequestIsAGetWithTheAgentAndTheAddressAsTyped)
{
    // Spaces, two non-ASCII bytes and a fragment; only the request the server recorded is checked,
    // not what the fetch returned.
    fetch(server.url("/a b?q=x y&z=\xD0\xBF#frag"));
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].user_agent, "Mozilla/4.0");
    EXPECT_EQ(seen[0].target, "/a%20b?q=x%20y&z=%D0%BF"); // blanks and non-ASCII escaped, no fragment

    // Extra headers given to InternetOpenUrlA are sent with the request, and the route echoes one
    // of them back.
    EXPECT_EQ(text_of(fetch(server.url("/header"), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                            "X-Velmora: seen\r\nX-Other: 1\r\n").body),
              "seen");
}

// Reads one 200,000-byte body by hand: a 150,000-byte read is filled in full, then 50,000 remain,
// then reads and queries report 0.
TEST_F(HttpTest, ReadsComeInBlocksOfWhatIsAvailable)
{
    const HINTERNET internet = InternetOpenA("Mozilla/4.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    const HINTERNET file = InternetOpenUrlA(internet, server.url("/big").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(file, 0u);
    DWORD available = 0;
    ASSERT_EQ(InternetQueryDataAvailable(file, &available, 0, 0), TRUE);
    // Before the first read, the available count is one HTTP_READ_BLOCK.
    EXPECT_EQ(available, HTTP_READ_BLOCK);

    std::vector<uint8_t> buffer(150'000);
    DWORD read = 0;
    EXPECT_EQ(InternetReadFile(file, buffer.data(), 150'000, &read), TRUE);
    EXPECT_EQ(read, 150'000u);
    ASSERT_EQ(InternetQueryDataAvailable(file, &available, 0, 0), TRUE);
    EXPECT_EQ(available, 50'000u);
    EXPECT_EQ(InternetReadFile(file, buffer.data(), 150'000, &read), TRUE);
    EXPECT_EQ(read, 50'000u);
    EXPECT_EQ(InternetReadFile(file, buffer.data(), 150'000, &read), TRUE);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(InternetQueryDataAvailable(file, &available, 0, 0), TRUE);
    EXPECT_EQ(available, 0u);

    // After the close, reads and queries on that handle fail, and so does a second close.
    EXPECT_EQ(InternetCloseHandle(file), TRUE);
    EXPECT_EQ(InternetReadFile(file, buffer.data(), 1, &read), FALSE); // closed
    EXPECT_EQ(InternetQueryDataAvailable(file, &available, 0, 0), FALSE);
    EXPECT_EQ(InternetCloseHandle(file), FALSE);
    EXPECT_EQ(InternetCloseHandle(internet), TRUE);
}

// Every address here must fail without a handle, and none may hang.
TEST_F(HttpTest, AddressesThatCannotBeOpenedGiveNoHandle)
{
    const test::UnusedPort closed;
    const std::string port = std::to_string(server.port());
    const std::string cases[] = {
        closed.url("/x"), // refused
        "http://pictures.velmora.invalid/x", // unknown host
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/bytes",
        "127.0.0.1:" + port + "/bytes", // no scheme
        "http://",
        "",
        server.url("/loop"),    // redirects without end
        server.url("/to-file"), // a redirect to another scheme
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        const auto start = Clock::now();
        EXPECT_FALSE(fetch(url).opened);
        // 3 s leaves room for the 2 s connect limit and some margin.
        EXPECT_LT(Clock::now() - start, 3s);
    }
    // Only /loop and /to-file reach the server: /loop's first request and its HTTP_MAX_REDIRECTS
    // followed ones, then one for /to-file, whose redirect is not followed; with a limit of 5 that
    // would be 7.
    EXPECT_EQ(server.seen().size(), size_t(1 + HTTP_MAX_REDIRECTS + 1)); // the loop's requests and /to-file's
}

TEST_F(HttpTest, RedirectsAreFollowedToTheBodyAtTheEnd)
{
    // /redirect gives an absolute Location, /redirect-relative a relative one; both end at /bytes.
    for (const char* path : {"/redirect", "/redirect-relative"}) {
        SCOPED_TRACE(path);
        const Fetched got = fetch(server.url(path));
        EXPECT_TRUE(got.opened);
        EXPECT_EQ(got.body, all_bytes()); // nothing of the redirect's own body
    }
}

// The four cases run in parallel through fetch_all, so the test takes about as long as the slowest
// case, not their sum.
TEST_F(HttpTest, StalledAndSlowServersAreCutOffKeepingWhatCame)
{
    struct Case {
        const char* path;
        bool opened;
        std::string body;
    };
    const Case cases[] = {
        {"/silent", false, ""},         // no response within the stall time
        {"/headers-only", true, ""},    // headers, then nothing: the read fails at once
        {"/part", true, "GIF89a-part"}, // the part that came, then the read fails
        {"/trickle", true, ""},         // a byte every 100 ms, until the total time is up
    };
    std::vector<std::string> paths;
    for (const Case& c : cases)
        paths.push_back(c.path);
    const auto outcomes = fetch_all(paths);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        const Outcome& outcome = outcomes[i];
        EXPECT_EQ(outcome.got.opened, c.opened);
        // /trickle's length depends on timing, so only lower bounds are checked: at least 5 bytes,
        // and at least 2,400 ms, which is 100 ms under the 2,500 ms total limit.
        if (c.path == std::string_view("/trickle")) {
            EXPECT_GE(outcome.got.body.size(), 5u);
            EXPECT_GE(outcome.took(), 2400ms);
        } else {
            EXPECT_EQ(text_of(outcome.got.body), c.body);
        }
        // Every case that opened here was cut off, so its final read reports FALSE.
        if (outcome.got.opened) {
            EXPECT_EQ(outcome.got.last_read, FALSE);
        }
        // Above the 2.5 s total limit, well below the sum of the four.
        EXPECT_LT(outcome.took(), 4s);
    }
    // The stall counts from the last byte, to within a fraction of a second.
    const auto quiet = outcomes[2].got.transferred - part_sent.load();
    EXPECT_GE(quiet, 1500ms);
    EXPECT_LT(quiet, 1500ms + 250ms);
}

// The thread held by a transfer gets its turns all the while, on itself, between a begin
// before the request and an end after the transfer, however it ended; a fast transfer gets
// them no more often.
TEST_F(HttpTest, TheFetchingThreadGetsItsTurnsAllTheWhileATransferRuns)
{
    struct Step {
        char kind; // 'b'egin, 't'urn, 'e'nd
        Clock::time_point at;
    };
    std::mutex mutex;
    std::map<std::thread::id, std::vector<Step>> steps;
    // note(kind) builds a hook that records kind and time under the calling thread's id, so each
    // fetch's steps can be checked on their own.
    const auto note = [&](char kind) {
        return [&, kind] {
            std::lock_guard lock(mutex);
            steps[std::this_thread::get_id()].push_back({kind, Clock::now()});
        };
    };
    // Begin, turn and end hooks, recorded as 'b', 't' and 'e'.
    set_http_wait_hooks({note('b'), note('t'), note('e')});

    struct Case {
        const char* path;
        bool waits; // for a second or more
    };
    // /pause and /silent keep the fetch waiting a second or more; /big and /bytes end quickly.
    const Case cases[] = {{"/pause", true}, {"/silent", true}, {"/big", false}, {"/bytes", false}};
    struct Run {
        std::thread::id thread;
        Clock::time_point start;
        Fetched got;
    };
    std::vector<std::future<Run>> running;
    for (const Case& c : cases)
        running.push_back(std::async(std::launch::async, [this, path = c.path] {
            Run run {std::this_thread::get_id(), Clock::now(), {}};
            run.got = fetch(server.url(path));
            return run;
        }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        const Run run = running[i].get();
        std::lock_guard lock(mutex);
        // For one thread: 'b' first, 'e' last, only 't' between, all inside [start, transferred].
        const std::vector<Step>& mine = steps[run.thread];
        ASSERT_GE(mine.size(), 2u);
        EXPECT_EQ(mine.front().kind, 'b');
        EXPECT_EQ(mine.back().kind, 'e');
        EXPECT_GE(mine.front().at, run.start);
        // The end hook must run before InternetOpenUrlA returns, since transferred is stamped
        // right after it.
        EXPECT_LE(mine.back().at, run.got.transferred);
        Clock::duration longest {};
        // longest is the widest gap between neighbouring steps; under 250 ms means turns kept
        // coming even through /pause's 1,200 ms of silence.
        for (size_t k = 1; k < mine.size(); ++k) {
            longest = std::max(longest, mine[k].at - mine[k - 1].at);
            if (k + 1 < mine.size()) {
                EXPECT_EQ(mine[k].kind, 't');
            }
            // From the second turn on, turns are at least HTTP_WAIT_TURN apart, so a fast transfer
            // gets no more; the gap from begin to the first turn is not checked.
            if (k >= 2 && mine[k].kind == 't') {
                EXPECT_GE(mine[k].at - mine[k - 1].at, HTTP_WAIT_TURN);
            }
        }
        EXPECT_LT(longest, 250ms);
        if (cases[i].waits) {
            // A waiting case spans a second or more from begin to end.
            EXPECT_GE(mine.back().at - mine.front().at, 1s);
        }
    }
}

// The limits the program ships with, not the tests' own: the body ceiling as it is, the
// time-outs scaled down.
TEST_F(HttpTest, ShippedLimitsHold)
{
    // Starts from the saved limits, so body_ceiling stays the shipped value while the three
    // time-outs shrink tenfold; /part's 15 s becomes 1,500 ms.
    HttpLimits shipped = saved;
    shipped.connect_timeout /= time_scale;
    shipped.stall_timeout /= time_scale;
    shipped.total_timeout /= time_scale;
    set_http_limits(shipped);

    // No connection is ever made here, so only the connect limit ends this fetch.
    const test::UnansweredPort unanswered;
    const auto outcomes = fetch_all({
        "/part",    // cut 15 s after its last byte
        "/pause",   // 12 s without a byte is not yet a stall
        "/trickle", // never quiet: cut when the 60 s are up
        "/shipped-" + std::to_string(shipped_ceiling),     // 32 MiB: the whole body
        "/shipped-" + std::to_string(shipped_ceiling + 1), // a byte more: cut at 32 MiB
        unanswered.url("/"),                               // never connects: given up after 10 s
    });
    // outcomes[5] is the unanswered port: the scaled 10 s connect limit gives the window [1,000
    // ms, 1,200 ms).
    EXPECT_FALSE(outcomes[5].got.opened);
    EXPECT_GE(outcomes[5].took(), 10'000ms / time_scale);
    EXPECT_LT(outcomes[5].took(), 12'000ms / time_scale);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(outcomes[i].got.opened) << i;
    const Fetched& part = outcomes[0].got;
    EXPECT_EQ(text_of(part.body), "GIF89a-part");
    // /part is cut a scaled 15 s after its last byte: between 1,500 ms and 1,600 ms after
    // part_sent.
    EXPECT_GE(part.transferred - part_sent.load(), 15'000ms / time_scale);
    EXPECT_LT(part.transferred - part_sent.load(), 16'000ms / time_scale);
    // /pause's 1,200 ms of silence is below the scaled stall time, so the whole body arrives and
    // the final read succeeds.
    EXPECT_EQ(text_of(outcomes[1].got.body), "GIF89a-rest");
    EXPECT_EQ(outcomes[1].got.last_read, TRUE);
    // /trickle ends at the scaled 60 s total: between 5,800 ms and 6,200 ms.
    EXPECT_GE(outcomes[2].took(), 58'000ms / time_scale); // libcurl keeps its own clock
    EXPECT_LT(outcomes[2].took(), 62'000ms / time_scale);
    EXPECT_EQ(outcomes[2].got.last_read, FALSE);
    // 32u << 20 = 33,554,432: the body at the ceiling is read whole with TRUE; one byte more is
    // cut to the same size with FALSE.
    EXPECT_EQ(outcomes[3].got.body.size(), 32u << 20);
    EXPECT_EQ(outcomes[3].got.last_read, TRUE);
    EXPECT_EQ(outcomes[4].got.body.size(), 32u << 20);
    EXPECT_EQ(outcomes[4].got.last_read, FALSE);
}

// /endless never ends and /over-ceiling is 262,145 bytes; both must stop at 262,144 bytes, with a
// failing final read.
TEST_F(HttpTest, BodiesStopAtTheCeiling)
{
    for (const char* path : {"/endless", "/over-ceiling"}) {
        SCOPED_TRACE(path);
        const Fetched got = fetch(server.url(path));
        EXPECT_TRUE(got.opened);
        EXPECT_EQ(got.body.size(), ceiling);
        EXPECT_EQ(got.last_read, FALSE);
    }
}

TEST_F(HttpTest, ProxyComesFromTheEnvironmentOrTheCall)
{
    // The test server doubles as the proxy; its regex route answers the absolute-form request.
    const std::string proxy = "127.0.0.1:" + std::to_string(server.port());
    {
        // http_proxy is set for this block only: PRECONFIG access uses it, while DIRECT access
        // goes to the .invalid host itself, which never resolves, and fails.
        test::ScopedEnv env("http_proxy", "http://" + proxy);
        EXPECT_EQ(text_of(fetch("http://pictures.velmora.invalid/p").body), "by proxy");
        EXPECT_FALSE(fetch("http://pictures.velmora.invalid/p", INTERNET_OPEN_TYPE_DIRECT).opened);
    }
    // Outside the block the proxy is given to the call, with INTERNET_OPEN_TYPE_PROXY.
    EXPECT_EQ(text_of(fetch("http://pictures.velmora.invalid/p", INTERNET_OPEN_TYPE_PROXY, proxy.c_str()).body),
              "by proxy");
    const auto seen = server.seen();
    // Two requests only: the DIRECT fetch never reached the server, and both proxied requests
    // carry the real host and the whole address.
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& request : seen) {
        EXPECT_EQ(request.host, "pictures.velmora.invalid");
        EXPECT_EQ(request.target, "http://pictures.velmora.invalid/p");
    }
}

// Given up, as at the end of the session, transfers stop at once however far they had come,
// keeping nothing; later ones ask nothing at all.
TEST_F(HttpTest, AbandonedTransfersStopAtOnceAndLaterOnesAskNothing)
{
    const test::UnansweredPort unanswered;
    const std::vector<std::string> paths = {
        unanswered.url("/p"), // the connection is never made
        "/silent",            // made, and no response comes
        "/part",              // the headers and part of the body, then nothing
        "/trickle",           // a byte every 100 ms
    };
    // Set 300 ms in, while all four are still waiting: before any connect, stall or total limit is
    // reached.
    constexpr auto given_up_after = 300ms;
    std::thread give_up([&] {
        std::this_thread::sleep_for(given_up_after);
        set_http_abandoned(true);
    });
    const auto outcomes = fetch_all(paths);
    give_up.join();
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // Even /part, which already had headers and bytes, reports no handle.
        EXPECT_FALSE(outcomes[i].got.opened);
        // The bound is the 300 ms before the flag is set, plus one HTTP_ABANDON_CHECK, plus 200 ms
        // of margin.
        EXPECT_LT(outcomes[i].took(), given_up_after + HTTP_ABANDON_CHECK + 200ms);
    }
    // While the flag is set, a new fetch fails within 50 ms and the server's request count does
    // not grow.
    const size_t asked = server.seen().size();
    const Outcome later = fetch_all({"/bytes"}).front();
    EXPECT_FALSE(later.got.opened);
    EXPECT_LT(later.took(), 50ms);
    EXPECT_EQ(server.seen().size(), asked);

    // Clearing the flag makes fetches work again in the same process.
    set_http_abandoned(false);
    EXPECT_EQ(fetch(server.url("/bytes")).body, all_bytes());
}

// Needs neither the fixture's server nor its limits.
TEST(HttpHandles, AreNeverReusedAndBadArgumentsFail)
{
    std::vector<HINTERNET> handles;
    for (int i = 0; i < 4; ++i) {
        const HINTERNET h = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(h, 0u);
        if (!handles.empty()) {
            // Each new handle is greater than the last, even though the last was closed, so a
            // closed handle's value never comes back.
            EXPECT_GT(h, handles.back());
        }
        handles.push_back(h);
        EXPECT_EQ(InternetCloseHandle(h), TRUE);
    }
    // A handle that has been closed is refused as a session.
    EXPECT_EQ(InternetOpenUrlA(handles[0], "http://127.0.0.1:1/", nullptr, 0, 0, 0), 0u); // closed session
    EXPECT_EQ(InternetOpenA("a", 2, nullptr, nullptr, 0), 0u);
    // Proxy access without a proxy name gives no handle.
    EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), 0u);
    DWORD count = 7;
    EXPECT_EQ(InternetQueryDataAvailable(0, &count, 0, 0), FALSE);
    // The failing read still sets the count to 0, replacing the 7 set before.
    EXPECT_EQ(InternetReadFile(0, nullptr, 10, &count), FALSE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(InternetCloseHandle(0), FALSE);
}

} // namespace
