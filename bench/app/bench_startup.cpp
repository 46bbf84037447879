// Cold start and memory of the whole application, under Xvfb (which the benchmark starts): the
// time from process start to the first painted main window against a minimal Qt Widgets window
// measured in the same run, and the proportional memory (PSS) of the process tree — the app and
// its web engine helpers — idle after start and with one finished 30 KB analysis on screen.
// Every run starts from a throw-away profile (preferences, caches, a private credential store).
//
//   bench_startup [runs]      default 5
#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "MonotonicClock.h"
#include "ProcessTree.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

double pssMegabytes(qint64 root, bool breakdown = false)
{
    qint64 kilobytes = 0;
    for (const qint64 pid : ProcessTree::members(root)) {
        qint64 own = 0;
        QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:")) {
                own = line.mid(4).trimmed().split(' ').first().toLongLong();
            }
        }
        kilobytes += own;
        if (breakdown) {
            QFile command(u"/proc/%1/cmdline"_s.arg(pid));
            const QByteArray name
                = command.open(QIODevice::ReadOnly) ? command.readAll().replace('\0', ' ') : QByteArray();
            std::fprintf(
                stderr, "  %8.1f MB  %s\n", static_cast<double>(own) / 1024.0, name.left(140).constData());
        }
    }
    return static_cast<double>(kilobytes) / 1024.0;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void settle(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

// One probe run in a fresh profile; the servers the profile points at belong to this process.
class Probe
{
public:
    Probe(const QString& probePath, const QString& mode, const QString& display, const QUrl& trust,
        const QUrl& model)
    {
        QDir(m_profile.path()).mkpath(u"config/Quarnel"_s);
        QFile preferences(m_profile.filePath(u"config/Quarnel/Quarnel.conf"_s));
        if (preferences.open(QIODevice::WriteOnly)) {
            preferences.write("[General]\ntrustMRRBaseURL=" + trust.toEncoded()
                + "\nollamaBaseURL=" + model.toEncoded() + "\nappLanguage=zh\n");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, m_profile.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_profile.filePath(u"cache"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_profile.filePath(u"data"_s));
        // Chromium refuses to run as root with its sandbox; only the benchmark's own runs do so.
        if (geteuid() == 0) {
            environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_started = monotonicNanoseconds();
        m_process.start(probePath, {mode});
    }

    ~Probe()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The first line starting with `word`, or nothing within the time.
    std::optional<QByteArray> waitForLine(const QByteArray& word, int timeoutMs)
    {
        std::optional<QByteArray> found;
        waitFor(
            [&] {
                while (m_process.canReadLine()) {
                    const QByteArray line = m_process.readLine().trimmed();
                    if (line.startsWith(word)) {
                        found = line;
                    }
                }
                return found.has_value() || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    std::optional<double> firstPaintMilliseconds()
    {
        const std::optional<QByteArray> line = waitForLine("painted", 30000);
        if (!line) {
            return std::nullopt;
        }
        return static_cast<double>(line->mid(8).toLongLong() - m_started) / 1e6;
    }

    double pss(bool breakdown = false) const { return pssMegabytes(m_process.processId(), breakdown); }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    qint64 m_started = 0;
};

struct Figures
{
    QList<double> values;

    double min() const { return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double median() const
    {
        if (values.isEmpty()) {
            return 0;
        }
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Starts Xvfb on a free display; the display name, or nothing.
std::optional<QString> startXvfb(QProcess& xvfb)
{
    for (int number = 90; number < 140; ++number) {
        if (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))
            || QFile::exists(u"/tmp/.X%1-lock"_s.arg(number))) {
            continue;
        }
        const QString display = u":%1"_s.arg(number);
        xvfb.start(u"Xvfb"_s, {display, u"-screen"_s, u"0"_s, u"1600x1000x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (waitFor(
                [&] {
                    return QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))
                        || xvfb.state() == QProcess::NotRunning;
                },
                10000)
            && xvfb.state() == QProcess::Running) {
            return display;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // The probes need a credential store: the benchmark runs in a private D-Bus session with a
    // throw-away keyring, never the user's.
    if (qEnvironmentVariable("QUARNEL_BENCH_SESSION") != u"1"_s) {
        const QByteArray keyring = QByteArray(QUARNEL_SOURCE_DIR) + "/scripts/with-keyring";
        QByteArrayList arguments {
            "dbus-run-session", "--", keyring, "env", "QUARNEL_BENCH_SESSION=1", argv[0]};
        for (int i = 1; i < argc; ++i) {
            arguments.append(argv[i]);
        }
        std::vector<char*> raw;
        for (QByteArray& argument : arguments) {
            raw.push_back(argument.data());
        }
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        std::perror("dbus-run-session");
        return 1;
    }

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString probe = QCoreApplication::applicationDirPath() + u"/startup_probe"_s;

    QProcess xvfb;
    const std::optional<QString> display = startXvfb(xvfb);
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
