#pragma once

// A console reporter that keeps, per benchmark, the median and the best "fps"
// counter (frames over wall time) of its repetitions, for a summary that sets
// the library's path against Aravis alone. Benchmarks named BM_Library... are
// the library's; every other one counts as Aravis's. Under a varying machine
// load the best run shows what each path can do; the median what it usually did.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tevratest {

class RateKeeper : public benchmark::ConsoleReporter {
public:
    struct Rates {
        double median = 0;
        double best = 0;
    };

    RateKeeper() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto it = run.counters.find("fps");
            if (it == run.counters.end()) continue;
            const bool library = run.benchmark_name().find("BM_Library") == 0;
            Rates& rates = fps[{library ? "library" : "aravis", run.report_label}];
            if (run.aggregate_name == "median") {
                rates.median = it->second.value;
            } else if (run.aggregate_name.empty() && it->second.value > rates.best) {
                rates.best = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The library's rates against Aravis's, label by label in a column
    // `labelWidth` wide: median and best of each, and their ratios.
    void printRatios(int labelWidth) const {
        std::printf("  %-*s %17s %17s %15s\n", labelWidth, "", "median", "best", "ratio");
        std::printf("  %-*s %8s %8s %8s %8s %7s %7s\n", labelWidth, "", "library", "aravis", "library", "aravis",
                    "median", "best");
        for (const auto& entry : fps) {
            if (entry.first.first != "library") continue;
            const auto aravis = fps.find({"aravis", entry.first.second});
            if (aravis == fps.end() || aravis->second.median <= 0 || aravis->second.best <= 0) continue;
            const auto& lib = entry.second;
            const auto& arv = aravis->second;
            std::printf("  %-*s %8.1f %8.1f %8.1f %8.1f %7.3f %7.3f\n", labelWidth, entry.first.second.c_str(),
                        lib.median, arv.median, lib.best, arv.best, lib.median / arv.median, lib.best / arv.best);
        }
    }

    std::map<std::pair<std::string, std::string>, Rates> fps;  // by (path, label)
};

}  // namespace tevratest
