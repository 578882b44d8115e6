#pragma once

// A fresh directory under the system's temporary one, removed with its
// contents when the owner goes: scratch files of a test that can never collide
// with another test's on the same machine.

#include <filesystem>

namespace tevratest {

class TempDir {
public:
    TempDir();  // throws std::system_error when none can be made
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return directory; }

private:
    std::filesystem::path directory;
};

}  // namespace tevratest
