// Cold start and memory of the whole application, under Xvfb (which the benchmark starts): the
// time from process start to the first painted main window against a minimal Qt Widgets window
// measured in the same run, and the proportional memory (PSS) of the process tree — the app and
// its web engine helpers — idle after start and with one finished 30 KB analysis on screen.
// Every run starts from a throw-away profile (preferences, caches, a private credential store).
//
//   bench_startup [runs]      default 5
#include "AppProbe.h"
#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

using AppProbe::Figures;
using AppProbe::Probe;
using AppProbe::settle;

int main(int argc, char** argv)
{
    AppProbe::reexecInPrivateSession(argc, argv);

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString probe = QCoreApplication::applicationDirPath() + u"/startup_probe"_s;

    QProcess xvfb;
    const std::optional<QString> display = AppProbe::startXvfb(xvfb);
    if (!display) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }

    FakeHttpServer trust;
    trust.setHandler(
        [](const RecordedRequest&) { return FakeHttpScript::json(200, SampleStartups::singleBody()); });
    FakeHttpServer model;
    const QString answer = SampleAnswer::markdown(qsizetype(30) * 1024);
    model.setHandler([&answer](const RecordedRequest&) {
        return ModelStream::generateStreamScript(SampleAnswer::pieces(answer, 600));
    });

    Figures appPaint;
    Figures baselinePaint;
    Figures idlePss;
    Figures analysisPss;
    for (int run = 0; run < runs; ++run) {
        {
            Probe baseline(probe, u"baseline"_s, *display, trust.url(), model.url());
            if (const std::optional<double> ms = baseline.firstPaintMilliseconds()) {
                baselinePaint.values.append(*ms);
            }
        }
        {
            Probe app(probe, u"app"_s, *display, trust.url(), model.url());
            if (const std::optional<double> ms = app.firstPaintMilliseconds()) {
                appPaint.values.append(*ms);
                // Idle: the key has loaded, nothing else is going on.
                settle(2000);
                idlePss.values.append(app.pss(run == 0));
            }
        }
        {
            Probe app(probe, u"analysis"_s, *display, trust.url(), model.url());
            if (app.waitForLine("shown", 60000)) {
                settle(1000);
                analysisPss.values.append(app.pss(run == 0));
            }
        }
        std::fprintf(stderr,
            "run %d: first_paint_ms=%.1f baseline_first_paint_ms=%.1f idle_pss_mb=%.1f "
            "analysis_pss_mb=%.1f\n",
            run + 1, appPaint.values.value(run), baselinePaint.values.value(run), idlePss.values.value(run),
            analysisPss.values.value(run));
    }
    xvfb.terminate();
    xvfb.waitForFinished();

    if (appPaint.values.size() != runs || baselinePaint.values.size() != runs
        || analysisPss.values.size() != runs) {
        std::fprintf(stderr, "some runs failed\n");
        return 1;
    }
    std::printf(
        "min:    first_paint_ms=%.1f baseline_first_paint_ms=%.1f idle_pss_mb=%.1f analysis_pss_mb=%.1f\n",
        appPaint.min(), baselinePaint.min(), idlePss.min(), analysisPss.min());
    std::printf(
        "median: first_paint_ms=%.1f baseline_first_paint_ms=%.1f idle_pss_mb=%.1f analysis_pss_mb=%.1f\n",
        appPaint.median(), baselinePaint.median(), idlePss.median(), analysisPss.median());
    std::printf("startup: first_paint_ms=%.1f baseline_first_paint_ms=%.1f ratio=%.2f idle_pss_mb=%.1f "
                "analysis_pss_mb=%.1f\n",
        appPaint.median(), baselinePaint.median(), appPaint.median() / baselinePaint.median(),
        idlePss.median(), analysisPss.median());
    return 0;
}
