#include "SampleStartups.h"
#include "service/StartupJson.h"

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
            if (run.benchmark_name() == "decodeListPage" && !run.error_occurred) {
                usPerPage = run.GetAdjustedRealTime(); // in the benchmark's unit: microseconds
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double usPerPage = -1;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PageTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.usPerPage < 0) {
        std::fprintf(stderr, "decode: the list page benchmark did not run\n");
        return 1;
    }
    std::printf("decode: us_per_page=%.1f\n", reporter.usPerPage);
    return 0;
}
