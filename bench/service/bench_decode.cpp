#include "SampleStartups.h"
#include "service/StartupJson.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// One list page of 50 startups shaped like the service's: many ignored keys, nulls,
// fractional cents, non-Latin names, long descriptions.
void decodeListPage(benchmark::State& state)
{
    const QByteArray body = SampleStartups::listBody(50);
    for (auto _ : state) {
        const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(body);
        if (!page.ok() || page.value().data.size() != 50) {
            state.SkipWithError("the sample page did not decode");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(decodeListPage)->Unit(benchmark::kMicrosecond);

// The reference measured in the same run: Qt's parser alone on the same page, so the figure that
// matters (what decoding adds to parsing) travels between machines.
void parseListPage(benchmark::State& state)
{
    const QByteArray body = SampleStartups::listBody(50);
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (!document.isObject()) {
            state.SkipWithError("the sample page did not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(parseListPage)->Unit(benchmark::kMicrosecond);

void decodeSingleStartup(benchmark::State& state)
{
    const QByteArray body = SampleStartups::singleBody();
    for (auto _ : state) {
        const DecodeResult<SingleResponse> single = decodeSingleResponse(body);
        benchmark::DoNotOptimize(single);
    }
}
BENCHMARK(decodeSingleStartup)->Unit(benchmark::kMicrosecond);

// Plain output: colour codes would end up in front of the summary line.
class PageTimeReporter final : public benchmark::ConsoleReporter
{
public:
    PageTimeReporter()
        : ConsoleReporter(OO_None)
    { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // In the benchmark's unit: microseconds.
            if (run.benchmark_name() == "decodeListPage") {
                usPerPage = run.GetAdjustedRealTime();
            } else if (run.benchmark_name() == "parseListPage") {
                usPerParse = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double usPerPage = -1;
    double usPerParse = -1;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PageTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.usPerPage < 0 || reporter.usPerParse <= 0) {
        std::fprintf(stderr, "decode: the list page benchmarks did not run\n");
        return 1;
    }
    std::printf("decode: us_per_page=%.1f us_per_parse=%.1f vs_parse=%.2f\n", reporter.usPerPage,
        reporter.usPerParse, reporter.usPerPage / reporter.usPerParse);
    return 0;
}
