// The sidebar with ten pages listed: how long appending a page takes, how long the GUI thread is
// held at most while fifty logos arrive and decode, and how long each frame of scrolling the whole
// list takes. The startup service and the logo host are stand-ins on loopback; the logos are PNG,
// favicon and SVG files of realistic sizes. Each run starts with an empty logo cache.
// Then 10,000 records loaded at once: how long re-sorting them by a new key takes, and one
// keystroke in the list's filter (while sorted), each until the list has painted its next frame.
//
//   bench_list_scroll [runs]      (default 5)
#include "CoreFixture.h"
#include "SampleLogos.h"
#include "SampleStartups.h"
#include "app/QuarnelApp.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/rows/LogoCache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int pages = 10;
constexpr int pageSize = 50;
constexpr int logoCount = 50;
constexpr int sidebarWidth = 320;
constexpr int sidebarHeight = 900;
constexpr int scrollStep = 40; // points per frame: a brisk touchpad scroll

struct Logo
{
    QByteArray path;
    QByteArray type;
    QByteArray body;
};

// Half PNGs (most at 256, some at 512), a quarter favicons, a quarter SVGs.
std::vector<Logo> makeLogos()
{
    std::vector<Logo> logos;
    for (int i = 0; i < logoCount; ++i) {
        const QByteArray name = "/logos/" + QByteArray::number(i);
        switch (i % 4) {
        case 0:
        case 1:
            logos.push_back({name + ".png", "image/png", SampleLogos::png(i % 8 == 0 ? 512 : 256, i)});
            break;
        case 2:
            logos.push_back({name + ".ico", "image/x-icon", SampleLogos::ico({16, 32, 48, 64}, i)});
            break;
        default:
            logos.push_back({name + ".svg", "image/svg+xml", SampleLogos::svg(i)});
            break;
        }
    }
    return logos;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        return 0;
    }
    const auto index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// The longest time the event loop went without coming back to an idle turn.
