// What a streamed answer costs the machine, and whether a huge one freezes the window.
//
// CPU: a 30 KB Markdown answer in 12,000 pieces at 600 pieces a second (a model's pace) from a
// loopback stand-in through the real OllamaManager, AppViewModel and AIInsightCard into the
// renderer page, on the offscreen platform. The processor time (user + system) of the whole process
// tree, the web engine's processes included and the stand-in's own thread left out, from the first
// paced piece until the page is final, as a percentage of one core over that wall time. Each round
// measures the page rendering incrementally, then the same stream with the page forced to full
// renders, then incrementally with the answer left undrawn (in the page, not displayed), in that
// order. The undrawn round is the floor the page's rendering cannot go under: receiving, parsing
// and handing over the text, without the engine's layout, paint and frames.
//
// Big: a 1 MB answer in 100,000 pieces as fast as the stand-in can send them; the longest gap
// between two ticks of a 1 ms timer on the GUI thread from the first piece until the page is final,
// the time from the first piece to the final page, and from the stream's end to the final page.
// The second alone misleads: a window that reads the stream faster ends it sooner, while the page
// is still rendering, so it grows as the whole gets shorter.
//
// The card's page is ready before a stream starts, so loading it is not part of the figures. The
// summary line gives the medians of the rounds.
//
// bench_stream_cpu [ROUNDS]   (default 3)
#include "ModelStream.h"
#include "PageBench.h"
#include "ProcessTree.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "StreamServer.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using std::chrono::nanoseconds;

namespace {

constexpr qsizetype smallBytes = qsizetype(30) * 1024;
constexpr int smallPieces = 12000;
constexpr int piecesPerSecond = 600;
constexpr qsizetype bigBytes = qsizetype(1024) * 1024;
constexpr int bigPieces = 100000;
const QString endMark = u"END-OF-ANSWER-7f3a"_s;

// Sets the page's title to "final" once the stream has ended and the last block holds the mark that
// ends the answer. It reads only the last block: reading the whole page per change would cost as
// much as the rendering measured.
const QString watchSource = uR"JS(
document.addEventListener('DOMContentLoaded', () => {
    const content = document.getElementById('content');
    if (!content) return;
    const check = () => {
        const last = content.lastElementChild;
        if (!document.body.classList.contains('streaming') && last && last.textContent.includes('%1')) {
            document.title = 'final';
        }
    };
    new MutationObserver(check).observe(document.body, { attributes: true, childList: true, subtree: true, characterData: true });
});
)JS"_s;

const QByteArray responseHead
    = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n";

// The answer's pieces as the server writes them: each line one chunk, the last also ending the body.
QList<QByteArray> framedLines(const QStringList& pieces)
{
    QList<QByteArray> framed;
    for (const QByteArray& line : ModelStream::generateLines(pieces)) {
        framed.append(PageBench::chunkFrame(line));
    }
    framed.last() += "0\r\n\r\n";
    return framed;
}

// Runs the event loop until `done` holds, checking every `everyMs`; false after `timeoutMs`. Only
// for the waits outside the measured spans.
bool pollUntil(const std::function<bool()>& done, int timeoutMs = 60000, int everyMs = 10)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(timeoutMs)) {
            loop.quit();
        }
    });
    poll.start(everyMs);
    if (!done()) {
        loop.exec();
    }
    return done();
}

