// The application-wide filter and its watchers, place by place.

#include "platform/forms/application_events.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::forms {

namespace {

constexpr size_t place_count = size_t(ApplicationWatcher::Cursor) + 1;

class ApplicationEvents final : public QObject {
public:
    explicit ApplicationEvents(QCoreApplication& application) : QObject(&application)
    {
        application.installEventFilter(this);
    }

    void watch(ApplicationWatcher place, QObject& watcher)
    {
        m_stale = true; // a watcher may have gone without stopping
        forget_stale();
        std::vector<Watch>& watches = m_places[size_t(place)];
        for (const Watch& watch : watches)
            if (watch.watcher == &watcher)
                return;
        // Into a stopped one's room, if any: watches that come and go inside a long event (a
        // message box's) do not pile up.
        const Watch fresh {&watcher, m_events + 1};
        const auto room = std::find_if(watches.begin(), watches.end(), [](const Watch& w) { return !w.watcher; });
        if (room != watches.end())
            *room = fresh;
        else
            watches.push_back(fresh);
    }

    void stop(QObject& watcher)
    {
        for (std::vector<Watch>& watches : m_places)
            for (Watch& watch : watches)
                if (watch.watcher == &watcher)
                    watch.watcher = nullptr;
        m_stale = true;
        forget_stale();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const uint64_t number = ++m_events;
        ++m_depth;
        bool taken = false;
        // By index, the size read again each time: a watcher may start or stop any other meanwhile.
        for (size_t place = 0; place < place_count && !taken; ++place)
            for (size_t i = 0; i < m_places[place].size() && !taken; ++i) {
                const Watch& watch = m_places[place][i];
                if (QObject* watcher = watch.watcher; watcher && watch.from <= number)
                    taken = watcher->eventFilter(watched, event);
            }
        --m_depth;
        forget_stale();
        return taken;
    }

private:
    struct Watch {
        QPointer<QObject> watcher; // null once stopped or gone
        uint64_t from;             // the first event it sees
    };

    // The watches stopped, or whose watcher went: only between events, as a loop under way
    // holds its places by index.
    void forget_stale()
    {
        if (m_depth > 0 || !std::exchange(m_stale, false))
            return;
        for (std::vector<Watch>& watches : m_places)
            std::erase_if(watches, [](const Watch& watch) { return watch.watcher.isNull(); });
    }

    std::array<std::vector<Watch>, place_count> m_places;
    uint64_t m_events = 0; // events seen so far
    int m_depth = 0;       // events on their way through the watchers, one inside another
    bool m_stale = false;  // a watch may be left to forget
};

ApplicationEvents* instance(bool make)
{
    static QPointer<ApplicationEvents> events;
    if (!events && make && QCoreApplication::instance())
        events = new ApplicationEvents(*QCoreApplication::instance());
    return events;
}

} // namespace

void watch_application_events(ApplicationWatcher place, QObject& watcher)
{
    if (ApplicationEvents* events = instance(true))
        events->watch(place, watcher);
}

void stop_watching_application_events(QObject& watcher)
{
    if (ApplicationEvents* events = instance(false))
        events->stop(watcher);
}

} // namespace platform::forms
