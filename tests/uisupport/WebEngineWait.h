#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Waiting for a web page. QTest::qWaitFor and the QTRY_ macros sleep 10 ms between rounds of
// events, and the web engine needs the event loop for each of the many steps of loading and
// running a page: a page that is ready in 0.1 s takes seconds under them. This runs an event loop
// and checks the condition every 2 ms instead.
namespace WebEngineWait {

inline bool until(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    poll.setSingleShot(true);
    QElapsedTimer elapsed;
    elapsed.start();
    bool met = false;
    // The condition may itself wait (for a script's answer); the timer stays off meanwhile.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = condition();
        if (met || elapsed.hasExpired(timeoutMs)) {
            loop.quit();
            return;
        }
        poll.start();
    });
    poll.start();
    loop.exec();
    return met;
}

} // namespace WebEngineWait
