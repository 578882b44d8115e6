#pragma once

// Where `tevracam grab` writes its PNG files, and what it calls them.

#include <filesystem>
#include <string>

namespace tevracam {

// Creates `directory` (and its parents) when missing and proves it writable by
// creating and removing a file in it; permission bits alone do not tell (root,
// read-only mounts, /proc). kExitSuccess, or kExitOutputFailed after an error
// line on stderr.
int prepareOutputDirectory(const std::filesystem::path& directory);

// "<serial>-<frame>.png", the frame number zero-padded to six digits so that
// the files sort in frame order. Characters of the serial that are unsafe in a
// file name ('/', blanks, control bytes, anything outside [A-Za-z0-9._-]) become
// '_', so a camera's serial can never point the file outside `directory`; an
// empty serial reads "camera".
std::string frameFileName(const std::string& serial, unsigned frameNumber);

}  // namespace tevracam
