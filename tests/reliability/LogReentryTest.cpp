// A log callback (or a sink of the "tevra" logger) that calls back into the
// library: what it logs from inside is dropped and counted, never delivered,
// so it cannot recurse; the guard is per thread and released afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "CameraFixture.h"

namespace {

// Lines the test's own callback received, in order.
struct Received {
    std::mutex mutex;
    std::vector<std::string> lines;

    void add(const char* line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(line);
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// The log module alone: a callback that logs again for every line it gets.
TEST(LogReentryTest, LinesLoggedFromInsideTheCallbackAreDroppedAndCounted) {
    LogCapture capture;  // Debug threshold, restored with the callback afterwards
    Received received;
    tevralog::setCallback([&received](tevralog::Level, const char* line) {
        received.add(line);
        tevralog::logWarn("from inside the callback\n");
        tevralog::logError("from inside the callback, too\n");
    });
    const auto before = tevralog::droppedLines();

    tevralog::logWarn("first\n");
    EXPECT_EQ(received.all(), (std::vector<std::string>{"first\n"}));
    EXPECT_EQ(tevralog::droppedLines() - before, 2u);

    // The guard is released once the callback returns: the next line is
    // delivered as usual.
    tevralog::logDebug("second\n");
    EXPECT_EQ(received.all(), (std::vector<std::string>{"first\n", "second\n"}));
    EXPECT_EQ(tevralog::droppedLines() - before, 4u);
}

// Only lines that would have been delivered count as dropped.
TEST(LogReentryTest, LinesBelowTheThresholdFromInsideAreNotCounted) {
    LogCapture capture;
    tevralog::setLevel(tevralog::Level::Warn);
    int calls = 0;
    tevralog::setCallback([&calls](tevralog::Level, const char*) {
        ++calls;
        tevralog::logDebug("below the threshold\n");
    });
    const auto before = tevralog::droppedLines();
    tevralog::logWarn("outer\n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tevralog::droppedLines(), before);
}

// A callback that hands work to another thread and waits for it must not lose
// that thread's lines: only the thread inside the callback is guarded.
TEST(LogReentryTest, OtherThreadsStillDeliverWhileOneIsInsideTheCallback) {
    LogCapture capture;
    Received received;
    tevralog::setCallback([&received](tevralog::Level, const char* line) {
        received.add(line);
        if (std::string(line) == "outer\n") std::thread([] { tevralog::logWarn("helper thread\n"); }).join();
    });
    const auto before = tevralog::droppedLines();
    tevralog::logWarn("outer\n");
    EXPECT_EQ(received.all(), (std::vector<std::string>{"outer\n", "helper thread\n"}));
    EXPECT_EQ(tevralog::droppedLines(), before);
}

// A callback may replace itself; the replacement gets the next line.
TEST(LogReentryTest, CallbackMayReplaceItself) {
    LogCapture capture;
    Received first;
    Received second;
    tevralog::setCallback([&first, &second](tevralog::Level, const char* line) {
        first.add(line);
        tevralog::setCallback([&second](tevralog::Level, const char* next) { second.add(next); });
    });
    tevralog::logWarn("one\n");
    tevralog::logWarn("two\n");
    EXPECT_EQ(first.all(), (std::vector<std::string>{"one\n"}));
    EXPECT_EQ(second.all(), (std::vector<std::string>{"two\n"}));
}

// Without a callback the lines go to the logger's sinks; a host sink that logs
// through the library is guarded the same way (unguarded, it would lock its own
// mutex again and hang).
TEST(LogReentryTest, HostSinkThatLogsIsGuardedToo) {
    class LoggingSink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::atomic<int> calls{0};

    protected:
        void sink_it_(const spdlog::details::log_msg&) override {
            ++calls;
            tevralog::logError("from inside the sink\n");
        }
        void flush_() override {}
    };

    const auto previousLevel = tevralog::level();
    tevralog::setLevel(tevralog::Level::Warn);  // creates the "tevra" logger if nothing logged yet
    auto tevra = spdlog::get("tevra");
    ASSERT_TRUE(tevra);
    auto sink = std::make_shared<LoggingSink>();
    const auto originalSinks = tevra->sinks();
    tevra->sinks() = {sink};
    const auto before = tevralog::droppedLines();

    tevralog::logWarn("to the sink\n");

    tevra->sinks() = originalSinks;
    tevralog::setLevel(previousLevel);
    EXPECT_EQ(sink->calls.load(), 1);
    EXPECT_EQ(tevralog::droppedLines() - before, 1u);
}

// A callback that drives the camera: setPixelFormat(5) logs a warning, so a
// callback calling it on every line would call itself without end.
class LogReentryCameraTest : public CameraTest {};

TEST_F(LogReentryCameraTest, CallbackThatCallsACameraOperationThatLogsDoesNotRecurse) {
    tevralog::setLevel(tevralog::Level::Warn);  // the fixture's capture restores its level
    Received received;
    auto* cameraInCallback = camera.get();
    tevralog::setCallback([&received, cameraInCallback](tevralog::Level, const char* line) {
        received.add(line);
        EXPECT_EQ(cameraInCallback->setPixelFormat(5), TevraCamera::OK);
    });
    const auto before = tevralog::droppedLines();

    EXPECT_EQ(camera->setPixelFormat(5), TevraCamera::OK);
    auto lines = received.all();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(contains(lines[0], "error: Unsupport PixelFormat")) << lines[0];
    EXPECT_EQ(tevralog::droppedLines() - before, 1u);

    // The camera still works from the host's side, callback and all.
    openGige();
    EXPECT_EQ(camera->setPixelFormat(5), TevraCamera::OK);
    lines = received.all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[1], "error: Unsupport PixelFormat")) << lines[1];
    EXPECT_EQ(tevralog::droppedLines() - before, 2u);
}
