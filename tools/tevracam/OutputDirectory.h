#pragma once

// Where `tevracam grab` and `view` write their image files, and what they
// call them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tevracam {

// Creates `directory` (and its parents) when missing and proves it writable by
// creating and removing a file in it; permission bits alone do not tell (root,
// read-only mounts, /proc). kExitSuccess, or kExitOutputFailed after an error
// line on stderr.
int prepareOutputDirectory(const std::filesystem::path& directory);

// "<serial>-<frame><extension>", the frame number zero-padded to six digits so
// that the files of a run sort in frame order. Characters of the serial that are unsafe in a
// file name ('/', blanks, control bytes, anything outside [A-Za-z0-9._-]) become
// '_', so a camera's serial can never point the file outside `directory`; an
// empty serial reads "camera".
std::string frameFileName(const std::string& serial, std::uint64_t frameNumber, const std::string& extension);

// "<serial>-frames.csv", the serial made safe as in frameFileName: the table
// of a run's frame files (FramesCsv.h). One per camera, as the frame files
// are, so that cameras can share a directory.
std::string framesCsvName(const std::string& serial);

// The files in `directory` that frameFileName could have named for `serial`
// (any frame number, any of the extensions grab writes), and its frames CSV,
// sorted: what an earlier run left that a new run of the same camera would
// replace.
std::vector<std::filesystem::path> earlierFrames(const std::filesystem::path& directory, const std::string& serial);

}  // namespace tevracam
