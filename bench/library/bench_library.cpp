// The library at a heavy user's size: 10,000 analyses over 2,000 startups (answers of 8 to 30 KB
// with their reasoning, as a local model writes them), in a throw-away folder.
//   save_ms_p99  a 30 KB answer, after 6 KB of reasoning, saved while it streams as the recorder
//                does it (begun, then about every 2 s of text, then ended): the 99th percentile of
//                one save on the calling thread, over 40 such runs
//   append_ms_30k, append_ms_3m  one progressive save of what a model writes in 2 s (4,400
//                characters) added to an answer of 30 KB and of 3 MB: the median of 21 each. The
//                line before it gives, for comparison, a save that rewrites the whole answer.
//   open_ms      a new process opens the file (driver load, checks, schema step): median of 7
//   list_ms      the list of every entry for the library view: median of 15 in one process (the
//                first reads and decodes every record; later ones find them decoded)
//   start_delta_ms  the app's first paint with that library in its data folder minus with an empty
//                one, measured in the same run: the median difference of 15 pairs of starts (under
//                Xvfb, in a private D-Bus session with a throw-away keyring, as the startup
//                benchmark does); n/a in a build without the app
// The last line is "library: save_ms_p99=… append_ms_30k=… append_ms_3m=… open_ms=… list_ms=…
// start_delta_ms=…"; the lines before it give the spread and, for comparison, what a full check of
// the file costs.
//
//   bench_library                 the whole benchmark
//   bench_library --open FOLDER   (used by the benchmark) opens the library in FOLDER once

#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "library/AnalysisLibrary.h"

#ifdef QUARNEL_STARTUP_PROBE
#include "AppProbe.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int startupCount = 2000;
constexpr int analysisCount = 10000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty()) {
        return 0;
    }
    const auto index = static_cast<qsizetype>(std::lround(fraction * double(values.size() - 1)));
    return values.at(std::min(index, values.size() - 1));
}

