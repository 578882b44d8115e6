#pragma once

// A console reporter that keeps, per benchmark, the median and the best "fps"
// counter (frames over wall time) of its repetitions, for a summary that sets
// the library's path against Aravis alone. Benchmarks named BM_Library... are
// the library's; every other one counts as Aravis's. Under a varying machine
// load the best run shows what each path can do; the median what it usually did.

#include <benchmark/benchmark.h>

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

    std::map<std::pair<std::string, std::string>, Rates> fps;  // by (path, label)
};

}  // namespace tevratest
