// TEVRA_LOG_LEVEL as the log module reads it: the known names in any letter
// case, anything else reported once on stderr (quoted, cut, escaped) and taken
// as warn. Each case runs LogLevelProbe in a fresh process, since the module
// reads the variable only once.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ChildProcess.h"

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the probe with TEVRA_LOG_LEVEL set to `value`, or unset.
ProbeRun runProbe(const std::optional<std::string>& value) {
    tevratest::ChildOptions options;
    options.environment = {value ? "TEVRA_LOG_LEVEL=" + *value : "TEVRA_LOG_LEVEL"};
    options.err = tevratest::Output::Capture;
    tevratest::ChildProcess probe;
    ProbeRun run;
    if (!probe.start({TEVRA_LOG_LEVEL_PROBE}, options)) return run;
    const int status = probe.wait();
    if (!probe.endedBySignal()) run.exitCode = status;
    run.out = probe.output();
    run.err = probe.errorOutput();
    return run;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

constexpr const char* kReportStart = "tevralog: TEVRA_LOG_LEVEL ";
constexpr const char* kReportEnd = " is not a level (debug, warn, error, off); using warn\n";

}  // namespace

TEST(LogLevelEnvironmentTest, KnownNamesInAnyCaseSetTheLevelSilently) {
    struct Case {
        std::optional<std::string> value;
        const char* level;
    };
    const Case cases[] = {
        {std::nullopt, "warn"}, {"", "warn"},       {"debug", "debug"}, {"DEBUG", "debug"}, {"Warn", "warn"},
        {"WARNING", "warn"},    {"error", "error"}, {"eRRoR", "error"}, {"off", "off"},     {"OFF", "off"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.value ? "'" + *c.value + "'" : "unset";
        const auto run = runProbe(c.value);
        ASSERT_EQ(run.exitCode, 0) << shown << "\n" << run.err;
        EXPECT_EQ(run.out, std::string(c.level) + "\n") << shown;
        EXPECT_EQ(countOf(run.err, kReportStart), 0u) << shown << "\n" << run.err;
        // The threshold took effect: the probe's two warn lines show from debug
        // and warn on, none when off.
        const std::size_t warnLines = std::string(c.level) == "debug" || std::string(c.level) == "warn" ? 2 : 0;
        EXPECT_EQ(countOf(run.err, "probe warn line"), warnLines) << shown << "\n" << run.err;
    }
}

TEST(LogLevelEnvironmentTest, UnknownValuesAreReportedOnceQuotedAndTakenAsWarn) {
    struct Case {
        std::string value;
        std::string shown;  // as the report prints it, quotes included
    };
    const Case cases[] = {
        {"trace", R"("trace")"},
        {"info", R"("info")"},
        {"debug ", R"("debug ")"},
        {"war n", R"("war n")"},
        {"de\x1b[31mbug\n", R"("de\x1B[31mbug\x0A")"},
        {"say \"hi\" \\", R"("say \"hi\" \\")"},
        {"\xff\xfe"
         "d\xc3\xa9",
         R"("\xFF\xFEd\xC3\xA9")"},
        {std::string(100000, 'a'), "\"" + std::string(32, 'a') + "\"... (100000 bytes)"},
        {std::string(31, 'b') + "\x01\x02", "\"" + std::string(31, 'b') + "\\x01\"... (33 bytes)"},
    };
    for (const auto& c : cases) {
        const auto run = runProbe(c.value);
        ASSERT_EQ(run.exitCode, 0) << c.shown << "\n" << run.err;
        EXPECT_EQ(run.out, "warn\n") << c.shown;
        EXPECT_EQ(countOf(run.err, kReportStart), 1u) << c.shown << "\n" << run.err;
        EXPECT_EQ(countOf(run.err, kReportStart + c.shown + kReportEnd), 1u) << c.shown << "\n" << run.err;
        EXPECT_EQ(countOf(run.err, "probe warn line"), 2u) << c.shown << "\n" << run.err;
        EXPECT_EQ(countOf(run.err, "probe debug line"), 0u) << c.shown;
    }
}
