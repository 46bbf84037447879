// How fast a streamed answer reaches the screen: a 30 KB Markdown answer (code blocks, a table) as
// 5,000 chunks from a loopback stand-in through the real OllamaManager, AppViewModel and
// AIInsightCard into the renderer page, as fast as the stand-in can send them. The card's web view
// is ready before the flood starts, so page loading is not part of the figures.
//
// For each round: chunks/s from the flood's start until the page's DOM holds the whole answer, the
// longest gap between two ticks of a 1 ms timer on the GUI thread meanwhile, and the time from the
// last chunk to the final rendering; the same for one render call per chunk (no pacing) in the
// same run. The summary line gives the medians.
//
// bench_live_render [ROUNDS]   (default 5; runs on the offscreen platform unless told otherwise)
#include "ModelStream.h"
#include "PageBench.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "StreamServer.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int chunkCount = 5000;
constexpr qsizetype answerBytes = qsizetype(30) * 1024;
const QString endMark = u"END-OF-ANSWER-7f3a"_s;

// Sets the page's title once its content holds the mark that ends the answer.
const QString watchSource = uR"JS(
document.addEventListener('DOMContentLoaded', () => {
    const content = document.getElementById('content');
    if (!content) return;
    new MutationObserver(() => {
        if (content.textContent.includes('%1')) document.title = 'complete';
    }).observe(content, { childList: true, subtree: true, characterData: true });
});
)JS"_s;

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(timeoutMs)) {
            loop.quit();
        }
    });
    poll.start(1);
    if (!done()) {
        loop.exec();
    }
    return done();
}

struct Round
{
    double chunksPerSecond = 0;
    double maxStallMs = 0;
    double finalRenderMs = 0;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Bench
{
public:
    Bench(const QStringList& pieces, StreamServer& server)
        : m_pieces(pieces)
        , m_server(server)
    {
        m_core.useModelServer(server.port());
        m_window.resize(720, 900);
        m_window.show();
    }

    // One analysis through a fresh card; nullopt when something did not happen in time.
    std::optional<Round> run(MarkdownWebView::Pacing pacing)
    {
        const QString slug = SampleStartups::detailStartup().slug;
        auto* card = new AIInsightCard(SampleStartups::detailStartup(), m_core.viewModel, &m_window);
        card->setRenderPacing(pacing);
        card->resize(m_window.width(), 800);
        card->show();
        const auto cleanup = qScopeGuard([card] { delete card; });

        int chunks = 0;
        QElapsedTimer clock;
        qint64 lastChunkNs = -1;
        QObject::connect(
            &m_core.viewModel, &AppViewModel::aiInsightChanged, card, [&](const QString& changed) {
                if (changed == slug) {
                    ++chunks;
                }
            });
        QObject::connect(&m_core.viewModel, &AppViewModel::analysisRunningChanged, card,
            [&](const QString&, bool running) {
                if (!running && clock.isValid()) {
                    lastChunkNs = clock.nsecsElapsed();
                }
            });

        // The first chunk makes the card show its web view; the flood starts once its page is ready.
        m_core.viewModel.generateAnalysis();
        MarkdownWebView* view = nullptr;
        if (!runUntil([&] {
                view = card->findChild<MarkdownWebView*>();
                return view && view->isReady();
            })) {
            std::fprintf(stderr, "the page did not get ready\n");
            return std::nullopt;
        }
        QWebEnginePage* page = view->findChild<QWebEngineView*>()->page();
        chunks = 0;

        // The watchdog: the longest gap between two ticks while the answer streams and renders.
        qint64 previousTickNs = 0;
        qint64 maxGapNs = 0;
        qint64 completeNs = -1;
        QTimer watchdog;
        watchdog.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watchdog, &QTimer::timeout, card, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxGapNs = std::max(maxGapNs, now - previousTickNs);
            previousTickNs = now;
            if (completeNs < 0 && page->title() == "complete"_L1) {
                completeNs = now;
            }
        });

