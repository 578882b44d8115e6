#pragma once

// The temporary files that are being written right now, so that a second
// Ctrl-C, which ends the process at once, can remove them first. Files are
// only ever complete under their final names (FrameFile.h); this keeps the
// hidden temporary ones from piling up as well.

#include <string>

namespace tevracam {

// One temporary file for the length of a write. The path lives in a fixed
// slot that a signal handler can read; mkstemp fills in the name in place,
// so the file is known from the moment it exists.
class PartialFile {
public:
    // `pattern` ends in "XXXXXX" for mkstemp.
    explicit PartialFile(const std::string& pattern);
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile();

    // mkstemp on the pattern: the open descriptor, or -1 with errno set.
    int create();
    // The name mkstemp chose.
    const char* path() const;

private:
    int slot = -1;         // -1 when every slot is taken: the file is then not tracked
    std::string fallback;  // the path when untracked
};

// Removes every temporary file being written. Async-signal-safe: only
// atomics and unlink.
void removePartialFiles();

}  // namespace tevracam
