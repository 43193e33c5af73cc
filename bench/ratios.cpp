#include "bench/ratios.h"

#include <cstdio>

namespace zxbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        int rank = 1;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                rank = 3;
            } else if (run.aggregate_name == "mean") {
                rank = 2;
            } else {
                continue;
            }
        }
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const double ms = run.GetAdjustedRealTime() / unit * 1e3;
        const double processorMs = run.GetAdjustedCPUTime() / unit * 1e3;
        Time& t = times_[run.run_name.str()];
        if (rank >= t.rank) t = {ms, processorMs, rank};
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const Ratio& r : ratios_) {
        const auto f = times_.find(r.figure), b = times_.find(r.baseline);
        if (f == times_.end() || b == times_.end() || b->second.ms <= 0) continue;
        const double figure = r.processorTime ? f->second.processorMs : f->second.ms;
        const double baseline = r.processorTime ? b->second.processorMs : b->second.ms;
        if (baseline <= 0) continue;
        const double ratio = figure / baseline;
        std::printf("%s%s %.1f ms against %s %.1f ms: %.2fx (target at most %gx%s)\n",
                    r.processorTime ? "processor time of " : "", r.figure.c_str(), figure,
                    r.baseline.c_str(), baseline, ratio, r.target,
                    ratio <= r.target ? ", met" : ", not met");
    }
    std::fflush(stdout);
}

void initializeInterleaved(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

void runWithRatios(std::vector<Ratio> ratios) {
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace zxbench
