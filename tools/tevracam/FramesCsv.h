#pragma once

// The frames CSV (framesCsvName, OutputDirectory.h) beside the frame files of `tevracam grab`: one row per
// file, with the camera's frame id, its timestamps and what the host knew of
// the frame, so that images can be matched to encoders, triggers and other
// cameras, and lost frames found by gaps in the ids.
//
// The file never names a file that is not there: a row is added only once
// its frame file is complete under its final name, each row goes out in one
// write (a crash leaves whole rows only), and a write that fails part-way is
// cut back to the last whole row. Rows come in the run's frame order, whatever
// order the encoder threads finish in: a row waits until the rows of every
// earlier frame are out, or those frames are known to be left unwritten.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <TevraCameraExtensions.h>

namespace tevracam {

// The header line, and the row of one frame file (both ending in '\n').
// An empty device_timestamp_ns when the camera gives none.
std::string framesCsvHeader();
std::string framesCsvRow(const std::string& fileName, const tevra::FrameInfo& info);

class FramesCsv {
public:
    FramesCsv() = default;
    FramesCsv(const FramesCsv&) = delete;
    FramesCsv& operator=(const FramesCsv&) = delete;

    // Creates (or empties) `file` and writes the header. false with the
    // reason in `why`.
    bool create(const std::filesystem::path& file, std::string& why);

    // The row of the frame `index` (1, 2, ... in the run) whose file is
    // complete; written once every earlier frame's row is out or skipped.
    // Safe from several threads. false with the reason when writing failed;
    // every later call then fails too.
    bool add(std::uint64_t index, std::string row, std::string& why);
    // The frame `index` will have no file (its write failed).
    bool skip(std::uint64_t index, std::string& why);
    // Writes the rows still waiting, in frame order: the frames before them
    // were never written (the run stopped).
    bool finish(std::string& why);

    std::uint64_t rows() const;

private:
    bool settle(std::uint64_t index, std::optional<std::string> row, std::string& why);
    bool writeReady(bool all, std::string& why);
    bool append(const std::string& text, std::string& why);

    mutable std::mutex mutex;
    std::filesystem::path path;
    std::string failure;  // set by the first failed write
    std::uint64_t nextIndex = 1;
    std::map<std::uint64_t, std::optional<std::string>> waiting;  // nullopt: skipped
    long long length = 0;                                         // bytes of whole rows
    std::uint64_t rowCount = 0;
};

}  // namespace tevracam
