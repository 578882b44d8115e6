#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "CameraFixture.h"
#include "log/LogLine.h"

using tevra::LogLevel;
using tevra::logLine;

TEST(LogLineTest, PrefixCarriesTheThreadIdAndThreeBlanks) {
    LogCapture log;
    logLine(LogLevel::Error, "Cam open failed\r\n");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, tevralog::Level::Error);
    EXPECT_EQ(lines[0].text, "[tid:" + std::to_string(tevralog::gettid()) + "] :   Cam open failed\r\n");
}

TEST(LogLineTest, EachLevelGoesToExactlyOneFunction) {
    const std::pair<LogLevel, tevralog::Level> levels[] = {
        {LogLevel::Debug, tevralog::Level::Debug},
        {LogLevel::Warning, tevralog::Level::Warn},
        {LogLevel::Error, tevralog::Level::Error},
    };
    for (auto [ours, theirs] : levels) {
        LogCapture log;
        logLine(ours, "x");
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, theirs);
    }
}

TEST(LogLineTest, LongMessagesAreCutAtTheBuffer) {
    LogCapture log;
    std::string longText(10000, 'a');
    logLine(LogLevel::Warning, "%s", longText.c_str());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), static_cast<std::size_t>(tevra::kLogLineCapacity - 1));
    EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(R"(\[tid:\d+\] :   a+)")));
}

TEST(LogLineTest, ThresholdDropsLowerLevels) {
    LogCapture log;
    tevralog::setLevel(tevralog::Level::Error);
    logLine(LogLevel::Debug, "debug");
    logLine(LogLevel::Warning, "warning");
    logLine(LogLevel::Error, "error");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, tevralog::Level::Error);
}