class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_tick.start();
    }
    double stop()
    {
        m_tick.stop();
        return static_cast<double>(std::max(m_worst, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

struct RunResult
{
    double appendPageMs = 0; // the slowest of the nine appends
    double logoMaxStallMs = 0;
    double scrollFrameP99Ms = 0;
    double scrollFrameMedianMs = 0;
    int logoRequests = 0;
};

void waitFor(const std::function<bool()>& condition, const char* what)
{
    if (!QTest::qWaitFor(condition, 30000)) {
        qFatal("gave up waiting for %s", what);
    }
}

RunResult runOnce(const std::vector<Logo>& logos)
{
    QDir(LogoCache::defaultDiskFolder()).removeRecursively();
    CoreFixture core;
    core.setApiKey(u"tmrr_bench"_s);

    FakeHttpServer logoHost;
    logoHost.setHandler([&logos](const RecordedRequest& request) {
        for (const Logo& logo : logos) {
            if (request.path() == logo.path) {
                return FakeHttpScript::response(200, logo.body,
                    {{"Content-Type", logo.type}, {"Cache-Control", "public, max-age=86400"}});
            }
        }
        return FakeHttpScript::response(404, "");
    });

    // Page n holds startups (n-1)*50 ...; startup i shows logo i % 50, also the records that come
    // without an icon, so the first page asks for all fifty.
    std::vector<QByteArray> bodies;
    for (int page = 1; page <= pages; ++page) {
        const int first = (page - 1) * pageSize;
        QByteArray body = "{\"data\":[";
        for (int i = first; i < first + pageSize; ++i) {
            QByteArray startup = SampleStartups::listStartupJson(i);
            const QByteArray icon
                = '"' + logoHost.url().toEncoded() + logos[static_cast<size_t>(i % logoCount)].path + '"';
            const QByteArray sampleIcon
                = "\"https://files.example.invalid/icons/startup-" + QByteArray::number(i) + ".png\"";
            const QByteArray withIcon = "\"icon\":" + icon;
            startup.replace(sampleIcon, icon).replace("\"icon\":null", withIcon);
            body += (i > first ? "," : "") + startup;
        }
        body += "],\"meta\":{\"total\":" + QByteArray::number(pages * pageSize)
            + ",\"page\":" + QByteArray::number(page)
            + ",\"limit\":50,\"hasMore\":" + (page < pages ? "true" : "false") + "}}";
        bodies.push_back(body);
    }
    core.trustServer.setHandler([&bodies](const RecordedRequest& request) {
        const int page = QUrlQuery(QString::fromLatin1(request.query())).queryItemValue(u"page"_s).toInt();
        return FakeHttpScript::json(200, bodies[static_cast<size_t>(std::clamp(page, 1, pages) - 1)]);
    });

    // The stopwatch of an append starts before any other observer of the list sees the change.
    QElapsedTimer appendClock;
    QObject::connect(
        &core.viewModel, &AppViewModel::startupsChanged, &core.viewModel, [&] { appendClock.start(); });

    StartupListView view(core.viewModel);
    auto* list = view.findChild<QListView*>(u"startupList"_s);
    view.resize(sidebarWidth, sidebarHeight);
    view.show();
    waitFor([&view] { return QTest::qWaitForWindowExposed(&view); }, "the sidebar to show");

    RunResult result;

    // First page, then every logo at once: a sidebar tall enough to show the fifty rows.
    view.applyFilters();
    waitFor([&] { return core.viewModel.startups().size() == pageSize && !core.viewModel.isLoading(); },
        "the first page");
    const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
    view.resize(sidebarWidth, sidebarHeight + rowHeight * (pageSize + 1));
    QCoreApplication::sendPostedEvents();
    list->doItemsLayout();
    StallMeter stall;
    stall.start();
    list->viewport()->repaint(); // asks for every logo
    waitFor([&] { return view.logoCache().pendingCount() == 0; }, "the logos");
    QTest::qWait(20); // the repaint that shows them
    result.logoMaxStallMs = stall.stop();
    result.logoRequests = static_cast<int>(logoHost.requests().size());
    view.resize(sidebarWidth, sidebarHeight);
    QTest::qWait(20);

    // Nine next pages, each timed from the change of the list to its next painted frame.
    std::vector<double> appends;
    for (int page = 2; page <= pages; ++page) {
        double elapsed = -1;
        const auto connection
            = QObject::connect(&core.viewModel, &AppViewModel::isLoadingChanged, list, [&](bool loading) {
                  if (loading) {
                      return;
                  }
                  QCoreApplication::sendPostedEvents();
                  list->doItemsLayout();
                  list->viewport()->repaint();
                  elapsed = static_cast<double>(appendClock.nsecsElapsed()) / 1e6;
              });
        view.loadNextPage();
        waitFor([&] { return elapsed >= 0; }, "a next page");
        QObject::disconnect(connection);
        appends.push_back(elapsed);
    }
    result.appendPageMs = *std::max_element(appends.begin(), appends.end());

    // Scroll the whole list once, frame by frame, from the top.
    QScrollBar* scroll = list->verticalScrollBar();
    scroll->setValue(0);
    QTest::qWait(20);
    std::vector<double> frames;
    QElapsedTimer frame;
    while (scroll->value() < scroll->maximum()) {
        frame.start();
        scroll->setValue(scroll->value() + scrollStep);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
    }
    result.scrollFrameP99Ms = percentile(frames, 0.99);
    result.scrollFrameMedianMs = median(frames);
    std::printf("run: rows=%lld logo_requests=%d appends_ms=[",
        static_cast<long long>(core.viewModel.startups().size()), result.logoRequests);
    for (size_t i = 0; i < appends.size(); ++i) {
        std::printf("%s%.2f", i ? " " : "", appends[i]);
    }
    std::printf("] logo_max_stall_ms=%.2f scroll_frames=%zu scroll_frame_ms_median=%.2f p99=%.2f\n",
        result.logoMaxStallMs, frames.size(), result.scrollFrameMedianMs, result.scrollFrameP99Ms);
    std::fflush(stdout);
    return result;
}

struct OrderResult
{
    double sortMs = 0; // median of the re-sorts
    double filterMs = 0; // median of the keystrokes
};

// 10,000 records in ten answers of a thousand (the client keeps at most 4 MiB of an answer), without
// logos: their cost is measured above.
OrderResult runSortFilter()
{
    constexpr int records = 10000;
    constexpr int perAnswer = 1000;
    CoreFixture core;
    core.setApiKey(u"tmrr_bench"_s);
    std::vector<QByteArray> bodies;
    for (int first = 0; first < records; first += perAnswer) {
        QByteArray body = "{\"data\":[";
        for (int i = first; i < first + perAnswer; ++i) {
            QByteArray startup = SampleStartups::listStartupJson(i);
            const QByteArray icon
                = "\"https://files.example.invalid/icons/startup-" + QByteArray::number(i) + ".png\"";
            startup.replace(icon, "null");
            body += (i > first ? "," : "") + startup;
        }
        body += "],\"meta\":{\"total\":" + QByteArray::number(records)
            + ",\"page\":1,\"limit\":50,\"hasMore\":" + (first + perAnswer < records ? "true" : "false")
            + "}}";
        bodies.push_back(body);
    }
    core.trustServer.setHandler([&bodies](const RecordedRequest& request) {
        const int page = QUrlQuery(QString::fromLatin1(request.query())).queryItemValue(u"page"_s).toInt();
        return FakeHttpScript::json(
            200, bodies[static_cast<size_t>(std::clamp(page, 1, static_cast<int>(bodies.size())) - 1)]);
    });

    StartupListView view(core.viewModel);
    auto* list = view.findChild<QListView*>(u"startupList"_s);
    auto* filter = view.findChild<QLineEdit*>(u"listFilterField"_s);
    view.resize(sidebarWidth, sidebarHeight);
    view.show();
    waitFor([&view] { return QTest::qWaitForWindowExposed(&view); }, "the sidebar to show");
    view.applyFilters();
    waitFor([&] { return !core.viewModel.isLoading() && core.viewModel.startups().size() == perAnswer; },
        "the first thousand records");
    while (core.viewModel.hasMorePages()) {
        view.loadNextPage();
        waitFor([&] { return core.viewModel.isLoading(); }, "a next answer to start");
        waitFor([&] { return !core.viewModel.isLoading(); }, "a next answer");
    }
    if (core.viewModel.startups().size() != records) {
        qFatal("loaded %lld records", static_cast<long long>(core.viewModel.startups().size()));
    }
    const auto paint = [list] {
        QCoreApplication::sendPostedEvents();
        list->doItemsLayout();
        list->viewport()->repaint();
    };
    paint();

    // Each key from the one before, twice round: the first round also works out the names' keys.
    using Key = StartupProxyModel::SortKey;
    const Key keys[] = {Key::Revenue30d, Key::Mrr, Key::Growth, Key::Customers, Key::Name, Key::ServerOrder};
    std::vector<double> sorts;
    QElapsedTimer clock;
    for (int round = 0; round < 2; ++round) {
        for (const Key key : keys) {
            clock.start();
            view.setOrder(key, StartupProxyModel::naturalOrder(key));
            paint();
            sorts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
    }

    // Typed into the filter while sorted by MRR, one key at a time, then taken back.
    view.setOrder(Key::Mrr, Qt::DescendingOrder);
    paint();
    filter->setFocus();
    std::vector<double> keystrokes;
    const QString typed = u"teams 12"_s;
    const auto timed = [&](const std::function<void()>& press) {
        clock.start();
        press();
        paint();
        keystrokes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    };
    for (const QChar c : typed) {
        timed([&] { QTest::keyClicks(filter, QString(c)); });
    }
    for (qsizetype i = 0; i < typed.size(); ++i) {
        timed([&] { QTest::keyClick(filter, Qt::Key_Backspace); });
    }

    std::printf("order: rows=%lld sort_ms=[", static_cast<long long>(core.viewModel.startups().size()));
    for (size_t i = 0; i < sorts.size(); ++i) {
        std::printf("%s%.2f", i ? " " : "", sorts[i]);
    }
    std::printf("] keystroke_ms=[");
    for (size_t i = 0; i < keystrokes.size(); ++i) {
        std::printf("%s%.2f", i ? " " : "", keystrokes[i]);
    }
    std::printf("]\n");
    std::fflush(stdout);
    return {median(sorts), median(keystrokes)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuarnelApp::prepareRendering();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    const std::vector<Logo> logos = makeLogos();
    qint64 bytes = 0;
    for (const Logo& logo : logos) {
        bytes += logo.body.size();
    }
    std::printf("logos: %d files, %lld KiB (png %lld KiB, ico %lld KiB, svg %lld KiB each, first of each)\n",
        logoCount, static_cast<long long>(bytes / 1024), static_cast<long long>(logos[0].body.size() / 1024),
        static_cast<long long>(logos[2].body.size() / 1024),
        static_cast<long long>(logos[3].body.size() / 1024));

    std::vector<double> append;
    std::vector<double> stall;
    std::vector<double> scroll;
    for (int run = 0; run < runs; ++run) {
        const RunResult result = runOnce(logos);
        append.push_back(result.appendPageMs);
        stall.push_back(result.logoMaxStallMs);
        scroll.push_back(result.scrollFrameP99Ms);
    }
    std::vector<double> sort;
    std::vector<double> filter;
    for (int run = 0; run < runs; ++run) {
        const OrderResult result = runSortFilter();
        sort.push_back(result.sortMs);
        filter.push_back(result.filterMs);
    }
    std::printf("min: append_page_ms=%.2f logo_max_stall_ms=%.2f scroll_frame_ms_p99=%.2f sort_ms=%.2f "
                "filter_ms=%.2f\n",
        *std::min_element(append.begin(), append.end()), *std::min_element(stall.begin(), stall.end()),
        *std::min_element(scroll.begin(), scroll.end()), *std::min_element(sort.begin(), sort.end()),
        *std::min_element(filter.begin(), filter.end()));
    std::printf("list_scroll: append_page_ms=%.2f logo_max_stall_ms=%.2f scroll_frame_ms_p99=%.2f "
                "sort_ms=%.2f filter_ms=%.2f\n",
        median(append), median(stall), median(scroll), median(sort), median(filter));
    return 0;
}