nanoseconds treeCpuTime()
{
    const QList<nanoseconds> times = ProcessTree::cpuTimes(ProcessTree::members(getpid()));
    return std::accumulate(times.cbegin(), times.cend(), nanoseconds(0));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum class Drawing { Incremental, Full, Undrawn };

struct BigRound
{
    double maxStallMs = 0;
    double finalMs = 0;
    double totalMs = 0;
};

class Bench
{
public:
    Bench()
    {
        // As in the detail pane: the card in a scroll area that follows the end of the answer.
        m_area.setWidgetResizable(true);
        auto* column = new QWidget;
        m_column = new QVBoxLayout(column);
        m_column->addStretch();
        m_area.setWidget(column);
        QScrollBar* bar = m_area.verticalScrollBar();
        QObject::connect(
            bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) { bar->setValue(maximum); });
        m_area.resize(720, 900);
        m_area.show();
    }

    // The card of a new analysis from `server`, its page ready for the rest of the stream.
    AIInsightCard* startCard(StreamServer& server, bool fullRendering)
    {
        m_core.useModelServer(server.port());
        auto* card = new AIInsightCard(SampleStartups::detailStartup(), m_core.viewModel);
        m_column->insertWidget(0, card);
        m_core.viewModel.generateAnalysis();
        MarkdownWebView* view = nullptr;
        if (!pollUntil([&] {
                view = card->findChild<MarkdownWebView*>();
                return view && view->isReady();
            })) {
            delete card;
            return nullptr;
        }
        view->setFullRendering(fullRendering);
        return card;
    }

    // Waits for the page of `card` to be final; false after two minutes.
    static bool waitUntilFinal(AIInsightCard& card)
    {
        QWebEnginePage* page = card.findChild<QWebEngineView*>()->page();
        QEventLoop loop;
        QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&loop](const QString& title) {
            if (title == "final"_L1) {
                loop.quit();
            }
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (page->title() != "final"_L1) {
            loop.exec();
        }
        return page->title() == "final"_L1;
    }

    // Lets the processes of a page that went end before the next measurement.
    static void settle()
    {
        const qsizetype before = ProcessTree::members(getpid()).size();
        pollUntil([&] { return ProcessTree::members(getpid()).size() < before; }, 2000, 100);
        QElapsedTimer quiet;
        quiet.start();
        pollUntil([&] { return quiet.hasExpired(500); });
    }

    // Keeps the answer out of the page's layout. Set through the style object, which the page's
    // content policy allows where it refuses a style sheet or attribute.
    static bool hideContent(AIInsightCard& card)
    {
        QWebEnginePage* page = card.findChild<QWebEngineView*>()->page();
        std::optional<bool> hidden;
        page->runJavaScript(u"(() => { const c = document.getElementById('content'); "
                            "if (!c) return false; c.style.display = 'none'; return true; })()"_s,
            [&hidden](const QVariant& result) { hidden = result.toBool(); });
        pollUntil([&] { return hidden.has_value(); });
        return hidden.value_or(false);
    }

    // The percentage of one core the whole tree used while `pieces` streamed at a model's pace.
    std::optional<double> cpuRound(const QList<QByteArray>& pieces, Drawing drawing)
    {
        StreamServer server(responseHead + pieces.first(), QByteArray());
        AIInsightCard* card = startCard(server, drawing == Drawing::Full);
        if (!card) {
            std::fprintf(stderr, "the page did not get ready\n");
            return std::nullopt;
        }
        const auto cleanup = qScopeGuard([card] { delete card; });
        if (drawing == Drawing::Undrawn && !hideContent(*card)) {
            std::fprintf(stderr, "the page's content could not be hidden\n");
            return std::nullopt;
        }

        const nanoseconds cpuBefore = treeCpuTime() - server.cpuTime();
        QElapsedTimer wall;
        wall.start();
        server.releasePaced(pieces.mid(1), piecesPerSecond);
        if (!waitUntilFinal(*card)) {
            std::fprintf(stderr, "the page was never final\n");
            return std::nullopt;
        }
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const nanoseconds used = treeCpuTime() - server.cpuTime() - cpuBefore;
        return 100.0 * std::chrono::duration<double>(used).count() / seconds;
    }

    // The longest stall of the GUI thread and the time to the final page for a flood of `pieces`.
    std::optional<BigRound> bigRound(const QList<QByteArray>& pieces)
    {
        QByteArray rest;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            rest += pieces.at(i);
        }
        StreamServer server(responseHead + pieces.first(), rest);
        AIInsightCard* card = startCard(server, false);
        if (!card) {
            std::fprintf(stderr, "the page did not get ready\n");
            return std::nullopt;
        }
        const auto cleanup = qScopeGuard([card] { delete card; });

        QElapsedTimer clock;
        qint64 endNs = -1;
        QObject::connect(&m_core.viewModel, &AppViewModel::analysisRunningChanged, card,
            [&](const QString&, bool running) {
                if (!running) {
                    endNs = clock.nsecsElapsed();
                }
            });
        qint64 previousTickNs = 0;
        qint64 maxGapNs = 0;
        QTimer watchdog;
        watchdog.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watchdog, &QTimer::timeout, card, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxGapNs = std::max(maxGapNs, now - previousTickNs);
            previousTickNs = now;
        });
        clock.start();
        watchdog.start(1);
        server.release();
        if (!waitUntilFinal(*card) || endNs < 0) {
            std::fprintf(stderr, "the big answer was never final\n");
            return std::nullopt;
        }
        const qint64 finalNs = clock.nsecsElapsed();
        return BigRound {double(maxGapNs) / 1e6, double(finalNs - endNs) / 1e6, double(finalNs) / 1e6};
    }