double millisecondsOf(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    if (!work()) {
        std::fprintf(stderr, "a library call failed\n");
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

RunSettings settings()
{
    return RunSettings {u"qwen3:8b"_s, u"zh"_s, u"on"_s, {{u"num_ctx"_s, 8192}, {u"temperature"_s, 0.6}}};
}

QJsonObject statistics(int i)
{
    return {{u"done_reason"_s, u"stop"_s}, {u"eval_count"_s, 3000 + i % 4000},
        {u"eval_duration"_s, 60000000000LL + i}, {u"prompt_eval_count"_s, 900},
        {u"load_duration"_s, 20000000LL}, {u"total_duration"_s, 65000000000LL}};
}

bool fill(AnalysisLibrary& library)
{
    const QString answer = SampleAnswer::markdown(qsizetype(30) * 1024);
    const QString reasoning = SampleAnswer::markdown(qsizetype(6) * 1024);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-365);
    for (int i = 0; i < analysisCount; ++i) {
        const Startup record = SampleStartups::listStartup(i % startupCount);
        const LibraryResult<qint64> begun
            = library.beginRun(RunStart {record, settings(), start.addSecs(qint64(i) * 3000)});
        const qsizetype length = 8 * 1024 + (i * 7919) % (22 * 1024);
        const RunEnd end {RunOutcome::Finished, {}, statistics(i),
            {answer.left(length / 3), reasoning.left(length / 12)}}; // about `length` bytes of UTF-8
        if (!begun.ok() || !library.finishRun(begun.value(), end).ok()) {
            return false;
        }
    }
    return true;
}

// One run saved as the recorder saves it: a save about every 2 s of a model's output.
QList<double> streamedRun(AnalysisLibrary& library, int run)
{
    const QString answer = SampleAnswer::markdown(qsizetype(30) * 1024);
    const QString reasoning = SampleAnswer::markdown(qsizetype(6) * 1024);
    QList<double> saves;
    qint64 id = 0;
    saves.append(millisecondsOf([&] {
        const LibraryResult<qint64> begun = library.beginRun(
            RunStart {SampleStartups::listStartup(run * 37 % startupCount), settings(), {}});
        id = begun.ok() ? begun.value() : 0;
        return begun.ok();
    }));
    // Each save adds what came since the one before, as the recorder does.
    const auto sliceOf = [](const QString& text, int count, int i) {
        return text.sliced(
            text.size() * (i - 1) / count, text.size() * i / count - text.size() * (i - 1) / count);
    };
    const int reasoningSaves = 3;
    for (int i = 1; i <= reasoningSaves; ++i) {
        const QString part = sliceOf(reasoning, reasoningSaves, i);
        saves.append(millisecondsOf([&] {
            return library.saveProgress(id, {std::nullopt, part}, TextWrite::Append).ok();
        }));
    }
    const int answerSaves = 27;
    for (int i = 1; i < answerSaves; ++i) {
        const QString part = sliceOf(answer, answerSaves, i);
        saves.append(millisecondsOf([&] {
            return library.saveProgress(id, {part, std::nullopt}, TextWrite::Append).ok();
        }));
    }
    const QString last = sliceOf(answer, answerSaves, answerSaves);
    saves.append(millisecondsOf([&] {
        return library
            .finishRun(
                id, {RunOutcome::Finished, {}, statistics(run), {last, std::nullopt}}, TextWrite::Append)
            .ok();
    }));
    return saves;
}

struct LengthCost
{
    double append = 0;
    double rewrite = 0;
};

// An answer of `times` × 30 KB of UTF-8: the median cost of adding 2 s of a model's output to
// it, and of rewriting it whole with that output, as a save did before saves appended.
LengthCost saveAtLength(AnalysisLibrary& library, int times)
{
    const QString sample = SampleAnswer::markdown(qsizetype(30) * 1024);
    const QString answer = sample.repeated(times);
    const QString piece = sample.left(4400);
    const LibraryResult<qint64> begun
        = library.beginRun(RunStart {SampleStartups::listStartup(1), settings(), {}});
    if (!begun.ok() || !library.saveProgress(begun.value(), {answer, std::nullopt}).ok()) {
        std::fprintf(stderr, "a library call failed\n");
        std::exit(1);
    }
    const qint64 id = begun.value();
    QList<double> appends;
    for (int i = 0; i < 21; ++i) {
        appends.append(millisecondsOf([&] {
            return library.saveProgress(id, {piece, std::nullopt}, TextWrite::Append).ok();
        }));
    }
    QList<double> rewrites;
    QString whole = answer;
    for (int i = 0; i < 21; ++i) {
        whole += piece;
        rewrites.append(millisecondsOf([&] { return library.saveProgress(id, {whole, std::nullopt}).ok(); }));
    }
    if (!library.removeAnalysis(id).ok()) {
        std::fprintf(stderr, "a library call failed\n");
        std::exit(1);
    }
    return {median(appends), median(rewrites)};
}

double openInANewProcess(const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--open"_s, folder});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the opening process failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

double checkMilliseconds(const QString& file, const QString& pragma)
{
    double milliseconds = 0;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, pragma);
        database.setDatabaseName(file);
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        database.open();
        milliseconds = millisecondsOf([&] {
            QSqlQuery query(database);
            return query.exec(u"PRAGMA "_s + pragma) && query.next() && query.value(0).toString() == u"ok"_s;
        });
    }
    QSqlDatabase::removeDatabase(pragma);
    return milliseconds;
}

#ifdef QUARNEL_STARTUP_PROBE
constexpr int runsEach = 15;

