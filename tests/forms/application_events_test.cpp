// The one application-wide filter: its watchers are asked in their places' order however they
// started, and one started or stopped while an event is on its way changes nothing for it.

#include "platform/forms/application_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform::forms;
using Log = std::vector<std::string>;

// Registered once, so the probe is a type no other event has. The watchers ignore every other
// event.
const QEvent::Type probe = QEvent::Type(QEvent::registerEventType());

// Notes each probe it is asked about, does its deed at the first, and takes the probe if told.
class Watcher final : public QObject {
public:
    Watcher(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    // Stops watching on destruction, so a watcher that is reset while an event is on its way is
    // never called afterwards.
    ~Watcher() override { stop_watching_application_events(*this); }

    std::function<void()> deed;
    bool takes = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != probe)
            return false;
        m_log.push_back(m_name);
        // The deed is cleared before it runs, so it fires only at the first probe, even if it
        // starts or stops watchers.
        if (auto now = std::exchange(deed, nullptr))
            now();
        // Returning true takes the event, so watchers at later places are not asked about it.
        return takes;
    }

private:
    std::string m_name;
    Log& m_log;
};

struct Watchers {
    Log log;
    // At the download wait's, the keyboard mode's and the cursor's places.
    std::unique_ptr<Watcher> first = std::make_unique<Watcher>("first", log);
    std::unique_ptr<Watcher> middle = std::make_unique<Watcher>("middle", log);
    std::unique_ptr<Watcher> last = std::make_unique<Watcher>("last", log);

    void start(std::unique_ptr<Watcher>& watcher)
    {
        // Picks the place by which member is passed: `first`, `middle` or `last`.
        const ApplicationWatcher place = &watcher == &first    ? ApplicationWatcher::DownloadWait
                                         : &watcher == &middle ? ApplicationWatcher::MenuKeys
                                                               : ApplicationWatcher::Cursor;
        watch_application_events(place, *watcher);
    }
    void start_all()
    {
        // Started out of place order on purpose, so the expected first–middle–last order can only
        // come from the places.
        for (auto* watcher : {&last, &first, &middle})
            start(*watcher);
    }
    // Who was asked about one probe.
    Log asked()
    {
        log.clear();
        QObject target;
        QEvent event(probe);
        // `sendEvent` delivers the probe synchronously, so every filter has run and logged before
        // the log is returned.
        QCoreApplication::sendEvent(&target, &event);
        // Returns the names collected for this probe and leaves the log empty for the next call.
        return std::exchange(log, {});
    }
};

TEST(ApplicationEventsTest, WatchersAreAskedInTheirPlacesOrderAndChangesMeanwhileWaitForTheNextEvent)
{
    struct Row {
        const char* what;
        std::function<void(Watchers&)> set_up;
        Log first_event;
        Log next_event;
    };
    const Log all {"first", "middle", "last"};
    const Row rows[] = {
        {"started in another order, one of them twice", [](Watchers& w) { w.start_all(); w.start(w.middle); }, all,
         all},
        {"one takes the event", [](Watchers& w) { w.start_all(); w.middle->takes = true; }, {"first", "middle"},
         {"first", "middle"}},
        {"a later place started meanwhile",
         [](Watchers& w) {
             w.start(w.first);
             w.start(w.middle);
             // The first watcher starts `last` while the event is on its way. `last` is skipped
             // for this event and asked from the next one on.
             w.first->deed = [&w] { w.start(w.last); };
         },
         {"first", "middle"}, all},
        {"an earlier place started meanwhile",
         [](Watchers& w) {
             w.start(w.middle);
             w.start(w.last);
             // `first` is started after its place was passed, so it is asked only from the next
             // event on.
             w.middle->deed = [&w] { w.start(w.first); };
         },
         {"middle", "last"}, all},
        {"a later one stopped meanwhile",
         [](Watchers& w) {
             w.start_all();
             // A stopped watcher is skipped at once, in this event and in the next.
             w.first->deed = [&w] { stop_watching_application_events(*w.last); };
         },
         {"first", "middle"}, {"first", "middle"}},
        {"a later one gone meanwhile",
         [](Watchers& w) {
             w.start_all();
             w.middle->deed = [&w] { w.last.reset(); };
         },
         {"first", "middle"}, {"first", "middle"}},
        {"one stopping and starting itself again",
         [](Watchers& w) {
             w.start_all();
             // Stopping and restarting itself mid-event must not make `middle` asked twice or make
             // `last` skipped.
             w.middle->deed = [&w] {
                 stop_watching_application_events(*w.middle);
                 w.start(w.middle);
             };
         },
         {"first", "middle", "last"}, all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Watchers watchers;
        row.set_up(watchers);
        EXPECT_EQ(watchers.asked(), row.first_event);
        EXPECT_EQ(watchers.asked(), row.next_event);
    }
}

} // namespace
