#pragma once

// The console report, followed by a table of ratios between benchmarks of the
// same run: each ratio is the median real time of one benchmark over another's
// (or their single times when the run has no repetitions), with its target.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Ratio {
    std::string label;
    std::string numerator;    // full benchmark names, e.g. "BM_ConvertRGB8/640/480"
    std::string denominator;
    double target;            // 0: reported without a target
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> table) : ratios(std::move(table)) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians[name] = run.GetAdjustedRealTime();
            } else {
                singles[name] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const Ratio& ratio : ratios) {
            double numerator = 0, denominator = 0;
            if (!timeOf(ratio.numerator, numerator) || !timeOf(ratio.denominator, denominator)) continue;
            if (!header) {
                std::printf("\n%-58s %7s %7s  %s\n", "ratio (median real time)", "value", "target", "");
                header = true;
            }
            const double value = numerator / denominator;
            if (ratio.target > 0) {
                std::printf("%-58s %7.3f %7.2f  %s\n", ratio.label.c_str(), value, ratio.target,
                            value <= ratio.target ? "met" : "NOT met");
            } else {
                std::printf("%-58s %7.3f %7s\n", ratio.label.c_str(), value, "-");
            }
        }
        std::fflush(stdout);
    }

private:
    bool timeOf(const std::string& name, double& time) const {
        auto median = medians.find(name);
        if (median != medians.end()) return time = median->second, true;
        auto single = singles.find(name);
        if (single != singles.end()) return time = single->second, true;
        return false;
    }

    std::vector<Ratio> ratios;
    std::map<std::string, double> medians;
    std::map<std::string, double> singles;
};