        clock.start();
        watchdog.start(1);
        m_server.release();
        if (!runUntil([&] { return completeNs >= 0; })) {
            std::fprintf(stderr, "the page never showed the whole answer (%d chunks arrived)\n", chunks);
            return std::nullopt;
        }
        watchdog.stop();
        if (m_core.viewModel.aiInsight(slug) != m_pieces.join(QString()) || lastChunkNs < 0) {
            std::fprintf(stderr, "the analysis is not the answer sent (%d changes)\n", chunks);
            return std::nullopt;
        }
        Round round;
        round.chunksPerSecond = double(m_pieces.size() - 1) / (double(completeNs) / 1e9);
        round.maxStallMs = double(maxGapNs) / 1e6;
        round.finalRenderMs = double(completeNs - lastChunkNs) / 1e6;
        return round;
    }

private:
    QStringList m_pieces;
    StreamServer& m_server;
    PageBench::Core m_core;
    QWidget m_window;
};

} // namespace

int main(int argc, char** argv)
{
    PageBench::prepare();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTextStream out(stdout);

    const QString answer = SampleAnswer::markdown(answerBytes) + u"\n\n全文完 "_s + endMark + u"\n"_s;
    const QStringList pieces = SampleAnswer::pieces(answer, chunkCount);
    const QList<QByteArray> lines = ModelStream::generateLines(pieces); // the pieces and the final line
    QByteArray opening
        = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n"
        + PageBench::chunkFrame(lines.first());
    QByteArray rest;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        rest += PageBench::chunkFrame(lines[i]);
    }
    rest += "0\r\n\r\n";
    StreamServer server(opening, rest);

    PageBench::installPageScript(u"bench-watch"_s, watchSource.arg(endMark));

    out << "answer: " << answer.toUtf8().size() << " bytes in " << pieces.size() << " chunks, "
        << rest.size() + opening.size() << " bytes on the wire; " << rounds << " rounds of each form\n";
    out.flush();

    Bench bench(pieces, server);
    QList<double> paced, pacedStall, pacedFinal, literal, literalStall, literalFinal;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<Round> a = bench.run(MarkdownWebView::Pacing::PerFrame);
        const std::optional<Round> b = bench.run(MarkdownWebView::Pacing::PerChange);
        if (!a || !b) {
            return 1;
        }
        paced.append(a->chunksPerSecond);
        pacedStall.append(a->maxStallMs);
        pacedFinal.append(a->finalRenderMs);
        literal.append(b->chunksPerSecond);
        literalStall.append(b->maxStallMs);
        literalFinal.append(b->finalRenderMs);
        out << "round " << i + 1 << ": paced " << qRound(a->chunksPerSecond) << " chunks/s, stall "
            << a->maxStallMs << " ms, final " << a->finalRenderMs << " ms; one render per chunk "
            << qRound(b->chunksPerSecond) << " chunks/s, stall " << b->maxStallMs << " ms, final "
            << b->finalRenderMs << " ms\n";
        out.flush();
    }
    out << "min: paced " << qRound(*std::min_element(paced.cbegin(), paced.cend()))
        << " chunks/s, one render per chunk " << qRound(*std::min_element(literal.cbegin(), literal.cend()))
        << " chunks/s; max stall paced " << *std::max_element(pacedStall.cbegin(), pacedStall.cend())
        << " ms, per chunk " << *std::max_element(literalStall.cbegin(), literalStall.cend()) << " ms\n";
    const double speedup = median(literal) > 0 ? median(paced) / median(literal) : 0;
    out << "live_render: chunks_per_s=" << qRound(median(paced))
        << " max_stall_ms=" << QString::number(median(pacedStall), 'f', 1)
        << " final_render_ms=" << QString::number(median(pacedFinal), 'f', 1)
        << " literal_chunks_per_s=" << qRound(median(literal))
        << " speedup_vs_literal=" << QString::number(speedup, 'f', 2) << "\n";
    return 0;
}
