#pragma once

// The frames CSV of a tevracam grab run, read back: its header, its rows, and
// whether it tells the truth about the files beside it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tevratest {

struct FrameRow {
    std::string file;
    std::uint64_t frameId = 0;
    bool hasDeviceTimestamp = false;
    std::uint64_t deviceTimestampNs = 0;
    long long hostMonotonicNs = 0;
    long long hostRealtimeNs = 0;
    unsigned width = 0;
    unsigned height = 0;
    std::string pixelFormat;
    std::uint64_t lost = 0;
};

struct FramesTable {
    std::string header;
    std::vector<FrameRow> rows;
    std::string problem;  // the first line that is not a whole row, or why the file cannot be read
};

extern const char* const kFramesHeader;

FramesTable readFramesTable(const std::filesystem::path& file);

// "" when the table beside `serial`'s frames in `directory` has the header,
// only whole rows, each naming a file that is there, no file twice, in frame
// order (rising ids); else what is wrong.
std::string framesTableProblem(const std::filesystem::path& directory, const std::string& serial);

}  // namespace tevratest
