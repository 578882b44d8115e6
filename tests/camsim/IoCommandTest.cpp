// The I/O channel's command lines: what each means, and the error a
// malformed one gets (the channel answers it instead of "ok").

#include <gtest/gtest.h>

#include <string>

#include "io/IoChannel.h"

namespace {

using camsim::io::IoCommand;

struct Accepted {
    const char* text;
    IoCommand::Kind kind;
    int line;
    bool high;
    long widthUs;
    std::uint64_t count;
};

const Accepted kAccepted[] = {
    {"pulse line0", IoCommand::Kind::Pulse, 0, false, 1000, 0},
    {"pulse Line3 250", IoCommand::Kind::Pulse, 3, false, 250, 0},
    {"pulse 15", IoCommand::Kind::Pulse, 15, false, 1000, 0},
    {"set line2 high", IoCommand::Kind::Set, 2, true, 1000, 0},
    {"set line2 low\r", IoCommand::Kind::Set, 2, false, 1000, 0},
    {"train line1 200 100", IoCommand::Kind::Train, 1, false, 1000, 100},
    {"train line1 1000 5", IoCommand::Kind::Train, 1, false, 500, 5},  // half the period at most
    {"  stats ", IoCommand::Kind::Stats, 0, false, 1000, 0},
};

TEST(IoCommand, AcceptedLinesMeanWhatTheySay) {
    for (const Accepted& expected : kAccepted) {
        SCOPED_TRACE(expected.text);
        IoCommand command;
        std::string error;
        std::string text = expected.text;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        ASSERT_TRUE(camsim::io::parseCommand(text, command, error)) << error;
        EXPECT_EQ(command.kind, expected.kind);
        EXPECT_EQ(command.line, expected.line);
        EXPECT_EQ(command.high, expected.high);
        EXPECT_EQ(command.width.count(), expected.widthUs);
        EXPECT_EQ(command.count, expected.count);
    }
}

TEST(IoCommand, MalformedLinesAreRefusedWithAReason) {
    const std::pair<const char*, const char*> refused[] = {
        {"", "empty"},
        {"fire line0", "unknown command"},
        {"pulse", "needs a line"},
        {"pulse line16", "no such line"},
        {"pulse lineX", "no such line"},
        {"pulse line0 0", "pulse width"},
        {"pulse line0 -5", "pulse width"},
        {"pulse line0 10 20", "usage: pulse"},
        {"set line0 up", "usage: set"},
        {"train line0 0 5", "rate"},
        {"train line0 nan 5", "rate"},
        {"train line0 10 0", "count"},
        {"train line0 10", "usage: train"},
        {"stats now", "usage: stats"},
    };
    for (const auto& [text, reason] : refused) {
        SCOPED_TRACE(text);
        IoCommand command;
        std::string error;
        EXPECT_FALSE(camsim::io::parseCommand(text, command, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

}  // namespace