// The app's first paint with the library of `folder` in its data folder, and with none.
std::optional<double> startDelta(const QString& folder)
{
    QProcess xvfb;
    const std::optional<QString> display = AppProbe::startXvfb(xvfb);
    if (!display) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return std::nullopt;
    }
    // Where the app looks for its library in a profile: <XDG_DATA_HOME>/<organisation>/<application>.
    const auto withLibrary = [&folder](const QString& profile) {
        const QString target = profile + u"/data/Quarnel/Quarnel"_s;
        QDir().mkpath(target);
        for (const QString& suffix : {QString(), u"-wal"_s}) {
            const QString from = QDir(folder).filePath(AnalysisLibrary::fileName() + suffix);
            const QString to = QDir(target).filePath(AnalysisLibrary::fileName() + suffix);
            // A second name for the same file: no copy of hundreds of megabytes per run.
            if (QFileInfo::exists(from)
                && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                QFile::copy(from, to);
            }
        }
    };
    // Nothing is asked of either server before the first paint; nothing listens at these.
    const QUrl nowhere(u"http://127.0.0.1:9"_s);
    const QString probe = QString::fromUtf8(QUARNEL_STARTUP_PROBE);
    QList<double> empty;
    QList<double> full;
    QList<double> differences;
    // A first pair warms the system's caches and is not counted; then each pair starts with the
    // other kind, so neither is always the one after a pause. A pair's two runs are seconds
    // apart: their difference leaves out what the machine's load does over the whole run.
    for (int run = -1; run < runsEach; ++run) {
        std::optional<double> pair[2];
        for (const bool library : {run % 2 == 0, run % 2 != 0}) {
            AppProbe::Probe app(probe, u"app"_s, *display, nowhere, nowhere,
                library ? std::function<void(const QString&)>(withLibrary) : nullptr);
            pair[int(library)] = app.firstPaintMilliseconds();
        }
        if (run >= 0 && pair[0] && pair[1]) {
            empty.append(*pair[0]);
            full.append(*pair[1]);
            differences.append(*pair[1] - *pair[0]);
        }
    }
    xvfb.terminate();
    xvfb.waitForFinished();
    if (empty.size() != runsEach || full.size() != runsEach) {
        std::fprintf(stderr, "some start-up runs failed\n");
        return std::nullopt;
    }
    std::printf("first paint: empty library %.1f ms, 10,000 analyses %.1f ms (medians of %d)\n",
        median(empty), median(full), runsEach);
    return median(differences);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || QByteArray(argv[1]) != "--open") {
#ifdef QUARNEL_STARTUP_PROBE
        AppProbe::reexecInPrivateSession(argc, argv);
#endif
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == u"--open"_s) {
        QElapsedTimer timer;
        timer.start();
        AnalysisLibrary library(arguments.value(2));
        const bool opened = library.open().ok();
        const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%.3f\n", milliseconds);
        return opened ? 0 : 1;
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"library"_s);
    {
        AnalysisLibrary library(folder);
        QElapsedTimer filling;
        filling.start();
        if (!fill(library)) {
            std::fprintf(stderr, "filling the library failed\n");
            return 1;
        }
        std::printf("filled %d analyses over %d startups in %.1f s\n", analysisCount, startupCount,
            double(filling.elapsed()) / 1000);
    }
    const QString file = QDir(folder).filePath(AnalysisLibrary::fileName());
    std::printf("file: %.1f MB; a full quick_check takes %.0f ms, integrity_check %.0f ms\n",
        double(QFileInfo(file).size()) / 1e6, checkMilliseconds(file, u"quick_check"_s),
        checkMilliseconds(file, u"integrity_check"_s));

    QList<double> opens;
    for (int i = 0; i < 7; ++i) {
        opens.append(openInANewProcess(folder));
    }

    AnalysisLibrary library(folder);
    QList<double> lists;
    qsizetype entries = 0;
    for (int i = 0; i < 15; ++i) {
        lists.append(millisecondsOf([&] {
            const LibraryResult<QList<LibraryEntry>> listed = library.entries();
            entries = listed.ok() ? listed.value().size() : 0;
            return listed.ok();
        }));
    }

    QList<double> saves;
    for (int run = 0; run < 40; ++run) {
        saves.append(streamedRun(library, run));
    }

    const LengthCost shortAnswer = saveAtLength(library, 1);
    const LengthCost longAnswer = saveAtLength(library, 100);

    std::printf("save: %lld saves: median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
        static_cast<long long>(saves.size()), median(saves), percentile(saves, 0.99),
        *std::max_element(saves.cbegin(), saves.cend()));
    std::printf("a save of 4,400 characters rewriting the whole answer: %.2f ms at 30 KB, %.2f ms at 3 MB\n",
        shortAnswer.rewrite, longAnswer.rewrite);
    std::printf("open: %.1f to %.1f ms\n", *std::min_element(opens.cbegin(), opens.cend()),
        *std::max_element(opens.cbegin(), opens.cend()));
    std::printf(
        "list: %lld entries; the first %.1f ms (reads and decodes every record), then %.1f to %.1f ms\n",
        static_cast<long long>(entries), lists.constFirst(),
        *std::min_element(lists.cbegin() + 1, lists.cend()),
        *std::max_element(lists.cbegin() + 1, lists.cend()));
    QString startDeltaText = u"n/a"_s;
#ifdef QUARNEL_STARTUP_PROBE
    if (const std::optional<double> delta = startDelta(folder)) {
        startDeltaText = QString::number(*delta, 'f', 1);
    }
#endif
    std::printf("library: save_ms_p99=%.2f append_ms_30k=%.2f append_ms_3m=%.2f open_ms=%.1f "
                "list_ms=%.1f start_delta_ms=%s\n",
        percentile(saves, 0.99), shortAnswer.append, longAnswer.append, median(opens), median(lists),
        qPrintable(startDeltaText));
    return 0;
}