private:
    PageBench::Core m_core;
    QScrollArea m_area;
    QVBoxLayout* m_column = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    PageBench::prepare();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QTextStream out(stdout);

    PageBench::installPageScript(u"bench-watch"_s, watchSource.arg(endMark));

    const auto answer = [](qsizetype bytes) -> QString {
        return SampleAnswer::markdown(bytes) + u"\n\n全文完 "_s + endMark + u"\n"_s;
    };
    const QString small = answer(smallBytes);
    const QString big = answer(bigBytes);
    const QList<QByteArray> smallLines = framedLines(SampleAnswer::pieces(small, smallPieces));
    const QList<QByteArray> bigLines = framedLines(SampleAnswer::pieces(big, bigPieces));
    out << "small: " << small.toUtf8().size() << " bytes in " << smallPieces << " pieces at "
        << piecesPerSecond << " a second; big: " << big.toUtf8().size() << " bytes in " << bigPieces
        << " pieces at full speed; " << rounds << " rounds\n";
    out.flush();

    Bench bench;
    QList<double> incremental, full, undrawn, ratio, stall, finalMs, totalMs;
    for (int i = 0; i < rounds; ++i) {
        Bench::settle();
        const std::optional<double> a = bench.cpuRound(smallLines, Drawing::Incremental);
        Bench::settle();
        const std::optional<double> b = bench.cpuRound(smallLines, Drawing::Full);
        Bench::settle();
        const std::optional<double> u = bench.cpuRound(smallLines, Drawing::Undrawn);
        Bench::settle();
        const std::optional<BigRound> c = bench.bigRound(bigLines);
        if (!a || !b || !u || !c) {
            return 1;
        }
        incremental.append(*a);
        full.append(*b);
        undrawn.append(*u);
        ratio.append(*a > 0 ? *b / *a : 0);
        stall.append(c->maxStallMs);
        finalMs.append(c->finalMs);
        totalMs.append(c->totalMs);
        out << "round " << i + 1 << ": incremental " << QString::number(*a, 'f', 1) << "% of a core, full "
            << QString::number(*b, 'f', 1) << "%, undrawn " << QString::number(*u, 'f', 1)
            << "%; big: longest stall " << QString::number(c->maxStallMs, 'f', 1) << " ms, "
            << QString::number(c->totalMs, 'f', 1) << " ms to the final page, "
            << QString::number(c->finalMs, 'f', 1) << " ms of it after the stream\n";
        out.flush();
    }
    // The summary line stays last and as it was; the floor goes on the line before it.
    out << "undrawn_core_pct=" << QString::number(median(undrawn), 'f', 1)
        << " (the same stream, the answer not drawn)\n";
    out << "big_total_ms=" << QString::number(median(totalMs), 'f', 1)
        << " (the big answer from its first piece to the final page)\n";
    out << "stream_cpu: incremental_core_pct=" << QString::number(median(incremental), 'f', 1)
        << " full_core_pct=" << QString::number(median(full), 'f', 1)
        << " ratio=" << QString::number(median(ratio), 'f', 2)
        << " big_max_stall_ms=" << QString::number(median(stall), 'f', 1)
        << " big_final_ms=" << QString::number(median(finalMs), 'f', 1) << "\n";
    return 0;
}
