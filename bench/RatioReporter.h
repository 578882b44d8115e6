#pragma once

// The console report, followed by a table of ratios of the same run, each with
// its target: either a paired benchmark's "ratio" counter, or the real time of
// one benchmark over another's. Medians over the repetitions with
// --benchmark_repetitions, else the single runs.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Ratio {
    std::string label;
    std::string numerator;    // full benchmark names, e.g. "BM_ConvertRGB8/640/480"
    std::string denominator;  // empty: the numerator's "ratio" counter
    double target;            // 0: reported without a target
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal, as the default reporter does.
    explicit RatioReporter(std::vector<Ratio> table)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None), ratios(std::move(table)) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            auto& times = run.run_type == Run::RT_Aggregate ? medians : singles;
            auto& ratioCounters = run.run_type == Run::RT_Aggregate ? medianRatios : singleRatios;
            times[name] = run.GetAdjustedRealTime();
            auto counter = run.counters.find("ratio");
            if (counter != run.counters.end()) ratioCounters[name] = counter->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const Ratio& ratio : ratios) {
            double numerator = 0, denominator = 1;
            if (ratio.denominator.empty()) {
                if (!valueOf(medianRatios, singleRatios, ratio.numerator, numerator)) continue;
            } else if (!valueOf(medians, singles, ratio.numerator, numerator) ||
                       !valueOf(medians, singles, ratio.denominator, denominator)) {
                continue;
            }
            if (!header) {
                std::printf("\n%-62s %7s %7s\n", "ratio", "value", "target");
                header = true;
            }
            const double value = numerator / denominator;
            if (ratio.target > 0) {
                std::printf("%-62s %7.3f %7.2f  %s\n", ratio.label.c_str(), value, ratio.target,
                            value <= ratio.target ? "met" : "NOT met");
            } else {
                std::printf("%-62s %7.3f %7s\n", ratio.label.c_str(), value, "-");
            }
        }
        std::fflush(stdout);
    }

private:
    using Values = std::map<std::string, double>;

    static bool valueOf(const Values& median, const Values& single, const std::string& name, double& value) {
        auto found = median.find(name);
        if (found != median.end()) return value = found->second, true;
        found = single.find(name);
        if (found != single.end()) return value = found->second, true;
        return false;
    }

    std::vector<Ratio> ratios;
    Values medians, singles;            // real time per iteration
    Values medianRatios, singleRatios;  // the "ratio" counters
};

// Runs the benchmarks that the command line selects with the ratios of
// `table` after the report; main's exit status.
inline int runWithRatios(int argc, char** argv, std::vector<Ratio> table) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(table));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
