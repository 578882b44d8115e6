// TEVRA_LOG_LEVEL as the log module reads it: the known names in any letter
// case, anything else reported once on stderr (quoted, cut, escaped) and taken
// as warn. Each case runs LogLevelProbe in a fresh process, since the module
// reads the variable only once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the probe with TEVRA_LOG_LEVEL set to `value`, or unset.
ProbeRun runProbe(const std::optional<std::string>& value) {
    char pattern[] = "/tmp/tevra-log-level-XXXXXX";
    const char* directory = ::mkdtemp(pattern);
    if (directory == nullptr) return {};
    const std::filesystem::path outFile = std::filesystem::path(directory) / "stdout";
    const std::filesystem::path errFile = std::filesystem::path(directory) / "stderr";

    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0) ::_exit(127);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        if (value) {
            ::setenv("TEVRA_LOG_LEVEL", value->c_str(), 1);
        } else {
            ::unsetenv("TEVRA_LOG_LEVEL");
        }
        ::execl(TEVRA_LOG_LEVEL_PROBE, TEVRA_LOG_LEVEL_PROBE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ProbeRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = readWhole(outFile);
    run.err = readWhole(errFile);
    std::filesystem::remove_all(directory);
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
