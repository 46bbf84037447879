#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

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

// The engine draws a rendering a few frames after the page has it, and takes input only where it
// has drawn: waits until `view` shows the same picture, with more than its background, twice 100 ms
// apart, and `alsoTrue` holds.
inline bool untilPainted(
    QWidget& view, const std::function<bool()>& alsoTrue = [] { return true; }, int timeoutMs = 20000)
{
    const auto hasInk = [](const QImage& image) {
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 60) {
                    return true;
                }
            }
        }
        return false;
    };
    QImage previous;
    QElapsedTimer sincePrevious;
    return until(
        [&] {
            if (!alsoTrue() || (sincePrevious.isValid() && sincePrevious.elapsed() < 100)) {
                return false;
            }
            const QImage image = view.grab().toImage();
            const bool settled = image == previous && !image.isNull() && hasInk(image);
            previous = image;
            sincePrevious.start();
            return settled;
        },
        timeoutMs);
}

} // namespace WebEngineWait
